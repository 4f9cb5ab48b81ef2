// SPDX-License-Identifier: MIT
// Lists that share the rests of another list's lines (FillSharing), and what they do when the
// other list drops, moves or swaps its store.
#include <algorithm>
#include <climits>
#include <new>
#include <numeric>
#include <stdexcept>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/Engine.h"

namespace {

// Appends the bytes of a line: its own, or its first bytes and then its rest, read from tails.
void AppendLine(const LineStore& store, const std::string* tails, const LineEntry& e,
                std::string& out) {
  if (e.prefix == LineEntry::kOwnLine) {
    out.append(store.bytes, e.offset, e.length);
  } else {
    out.append(store.bytes, e.prefix + 1, static_cast<unsigned char>(store.bytes[e.prefix]));
    out.append(*tails, e.offset, e.length);
  }
}

// A fill's lines in parts side by side: part p makes lines First(p) to First(p + 1).
struct Parts {
  std::size_t lines;
  std::size_t count;
  std::size_t First(std::size_t p) const { return lines * p / count; }
};

// What a sharing fill takes of each line of its source: the rest from byte tailFrom on, at most
// tailMax bytes of it, read where the source keeps it.
struct SharedRests {
  const LineStore& source;
  std::size_t tailFrom;
  std::size_t tailMax;

  LineEntry Of(std::size_t i) const {
    const LineEntry& from = source.index[source.head + i];
    const std::size_t skip = std::min<std::size_t>(tailFrom, from.length);
    return {from.offset + skip,
            static_cast<std::uint32_t>(std::min<std::size_t>(tailMax, from.length - skip))};
  }
};

// Makes the entries of lines from to to (line i's at entries[i]) in store, a part's own: the first
// bytes that makePrefix gives are kept once for a run of lines that begin alike (the lines of one
// day), and each entry places them relative to store; first bytes too long for their count byte
// keep the line whole. Returns the lines' bytes.
std::uint64_t MakeSharingPart(std::size_t from, std::size_t to, const SharedRests& rests,
                              const std::function<void(std::size_t, std::string&)>& makePrefix,
                              LineEntry* entries, std::string& store) {
  std::uint64_t bytes = 0;
  std::string prefix;
  std::uint32_t lastAt = 0;
  bool haveLast = false;
  for (std::size_t i = from; i < to; ++i) {
    const LineEntry tail = rests.Of(i);
    prefix.clear();
    makePrefix(i, prefix);
    LineEntry& e = entries[i];
    if (prefix.size() > UCHAR_MAX || prefix.size() + tail.length > UINT32_MAX) {
      if (prefix.size() + tail.length > UINT32_MAX) throw std::length_error("line too long");
      e = {store.size(), static_cast<std::uint32_t>(prefix.size() + tail.length)};
      store += prefix;
      store.append(rests.source.bytes, tail.offset, tail.length);
    } else {
      if (!haveLast || std::string_view(store).substr(
                           lastAt + 1, static_cast<unsigned char>(store[lastAt])) != prefix) {
        if (store.size() >= UINT32_MAX / 2) throw std::length_error("list full");
        lastAt = static_cast<std::uint32_t>(store.size());
        store += static_cast<char>(prefix.size());
        store += prefix;
        haveLast = true;
      }
      e = {tail.offset, tail.length, lastAt};
    }
    bytes += prefix.size() + tail.length;
  }
  return bytes;
}

// Puts the stores of parts 1 on after the first part's (the list's own, store), each freed once
// copied; returns where each part's store begins in store.
std::vector<std::uint64_t> JoinStores(std::string& store, std::vector<std::string>& stores) {
  const std::size_t parts = stores.size();
  std::vector<std::uint64_t> base(parts + 1, 0);
  base[1] = store.size();
  for (std::size_t p = 1; p < parts; ++p) base[p + 1] = base[p] + stores[p].size();
  if (base[parts] >= UINT32_MAX / 2) throw std::length_error("list full");
  store.reserve(base[parts] + base[parts] / 32);
  for (std::size_t p = 1; p < parts; ++p) {
    store += stores[p];
    std::string().swap(stores[p]);
  }
  return base;
}

// The entries of a part whose store now begins at base in the list's store.
void MoveEntries(LineEntry* from, LineEntry* to, std::uint64_t base) {
  for (LineEntry* e = from; e != to; ++e) {
    if (e->prefix == LineEntry::kOwnLine) {
      e->offset += base;
    } else {
      e->prefix += static_cast<std::uint32_t>(base);
    }
  }
}

}  // namespace

void TStrings::StopSharing() noexcept {
  if (source_) source_->sharer_ = nullptr;
  source_ = nullptr;
  tails_ = nullptr;
  const std::size_t freed = heldTails_.capacity();
  std::string().swap(heldTails_);
  CurrentEngine().ReturnFreeMemory(freed);
}

void TStrings::HandOverStore(std::string& store) noexcept {
  if (!sharer_) return;
  TStrings& sharer = *sharer_;
  // The sharer reads its source's store, so it holds none of its own yet.
  sharer.heldTails_.swap(store);
  sharer.tails_ = &sharer.heldTails_;
  sharer.source_ = nullptr;
  sharer_ = nullptr;
}

void TStrings::OwnSharedTails() {
  if (!tails_) return;
  DropHead();
  std::string own;
  own.reserve(store_.liveBytes);  // throws bad_alloc: the list stays as it is
  for (Entry& e : store_.index) {
    const Entry from = e;
    e = {own.size(), static_cast<std::uint32_t>(LengthOf(from))};
    AppendLine(store_, tails_, from, own);
  }
  store_.bytes.swap(own);
  StopSharing();
}

void TStrings::FillSharing(const TStrings& source, std::size_t tailFrom, std::size_t tailMax,
                           const std::function<void(std::size_t, std::string&)>& makePrefix) {
  if (&source == this) throw std::logic_error("a list cannot share its own lines");
  const auto count = static_cast<std::size_t>(source.Count());
  if (order_ || source.tails_ || (source.sharer_ && source.sharer_ != this)) {
    // A source that shares its own rests makes its lines in one buffer: it is read by one part.
    const std::size_t hint = source.tails_ ? 0 : source.ByteCount();
    Fill(count, hint, [&](std::size_t i, std::string& out) {
      makePrefix(i, out);
      thread_local std::string line;
      line.clear();
      AppendLine(source.store_, source.tails_, source.store_.index[source.store_.head + i], line);
      out.append(line, std::min(tailFrom, line.size()), tailMax);
    });
    return;
  }
  // The old lines' memory goes first, as in Fill.
  LetGoOfLines();
  try {
    if (count > static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    const Parts parts{count, CurrentEngine().PartsFor(source.ByteCount(), count, Pass::kBusy)};
    const std::size_t room = FrontRoomFor(count);
    store_.index.reserve(room + count + count / 32);
    CurrentEngine().AdviseLarge(store_.index.data(), store_.index.capacity() * sizeof(Entry));
    store_.index.resize(room + count);
    store_.head = room;
    LineEntry* const entries = store_.index.data() + room;
    // Each part keeps its first bytes in a store of its own and places them relative to it; the
    // stores are joined after. The first part's store is the list's own. A part works on locals
    // and hands them over at its end, as in Fill.
    const SharedRests rests{source.store_, tailFrom, tailMax};
    std::vector<std::string> stores(parts.count);
    std::vector<std::uint64_t> lineBytes(parts.count, 0);
    CurrentEngine().RunParts(parts.count, [&](std::size_t p) {
      std::string store;
      if (p == 0) store.swap(store_.bytes);
      lineBytes[p] =
          MakeSharingPart(parts.First(p), parts.First(p + 1), rests, makePrefix, entries, store);
      (p == 0 ? store_.bytes : stores[p]).swap(store);
    });
    const std::vector<std::uint64_t> base = JoinStores(store_.bytes, stores);
    CurrentEngine().RunParts(parts.count - 1, [&](std::size_t q) {
      const std::size_t p = q + 1;
      MoveEntries(entries + parts.First(p), entries + parts.First(p + 1), base[p]);
    });
    store_.liveBytes = std::accumulate(lineBytes.begin(), lineBytes.end(), std::uint64_t{0});
    tails_ = &source.store_.bytes;
    source_ = &source;
    source.sharer_ = this;
  } catch (...) {
    EmptyAfterFailedFill();
  }
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}

void TStrings::SwapLines(TStrings& other) {
  if (&other == this) return;
  // A list sharing the other's bytes takes copies first: after the swap it would share its own.
  if (source_ == &other || other.source_ == this) {
    try {
      (source_ == &other ? *this : other).OwnSharedTails();
    } catch (const std::bad_alloc&) {
      throw Exception("Unable to insert a line");
    }
  }
  store_.bytes.swap(other.store_.bytes);
  store_.index.swap(other.store_.index);
  std::swap(store_.head, other.store_.head);
  std::swap(store_.liveBytes, other.store_.liveBytes);
  // What each list shares, and who shares its bytes, go with the lines.
  std::swap(tails_, other.tails_);
  std::swap(source_, other.source_);
  heldTails_.swap(other.heldTails_);
  std::swap(sharer_, other.sharer_);
  for (TStrings* list : {this, &other}) {
    if (list->source_) {
      list->source_->sharer_ = list;
    } else if (list->tails_) {
      list->tails_ = &list->heldTails_;
    }
    if (list->sharer_) {
      list->sharer_->source_ = list;
      list->sharer_->tails_ = &list->store_.bytes;
    }
  }
  // A sorted list reads its lines straight from its store.
  for (TStrings* list : {this, &other}) {
    if (list->order_ && list->tails_) {
      try {
        list->OwnSharedTails();
      } catch (const std::bad_alloc&) {
        throw Exception("Unable to insert a line");
      }
    }
  }
  if (observer_) observer_->LinesReset();
  if (other.observer_) other.observer_->LinesReset();
}
