// SPDX-License-Identifier: MIT
#pragma once
// An ordered list of text lines (code page 1252 bytes), kept compactly in one byte store so a
// million lines cost little more than the file. A sorted list keeps the LineOrder it is given;
// inside BeginUpdate/EndUpdate additions are appended and sorted once at the end (skipped when
// already in order).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/LineOrder.h"

// Told of every change, so a view can follow the list.
class TStringsObserver {
 public:
  virtual ~TStringsObserver() = default;
  virtual void LinesReset() = 0;
  virtual void LineInserted(int index) = 0;
  virtual void LineRemoved(int index) = 0;
};

class TStrings {
 public:
  // Sorted in the given order, or in the order of the additions.
  explicit TStrings(std::optional<LineOrder> order = std::nullopt) : order_(order) {}
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(index_.size() - head_); }
  // Valid until the list changes.
  std::string_view Get(int i) const;
  std::string operator[](int i) const { return std::string(Get(i)); }

  // Adds a line at its sorted place (after equal lines) or at the end; returns its index (-1
  // inside an update of a sorted list). Throws Exception "Unable to insert a line" when the list
  // cannot grow.
  int Add(std::string_view line);
  // Puts a line at the index of a list in the order of additions (0 to Count()), as if the list
  // had been filled with it there. Throws as Add does.
  void Insert(int index, std::string_view line);
  void Delete(int i);
  void Clear();
  // Drops the lines at the ascending indices `drop` and puts each line of `put` at its index in
  // the result (ascending), in one pass over the list. A sorted list must be given places that
  // keep it in order. Throws Exception "Unable to insert a line" before changing anything.
  void Splice(const std::vector<int>& drop, const std::vector<std::pair<int, std::string>>& put);

  void BeginUpdate();
  void EndUpdate();
  // Makes room for this many more lines of this many bytes in all, so a load whose size is known
  // (a shown list made from a hidden one) grows its store once. Only a hint: it may be skipped.
  void Reserve(int lines, std::size_t bytes);
  // Replaces the lines of a list in the order of additions with count lines, line i the bytes
  // that make(i, out) appends to out; the lines are made in parts side by side, so make must only
  // read what it shares. bytesHint: about how many bytes they take in all. One reset is told.
  // Throws Exception "Unable to insert a line" when there is no room, or what make throws; the
  // list is then empty.
  void Fill(std::size_t count, std::size_t bytesHint,
            const std::function<void(std::size_t i, std::string& out)>& make);
  // Exchanges the lines of two lists outside an update, each keeping its order and its observer,
  // which is told one reset: lines made elsewhere (sorted in the same order) are taken at once.
  void SwapLines(TStrings& other);
  // The bytes of all lines together.
  std::size_t ByteCount() const { return liveBytes_; }

  bool Sorted() const { return order_.has_value(); }
  // Sorts the list from now on (nullopt: keeps the present order and appends).
  void SetOrder(std::optional<LineOrder> order);
  void SetObserver(TStringsObserver* observer) { observer_ = observer; }

 private:
  struct Entry {
    std::uint64_t offset;
    std::uint32_t length;
  };
  // Stores the line at the position, or at its sorted place when the position is nullopt.
  int Put(std::optional<std::size_t> position, std::string_view line);
  // Drops the room in front of the entries, before work on all of them.
  void DropHead();
  void SortIfNeeded();
  void CompactIfWasteful();
  // Copies the lines into a new store in the order of the index, dropping any garbage. Throws
  // bad_alloc, and then leaves the list as it was.
  void StoreInIndexOrder();

  std::optional<LineOrder> order_;
  int updateDepth_ = 0;
  std::string bytes_;
  // The lines' entries are index_[head_] on: a line deleted near the front moves the entries
  // before it, so taking out the first of a million lines moves nothing.
  std::vector<Entry> index_;
  std::size_t head_ = 0;
  std::uint64_t liveBytes_ = 0;
  TStringsObserver* observer_ = nullptr;
};
