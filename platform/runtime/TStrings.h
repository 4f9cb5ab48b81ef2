// SPDX-License-Identifier: MIT
#pragma once
// An ordered list of text lines (code page 1252 bytes), kept compactly in one byte store so a
// million lines cost little more than the file. A sorted list keeps the LineOrder it is given;
// inside BeginUpdate/EndUpdate additions are appended and sorted once at the end (skipped when
// already in order).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/LineOrder.h"
#include "platform/runtime/OneUserAtATime.h"
#include "platform/runtime/engine/LineStore.h"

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
  ~TStrings();

  int Count() const { return static_cast<int>(store_.Count()); }
  // Valid until the list changes. A line whose tail is shared (FillSharing) is made in a buffer
  // of the list's own: its view is valid until the next Get of the same list, and such a list is
  // read by one thread at a time. Both rules are checked: a Get from a second thread while one is
  // under way stops the program (OneUserAtATime), and under the address sanitizer each such Get
  // makes its buffer anew, so a view kept past the next Get reads freed memory and is reported.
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
  // Replaces the lines of a list in the order of additions with one line for each line of
  // source: makePrefix(i, out) appends line i's first bytes to out, and the rest is at most
  // tailMax bytes of source line i from byte tailFrom on. Those rests are not copied but read
  // where source keeps them; when source drops or moves its store (a clear, a fill, a sort, a
  // compaction, its end), it hands the old store over to this list, which frees it at its next
  // fill or clear. makePrefix runs in parts side by side, as Fill's make does (in one part when
  // source shares the rests of a third list, whose Get is for one thread). One reset is told.
  // Where the rests cannot be shared (source shares its own, is shared by another list, or this
  // list is sorted), the lines are copied as Fill makes them. Throws as Fill does.
  void FillSharing(const TStrings& source, std::size_t tailFrom, std::size_t tailMax,
                   const std::function<void(std::size_t i, std::string& out)>& makePrefix);
  // Exchanges the lines of two lists outside an update, each keeping its order and its observer,
  // which is told one reset: lines made elsewhere (sorted in the same order) are taken at once.
  // Lists sharing bytes go on sharing them with the list that holds them now.
  void SwapLines(TStrings& other);
  // The bytes of all lines together.
  std::size_t ByteCount() const { return store_.liveBytes; }
  // True when Get may be called from several threads at once: no line's rest is shared.
  bool ReadableInParts() const { return tails_ == nullptr; }
  // The lines as the engine reads them, valid until the list changes: only a list whose lines
  // lie whole in its store (ReadableInParts, as every sorted list) has them; another throws
  // std::logic_error.
  LineSpan Lines() const;

  bool Sorted() const { return order_.has_value(); }
  // Sorts the list from now on (nullopt: keeps the present order and appends).
  void SetOrder(std::optional<LineOrder> order);
  void SetObserver(TStringsObserver* observer) { observer_ = observer; }

 private:
  using Entry = LineEntry;
  static constexpr std::uint32_t kOwnLine = LineEntry::kOwnLine;
  std::size_t LengthOf(const Entry& e) const {
    return e.prefix == kOwnLine ? e.length
                                : e.length + static_cast<unsigned char>(store_.bytes[e.prefix]);
  }
  // The sharing list's side: lets go of its source and of any store handed over to it.
  void StopSharing() noexcept;
  // Copies every shared rest into the list's own store (before the list is sorted).
  void OwnSharedTails();
  // The source's side: before its store is dropped or moved, hands it to the list sharing it.
  void HandOverStore(std::string& store) noexcept;
  // Stores the line at the position, or at its sorted place when the position is nullopt.
  int Put(std::optional<std::size_t> position, std::string_view line);
  void DropHead() { store_.DropHead(); }
  void SortIfNeeded();
  // Before a fill: no line is left, and their memory is given back.
  void LetGoOfLines();
  // Called inside the handler of a failed fill: empties the list and throws again.
  [[noreturn]] void EmptyAfterFailedFill();
  void CompactIfWasteful();
  // Copies the lines into a new store in the order of the index, dropping any garbage; a list
  // sharing the old store keeps it. Throws bad_alloc, and then leaves the list as it was.
  void StoreInIndexOrder();

  std::optional<LineOrder> order_;
  int updateDepth_ = 0;
  // The lines (the engine's store: platform/runtime/engine).
  LineStore store_;
  TStringsObserver* observer_ = nullptr;
  // Sharing: the store the shared rests are read from (source_'s, or heldTails_ once handed
  // over), the list whose rests this one shares, and the list sharing this one's.
  const std::string* tails_ = nullptr;
  const TStrings* source_ = nullptr;
  std::string heldTails_;
  mutable TStrings* sharer_ = nullptr;
  // The line Get made last, and its room.
  mutable std::unique_ptr<char[]> made_;
  mutable std::size_t madeRoom_ = 0;
  mutable OneUserAtATime madeUsers_;
};
