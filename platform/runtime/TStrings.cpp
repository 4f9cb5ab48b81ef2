// SPDX-License-Identifier: MIT
#include "platform/runtime/TStrings.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>

#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/InParts.h"
#include "platform/runtime/LargeBlocks.h"
#include "platform/runtime/LineOrder.h"

namespace {

// The quick sort packs a key of up to this many bytes into two numbers.
constexpr std::size_t kPackedKeyBytes = 10;

// Grows a store by half again rather than doubling it: a million lines must cost little more
// than the file they came from.
template <class Store>
void MakeRoom(Store& store, std::size_t more) {
  const std::size_t needed = store.size() + more;
  if (needed <= store.capacity()) return;
  store.reserve(std::max(needed, store.capacity() + store.capacity() / 2));
}

// A line's key (its first bytes, at most ten) as numbers that order like them: eight big-endian
// bytes, then the next two and the count of key bytes (a shorter key text before a longer one it
// begins).
struct SortItem {
  std::uint64_t dayHigh;
  std::uint32_t dayLow;
  std::uint32_t length;
  std::uint64_t offset;

  bool SameDay(const SortItem& other) const {
    return dayHigh == other.dayHigh && dayLow == other.dayLow;
  }
  bool DayBefore(const SortItem& other) const {
    return dayHigh != other.dayHigh ? dayHigh < other.dayHigh : dayLow < other.dayLow;
  }
  std::size_t DayBytes() const { return dayLow & 0xFF; }
};

SortItem SortItemOf(std::string_view line, std::uint64_t offset, std::size_t keyBytes) {
  unsigned char day[kPackedKeyBytes] = {};
  const std::size_t n = std::min(line.size(), keyBytes);
  std::memcpy(day, line.data(), n);
  std::uint64_t high = 0;
  for (int i = 0; i < 8; ++i) high = (high << 8) | day[i];
  const std::uint32_t low =
      (std::uint32_t{day[8]} << 16) | (std::uint32_t{day[9]} << 8) | static_cast<std::uint32_t>(n);
  return {high, low, static_cast<std::uint32_t>(line.size()), offset};
}

// Orders the lines of one key by their rests, as LineOrder does, with each rest looked at once:
// the quick order where it applies, else the collator on a text converted once.
class DaySorter {
 public:
  DaySorter(const char* bytes, std::size_t keyBytes)
      : bytes_(bytes), keyBytes_(keyBytes), quick_order_(CurrentQuickOrder()) {}

  void Sort(SortItem* items, std::size_t count) {
    const QuickOrder& quick = quick_order_;
    rests_.clear();
    quick_.clear();
    bool allQuick = true;
    for (std::size_t k = 0; k < count; ++k) {
      rests_.push_back(RestOf(items[k]));
      quick_.push_back(quick.Applies(rests_.back()));
      allQuick = allQuick && quick_.back();
    }
    texts_.clear();
    starts_.assign(1, 0);
    if (!allQuick) {
      for (const std::string_view rest : rests_) {
        ToCollationText(rest, text_);
        texts_ += text_;
        starts_.push_back(texts_.size());
      }
    }
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0u);
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      const int c = quick_[a] && quick_[b] ? quick.Compare(rests_[a], rests_[b])
                                           : collator_.Compare(Text(a), Text(b));
      return c != 0 ? c < 0 : rests_[a] < rests_[b];
    });
    run_.assign(items, items + count);
    for (std::size_t k = 0; k < count; ++k) items[k] = run_[order_[k]];
  }

 private:
  std::string_view RestOf(const SortItem& item) const {
    return std::string_view(bytes_ + item.offset + keyBytes_, item.length - keyBytes_);
  }
  std::u16string_view Text(std::uint32_t k) const {
    return std::u16string_view(texts_).substr(starts_[k], starts_[k + 1] - starts_[k]);
  }

  const char* bytes_;
  std::size_t keyBytes_;
  const QuickOrder& quick_order_;
  RestCollator collator_;
  std::vector<std::string_view> rests_;
  std::vector<bool> quick_;
  std::u16string text_, texts_;
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> order_;
  std::vector<SortItem> run_;
};

// A part's sorter in cache lines of its own: the parts' sorters fill their vectors item by item,
// side by side, and would otherwise take turns at the lines they share.
struct alignas(64) PartSorter {
  PartSorter(const char* bytes, std::size_t keyBytes) : day(bytes, keyBytes) {}
  DaySorter day;
};

// Free entries kept in front of a large list's entries: a sixty-fourth of them.
std::size_t FrontRoomFor(std::size_t lines) {
  return lines / 64;
}

// Gives the pages wholly inside a block that is no longer read back to the system; the block's
// first and last pages (where the heap keeps its own records) stay.
void ReleasePages(const char* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kPage) & ~(kPage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes - kPage) & ~(kPage - 1);
  if (bytes > 3 * kPage && to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Keeps huge pages out of a block filled at many places at once, so each place costs a page.
void AdviseSmallPages(const char* data, std::size_t bytes) {
#ifdef MADV_NOHUGEPAGE
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
#endif
}

// Lines of a store of this many bytes or more are sorted by buckets (TStrings::SortInBuckets).
constexpr std::size_t kBucketSortBytes = 8 << 20;
// About how many bytes of lines go into one bucket.
constexpr std::size_t kBucketBytes = 512 << 10;

}  // namespace

void TStrings::DropHead() {
  if (head_ == 0) return;
  index_.erase(index_.begin(), index_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

void TStrings::StoreInIndexOrder() {
  DropHead();
  const std::size_t n = index_.size();
  // With room for some more lines, so the next addition does not copy the whole store.
  std::string ordered;
  ordered.reserve(liveBytes_ + liveBytes_ / 32);  // throws bad_alloc: the store stays as it is
  AdviseHugePages(ordered.data(), ordered.capacity());
  ordered.resize(liveBytes_);
  index_.reserve(n + n / 32 + FrontRoomFor(n));
  const std::size_t parts = std::min(BusyPartsFor(liveBytes_), std::max<std::size_t>(n, 1));
  // Each part copies its lines to where the lines before it end.
  std::vector<std::uint64_t> start(parts + 1, 0);
  for (std::size_t p = 0; p < parts; ++p) {
    std::uint64_t bytes = 0;
    for (std::size_t i = n * p / parts; i < n * (p + 1) / parts; ++i) bytes += index_[i].length;
    start[p + 1] = start[p] + bytes;
  }
  InParts(parts, [&](std::size_t p) {
    std::uint64_t to = start[p];
    for (std::size_t i = n * p / parts; i < n * (p + 1) / parts; ++i) {
      Entry& e = index_[i];
      std::memcpy(ordered.data() + to, bytes_.data() + e.offset, e.length);
      e.offset = to;
      to += e.length;
    }
  });
  bytes_.swap(ordered);
  // A list sharing the old store's bytes keeps them; otherwise they go now.
  HandOverStore(ordered);
  const std::size_t freed = ordered.capacity();
  std::string().swap(ordered);
  ReturnFreeMemory(freed);
  // Room in front, so a line added near the front moves few entries.
  const std::size_t room = FrontRoomFor(n);
  if (room > 0) {
    index_.insert(index_.begin(), room, Entry{0, 0});
    head_ = room;
  }
}

TStrings::~TStrings() {
  // At the end nothing is given back by hand: the stores simply go.
  if (source_) source_->sharer_ = nullptr;
  HandOverStore(bytes_);
}

std::string_view TStrings::Get(int i) const {
  if (i < 0 || i >= Count())
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  const Entry& e = index_[head_ + static_cast<std::size_t>(i)];
  if (e.prefix == kOwnLine) return {bytes_.data() + e.offset, e.length};
  made_.assign(bytes_.data() + e.prefix + 1, static_cast<unsigned char>(bytes_[e.prefix]));
  made_.append(tails_->data() + e.offset, e.length);
  return made_;
}

void TStrings::StopSharing() noexcept {
  if (source_) source_->sharer_ = nullptr;
  source_ = nullptr;
  tails_ = nullptr;
  const std::size_t freed = heldTails_.capacity();
  std::string().swap(heldTails_);
  ReturnFreeMemory(freed);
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
  own.reserve(liveBytes_);  // throws bad_alloc: the list stays as it is
  for (Entry& e : index_) {
    const Entry from = e;
    e = {own.size(), static_cast<std::uint32_t>(LengthOf(from))};
    if (from.prefix == kOwnLine) {
      own.append(bytes_, from.offset, from.length);
    } else {
      own.append(bytes_, from.prefix + 1, static_cast<unsigned char>(bytes_[from.prefix]));
      own.append(*tails_, from.offset, from.length);
    }
  }
  bytes_.swap(own);
  StopSharing();
}

int TStrings::Add(std::string_view line) {
  return Put(std::nullopt, line);
}

void TStrings::Insert(int index, std::string_view line) {
  if (order_ || index < 0 || index > Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  Put(static_cast<std::size_t>(index), line);
}

int TStrings::Put(std::optional<std::size_t> at, std::string_view line) {
  std::size_t position = at.value_or(index_.size() - head_);
  try {
    if (index_.size() - head_ >= static_cast<std::size_t>(INT_MAX) || line.size() > UINT32_MAX) {
      throw std::length_error("list full");
    }
    // The line may be one of ours (Add(Get(i))): growing the store would move it.
    const std::less_equal<const char*> notAfter;
    const bool own = !bytes_.empty() && notAfter(bytes_.data(), line.data()) &&
                     !notAfter(bytes_.data() + bytes_.size(), line.data());
    const std::size_t ownOffset = own ? static_cast<std::size_t>(line.data() - bytes_.data()) : 0;
    MakeRoom(bytes_, line.size());
    MakeRoom(index_, 1);
    if (own) line = std::string_view(bytes_.data() + ownOffset, line.size());
    if (!at && order_ && updateDepth_ == 0) {
      // After the equal lines already there.
      std::size_t lo = 0, hi = index_.size() - head_;
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Entry& e = index_[head_ + mid];
        if (order_->Compare(line, std::string_view(bytes_.data() + e.offset, e.length)) < 0) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      position = lo;
    }
  } catch (const std::bad_alloc&) {
    throw Exception("Unable to insert a line");
  } catch (const std::length_error&) {
    throw Exception("Unable to insert a line");
  }
  // Room is made: nothing below allocates.
  const Entry entry{bytes_.size(), static_cast<std::uint32_t>(line.size())};
  bytes_.append(line);
  if (head_ > 0 && position < (index_.size() - head_) / 2) {
    // Into the room in front: the entries before the new line move, fewer than those after it.
    --head_;
    std::move(index_.begin() + static_cast<std::ptrdiff_t>(head_ + 1),
              index_.begin() + static_cast<std::ptrdiff_t>(head_ + 1 + position),
              index_.begin() + static_cast<std::ptrdiff_t>(head_));
    index_[head_ + position] = entry;
  } else {
    index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(head_ + position), entry);
  }
  liveBytes_ += line.size();
  if (updateDepth_ > 0) return order_ && !at ? -1 : static_cast<int>(position);
  if (observer_) observer_->LineInserted(static_cast<int>(position));
  return static_cast<int>(position);
}

void TStrings::Delete(int i) {
  if (i < 0 || i >= Count())
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  const std::size_t at = head_ + static_cast<std::size_t>(i);
  const Entry e = index_[at];
  if (static_cast<std::size_t>(i) < (index_.size() - head_) / 2) {
    // Near the front: the entries before it move up one and the room in front grows.
    std::move_backward(index_.begin() + static_cast<std::ptrdiff_t>(head_),
                       index_.begin() + static_cast<std::ptrdiff_t>(at),
                       index_.begin() + static_cast<std::ptrdiff_t>(at + 1));
    ++head_;
    if (head_ == index_.size()) DropHead();
  } else {
    index_.erase(index_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  liveBytes_ -= LengthOf(e);
  // The newest bytes leave no garbage behind, unless another list shares them.
  if (e.prefix == kOwnLine && !sharer_ && e.offset + e.length == bytes_.size()) {
    bytes_.resize(e.offset);
  } else {
    CompactIfWasteful();
  }
  if (updateDepth_ == 0 && observer_) observer_->LineRemoved(i);
}

void TStrings::Splice(const std::vector<int>& drop,
                      const std::vector<std::pair<int, std::string>>& put) {
  const std::size_t n = index_.size() - head_;
  for (std::size_t k = 0; k < drop.size(); ++k) {
    const int i = drop[k];
    if (i < 0 || static_cast<std::size_t>(i) >= n || (k > 0 && i <= drop[k - 1]))
      throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  }
  const std::size_t result = n - drop.size() + put.size();
  std::size_t putBytes = 0;
  for (std::size_t k = 0; k < put.size(); ++k) {
    const auto& [at, line] = put[k];
    if (at < 0 || static_cast<std::size_t>(at) >= result || (k > 0 && at <= put[k - 1].first) ||
        line.size() > UINT32_MAX)
      throw Exception("Unable to insert a line");
    putBytes += line.size();
  }
  try {
    if (result >= static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    if (result > n) MakeRoom(index_, result - n);
    MakeRoom(bytes_, putBytes);
  } catch (const std::exception&) {
    throw Exception("Unable to insert a line");
  }
  // Room is made: nothing below allocates. The entries are moved where they stand, twice at
  // most, instead of being copied into a new index.
  for (const int i : drop) liveBytes_ -= LengthOf(index_[head_ + static_cast<std::size_t>(i)]);
  liveBytes_ += putBytes;
  for (const auto& [at, line] : put) bytes_.append(line);

  // The dropped entries go, those after each moving toward the front.
  Entry* entries = index_.data() + head_;
  std::size_t kept = drop.empty() ? n : static_cast<std::size_t>(drop.front());
  for (std::size_t k = 0; k < drop.size(); ++k) {
    const std::size_t from = static_cast<std::size_t>(drop[k]) + 1;
    const std::size_t to = k + 1 < drop.size() ? static_cast<std::size_t>(drop[k + 1]) : n;
    std::copy(entries + from, entries + to, entries + kept);
    kept += to - from;
  }
  if (result > n) index_.resize(head_ + result);
  entries = index_.data() + head_;
  // The new entries go in from the back, those after each one's place moving toward the back.
  std::size_t read = kept;
  std::size_t write = result;
  std::uint64_t offset = bytes_.size();
  for (std::size_t k = put.size(); k-- > 0;) {
    const auto at = static_cast<std::size_t>(put[k].first);
    const std::size_t after = write - at - 1;
    std::copy_backward(entries + read - after, entries + read, entries + write);
    read -= after;
    write = at;
    offset -= put[k].second.size();
    entries[at] = {offset, static_cast<std::uint32_t>(put[k].second.size())};
  }
  if (result < n) index_.resize(head_ + result);
  if (index_.size() == head_) DropHead();
  CompactIfWasteful();
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}

void TStrings::Clear() {
  StopSharing();
  HandOverStore(bytes_);
  bytes_.clear();
  index_.clear();
  head_ = 0;
  liveBytes_ = 0;
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}

// A fill that failed leaves the list empty, and says so as the list's own error when there was
// no room; what make threw goes on as it is.
void TStrings::EmptyAfterFailedFill() {
  bytes_.clear();
  index_.clear();
  head_ = 0;
  liveBytes_ = 0;
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw Exception("Unable to insert a line");
  } catch (const std::length_error&) {
    throw Exception("Unable to insert a line");
  }
}

// Drops every line and gives their memory back to the system; a list sharing this one's bytes
// keeps the store it reads.
void TStrings::LetGoOfLines() {
  StopSharing();
  HandOverStore(bytes_);
  const std::size_t freed = bytes_.capacity() + index_.capacity() * sizeof(Entry);
  std::string().swap(bytes_);
  std::vector<Entry>().swap(index_);
  ReturnFreeMemory(freed);
  head_ = 0;
  liveBytes_ = 0;
}

void TStrings::Fill(std::size_t count, std::size_t bytesHint,
                    const std::function<void(std::size_t, std::string&)>& make) {
  // The old lines' memory goes first: a list made again is never held twice.
  LetGoOfLines();
  try {
    if (count > static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    const std::size_t parts = std::max<std::size_t>(1, std::min(BusyPartsFor(bytesHint), count));
    auto first = [&](std::size_t p) { return count * p / parts; };
    if (parts == 1) {
      // A small list: made once, straight into the store.
      bytes_.reserve(bytesHint + bytesHint / 32);
      index_.reserve(count + count / 32);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t before = bytes_.size();
        make(i, bytes_);
        if (bytes_.size() - before > UINT32_MAX) throw std::length_error("line too long");
        index_.push_back({before, static_cast<std::uint32_t>(bytes_.size() - before)});
      }
      liveBytes_ = bytes_.size();
      if (updateDepth_ == 0 && observer_) observer_->LinesReset();
      return;
    }
    // Each part measures its lines, then makes them again straight into their place in the
    // store: the lines are made twice, but never held twice.
    std::vector<std::vector<std::uint32_t>> lengths(parts);
    std::vector<std::uint64_t> partBytes(parts, 0);
    // Each part counts into its own locals and hands them over at its end: parts writing side by
    // side into one cache line would take turns at it for every line.
    InParts(parts, [&](std::size_t p) {
      std::string line;
      std::vector<std::uint32_t> measured;
      measured.reserve(first(p + 1) - first(p));
      std::uint64_t bytes = 0;
      for (std::size_t i = first(p); i < first(p + 1); ++i) {
        line.clear();
        make(i, line);
        if (line.size() > UINT32_MAX) throw std::length_error("line too long");
        measured.push_back(static_cast<std::uint32_t>(line.size()));
        bytes += line.size();
      }
      lengths[p].swap(measured);
      partBytes[p] = bytes;
    });
    std::vector<std::uint64_t> start(parts + 1, 0);
    for (std::size_t p = 0; p < parts; ++p) start[p + 1] = start[p] + partBytes[p];
    // With room for the lines of some additions.
    bytes_.reserve(start[parts] + start[parts] / 32);
    AdviseHugePages(bytes_.data(), bytes_.capacity());
    bytes_.resize(start[parts]);
    const std::size_t room = FrontRoomFor(count);
    index_.reserve(room + count + count / 32);
    AdviseHugePages(index_.data(), index_.capacity() * sizeof(Entry));
    index_.resize(room + count);
    head_ = room;
    InParts(parts, [&](std::size_t p) {
      std::string line;
      std::uint64_t offset = start[p];
      for (std::size_t i = first(p); i < first(p + 1); ++i) {
        line.clear();
        make(i, line);
        const std::uint32_t length = lengths[p][i - first(p)];
        if (line.size() != length) throw std::logic_error("a line made twice came out different");
        std::memcpy(bytes_.data() + offset, line.data(), length);
        index_[room + i] = {offset, length};
        offset += length;
      }
    });
    liveBytes_ = start[parts];
  } catch (...) {
    EmptyAfterFailedFill();
  }
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}

void TStrings::FillSharing(const TStrings& source, std::size_t tailFrom, std::size_t tailMax,
                           const std::function<void(std::size_t, std::string&)>& makePrefix) {
  if (&source == this) throw std::logic_error("a list cannot share its own lines");
  const auto count = static_cast<std::size_t>(source.Count());
  // The rest of line i of source, read where it lies.
  auto tailOf = [&source, tailFrom, tailMax](std::size_t i) {
    const Entry& from = source.index_[source.head_ + i];
    const std::size_t skip = std::min<std::size_t>(tailFrom, from.length);
    return Entry{from.offset + skip,
                 static_cast<std::uint32_t>(std::min<std::size_t>(tailMax, from.length - skip))};
  };
  if (order_ || source.tails_ || (source.sharer_ && source.sharer_ != this)) {
    // A source that shares its own rests makes its lines in one buffer: it is read by one part.
    const std::size_t hint = source.tails_ ? 0 : source.ByteCount();
    Fill(count, hint, [&](std::size_t i, std::string& out) {
      makePrefix(i, out);
      thread_local std::string line;
      line.clear();
      const Entry& e = source.index_[source.head_ + i];
      if (e.prefix == kOwnLine) {
        line.append(source.bytes_, e.offset, e.length);
      } else {
        line.append(source.bytes_, e.prefix + 1,
                    static_cast<unsigned char>(source.bytes_[e.prefix]));
        line.append(*source.tails_, e.offset, e.length);
      }
      out.append(line, std::min(tailFrom, line.size()), tailMax);
    });
    return;
  }
  // The old lines' memory goes first, as in Fill.
  LetGoOfLines();
  try {
    if (count > static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    const std::size_t parts =
        std::max<std::size_t>(1, std::min(BusyPartsFor(source.ByteCount()), count));
    auto first = [&](std::size_t p) { return count * p / parts; };
    const std::size_t room = FrontRoomFor(count);
    index_.reserve(room + count + count / 32);
    AdviseHugePages(index_.data(), index_.capacity() * sizeof(Entry));
    index_.resize(room + count);
    head_ = room;
    // Each part keeps its first bytes in a store of its own, once for a run of lines that begin
    // alike (the lines of one day), and places them relative to it; the stores are joined after.
    // The first part's store is the list's own. A part works on locals and hands them over at
    // its end, as in Fill.
    std::vector<std::string> stores(parts);
    std::vector<std::uint64_t> lineBytes(parts, 0);
    InParts(parts, [&](std::size_t p) {
      std::string store;
      if (p == 0) store.swap(bytes_);
      std::uint64_t bytes = 0;
      std::string prefix;
      std::uint32_t lastAt = 0;
      bool haveLast = false;
      for (std::size_t i = first(p); i < first(p + 1); ++i) {
        const Entry tail = tailOf(i);
        prefix.clear();
        makePrefix(i, prefix);
        Entry& e = index_[room + i];
        if (prefix.size() > UCHAR_MAX || prefix.size() + tail.length > UINT32_MAX) {
          // First bytes too long for their count byte: the line is kept whole.
          if (prefix.size() + tail.length > UINT32_MAX) throw std::length_error("line too long");
          e = {store.size(), static_cast<std::uint32_t>(prefix.size() + tail.length)};
          store += prefix;
          store.append(source.bytes_, tail.offset, tail.length);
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
      lineBytes[p] = bytes;
      (p == 0 ? bytes_ : stores[p]).swap(store);
    });
    std::vector<std::uint64_t> base(parts + 1, 0);
    base[1] = bytes_.size();
    for (std::size_t p = 1; p < parts; ++p) base[p + 1] = base[p] + stores[p].size();
    if (base[parts] >= UINT32_MAX / 2) throw std::length_error("list full");
    bytes_.reserve(base[parts] + base[parts] / 32);
    for (std::size_t p = 1; p < parts; ++p) {
      bytes_ += stores[p];
      std::string().swap(stores[p]);
    }
    InParts(parts - 1, [&](std::size_t q) {
      const std::size_t p = q + 1;
      for (std::size_t i = first(p); i < first(p + 1); ++i) {
        Entry& e = index_[room + i];
        if (e.prefix == kOwnLine) {
          e.offset += base[p];
        } else {
          e.prefix += static_cast<std::uint32_t>(base[p]);
        }
      }
    });
    liveBytes_ = std::accumulate(lineBytes.begin(), lineBytes.end(), std::uint64_t{0});
    tails_ = &source.bytes_;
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
  bytes_.swap(other.bytes_);
  index_.swap(other.index_);
  std::swap(head_, other.head_);
  std::swap(liveBytes_, other.liveBytes_);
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
      list->sharer_->tails_ = &list->bytes_;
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

void TStrings::Reserve(int lines, std::size_t bytes) {
  try {
    DropHead();
    if (lines > 0) index_.reserve(index_.size() + static_cast<std::size_t>(lines));
    bytes_.reserve(bytes_.size() + bytes);
    AdviseHugePages(bytes_.data(), bytes_.capacity());
    AdviseHugePages(index_.data(), index_.capacity() * sizeof(Entry));
  } catch (const std::exception&) {
    // The adds that follow grow the store as they go, or fail themselves.
  }
}

void TStrings::BeginUpdate() {
  ++updateDepth_;
}

void TStrings::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  if (order_) SortIfNeeded();
  if (observer_) observer_->LinesReset();
}

void TStrings::SetOrder(std::optional<LineOrder> order) {
  if (order) {
    try {
      OwnSharedTails();  // a sorted list reads its lines straight from its store
    } catch (const std::bad_alloc&) {
      throw Exception("Unable to insert a line");
    }
  }
  const bool same =
      order_.has_value() == order.has_value() && (!order || order_->keyBytes == order->keyBytes);
  order_ = order;
  if (same || !order_ || updateDepth_ > 0) return;
  SortIfNeeded();
  if (observer_) observer_->LinesReset();
}

void TStrings::CompactIfWasteful() {
  // A sharing list's own store holds little more than first bytes, made again at its next fill.
  if (tails_) return;
  if (bytes_.size() - liveBytes_ <= bytes_.size() / 2) return;
  try {
    StoreInIndexOrder();
  } catch (const std::bad_alloc&) {
    // the garbage stays until there is room to drop it
  }
}

bool TStrings::SortInBuckets() {
  const std::size_t n = index_.size();
  const std::size_t keyBytes = order_->keyBytes;
  if (sharer_ || keyBytes > kPackedKeyBytes || liveBytes_ < kBucketSortBytes) return false;
  // The lines must lie in the store in index order, so each part of the first pass reads its
  // stretch of the store front to back and can give it back behind it.
  for (std::size_t i = 1; i < n; ++i) {
    if (index_[i].offset < index_[i - 1].offset + index_[i - 1].length) return false;
  }
  auto line = [this](const Entry& e) {
    return std::string_view(bytes_.data() + e.offset, e.length);
  };
  auto byDay = [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); };
  const std::size_t parts = std::min(PartsFor(liveBytes_), n);
  auto first = [&](std::size_t p) { return n * p / parts; };

  // Bucket b holds the keys from splitter b - 1 (included) to splitter b, chosen from a sample so
  // the buckets come out about even; lines of one key share a bucket.
  std::vector<SortItem> splitters;
  std::vector<std::uint16_t> bucketOf;
  std::vector<std::uint32_t> lengths;
  std::unique_ptr<char[]> staging;
  std::string ordered;
  std::vector<PartSorter> sorters;
  std::size_t buckets = 0;
  try {
    const std::size_t wanted = std::clamp<std::size_t>(liveBytes_ / kBucketBytes, 2, 4096);
    const std::size_t samples = std::min(n, wanted * 32);
    std::vector<SortItem> sample;
    sample.reserve(samples);
    for (std::size_t k = 0; k < samples; ++k)
      sample.push_back(SortItemOf(line(index_[k * n / samples]), 0, keyBytes));
    std::sort(sample.begin(), sample.end(), byDay);
    for (std::size_t b = 1; b < wanted; ++b) {
      const SortItem& at = sample[b * samples / wanted];
      if (splitters.empty() || splitters.back().DayBefore(at)) splitters.push_back(at);
    }
    buckets = splitters.size() + 1;
    bucketOf.resize(n);
    lengths.resize(n);
    // Both stores are asked for before anything changes; the new one is touched only as it
    // is filled.
    staging = std::make_unique_for_overwrite<char[]>(liveBytes_);
    AdviseSmallPages(staging.get(), liveBytes_);
    ordered.reserve(liveBytes_ + liveBytes_ / 32);
    AdviseHugePages(ordered.data(), ordered.capacity());
    sorters.reserve(parts);
    for (std::size_t p = 0; p < parts; ++p) sorters.emplace_back(staging.get(), keyBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }

  // Where each part's lines of each bucket go: buckets in order, in each the parts in order.
  std::vector<std::uint64_t> lineAt(parts * buckets, 0), byteAt(parts * buckets, 0);
  InParts(parts, [&](std::size_t p) {
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      const SortItem key = SortItemOf(line(index_[i]), 0, keyBytes);
      const auto b = static_cast<std::size_t>(
          std::upper_bound(splitters.begin(), splitters.end(), key, byDay) - splitters.begin());
      bucketOf[i] = static_cast<std::uint16_t>(b);
      ++lineAt[p * buckets + b];
      byteAt[p * buckets + b] += index_[i].length;
    }
  });
  std::vector<std::uint64_t> bucketLine(buckets + 1, 0), bucketByte(buckets + 1, 0);
  {
    std::uint64_t lines = 0, bytes = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      bucketLine[b] = lines;
      bucketByte[b] = bytes;
      for (std::size_t p = 0; p < parts; ++p) {
        const std::uint64_t l = lineAt[p * buckets + b], by = byteAt[p * buckets + b];
        lineAt[p * buckets + b] = lines;
        byteAt[p * buckets + b] = bytes;
        lines += l;
        bytes += by;
      }
    }
    bucketLine[buckets] = lines;
    bucketByte[buckets] = bytes;
  }

  // Into the buckets, each part's stretch of the old store given back a megabyte at a time.
  constexpr std::uint64_t kReleaseBytes = 1 << 20;
  InParts(parts, [&](std::size_t p) {
    std::uint64_t* lineTo = lineAt.data() + p * buckets;
    std::uint64_t* byteTo = byteAt.data() + p * buckets;
    std::uint64_t released = index_[first(p)].offset;
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      const Entry& e = index_[i];
      const std::size_t b = bucketOf[i];
      std::memcpy(staging.get() + byteTo[b], bytes_.data() + e.offset, e.length);
      byteTo[b] += e.length;
      lengths[lineTo[b]++] = e.length;
      if (e.offset + e.length - released >= kReleaseBytes) {
        ReleasePages(bytes_.data() + released, e.offset + e.length - released);
        released = e.offset + e.length;
      }
    }
  });
  std::vector<std::uint16_t>().swap(bucketOf);
  const std::size_t oldBytes = bytes_.capacity();
  std::string().swap(bytes_);
  ReturnFreeMemory(oldBytes);

  // Each bucket sorted by day and its days by their rests, then copied to its place in the new
  // store; a few buckets at a time, whose part of the staging store is given back after them.
  std::atomic<bool> unsorted = false;
  const std::size_t group = parts;
  for (std::size_t g = 0; g < buckets; g += group) {
    const std::size_t end = std::min(buckets, g + group);
    ordered.resize(bucketByte[end]);  // room was reserved: touches the new bytes only
    InParts(end - g, [&](std::size_t q) {
      const std::size_t b = g + q;
      DaySorter& day = sorters[q].day;
      std::vector<SortItem> items;
      std::uint64_t at = bucketByte[b];
      try {
        items.reserve(bucketLine[b + 1] - bucketLine[b]);
        for (std::uint64_t k = bucketLine[b]; k < bucketLine[b + 1]; ++k) {
          const std::uint32_t length = lengths[k];
          items.push_back(SortItemOf(std::string_view(staging.get() + at, length), at, keyBytes));
          at += length;
        }
        std::sort(items.begin(), items.end(), byDay);
        for (std::size_t start = 0; start < items.size();) {
          std::size_t last = start + 1;
          while (last < items.size() && items[last].SameDay(items[start])) ++last;
          if (last - start > 1 && items[start].DayBytes() == keyBytes)
            day.Sort(items.data() + start, last - start);
          start = last;
        }
      } catch (const std::bad_alloc&) {
        // No room to sort this bucket: its lines are kept as they came, sorted after.
        unsorted = true;
        items.clear();
        at = bucketByte[b];
        for (std::uint64_t k = bucketLine[b]; k < bucketLine[b + 1]; ++k) {
          index_[k] = {at, lengths[k]};
          at += lengths[k];
        }
        std::memcpy(ordered.data() + bucketByte[b], staging.get() + bucketByte[b],
                    bucketByte[b + 1] - bucketByte[b]);
        return;
      }
      std::uint64_t to = bucketByte[b];
      for (std::size_t k = 0; k < items.size(); ++k) {
        std::memcpy(ordered.data() + to, staging.get() + items[k].offset, items[k].length);
        index_[bucketLine[b] + k] = {to, items[k].length};
        to += items[k].length;
      }
    });
    ReleasePages(staging.get() + bucketByte[g], bucketByte[end] - bucketByte[g]);
  }
  staging.reset();
  std::vector<PartSorter>().swap(sorters);
  bytes_.swap(ordered);
  // Room in front, so a line added near the front moves few entries.
  const std::size_t room = FrontRoomFor(n);
  if (room > 0) {
    try {
      index_.reserve(n + n / 32 + room);
      index_.insert(index_.begin(), room, Entry{0, 0});
      head_ = room;
    } catch (const std::bad_alloc&) {
      // additions near the front move more entries
    }
  }
  if (unsorted) throw std::bad_alloc();
  return true;
}

// The collator serves one thread, so the parts leave it the pairs that need it (lines of one day
// with accented rests), and they are judged here after.
bool TStrings::InOrder() const {
  const std::size_t n = index_.size();
  auto line = [this](const Entry& e) {
    return std::string_view(bytes_.data() + e.offset, e.length);
  };
  const LineOrder& order = *order_;
  const QuickOrder& quick = CurrentQuickOrder();
  const std::size_t checkParts = std::min(BusyPartsFor(liveBytes_), n - 1);
  std::atomic<bool> inOrder = true;
  std::vector<std::vector<std::size_t>> undecided;
  try {
    undecided.resize(checkParts);
    InParts(checkParts, [&](std::size_t p) {
      std::vector<std::size_t> pairs;
      for (std::size_t i = 1 + (n - 1) * p / checkParts;
           i < 1 + (n - 1) * (p + 1) / checkParts && inOrder.load(std::memory_order_relaxed); ++i) {
        const std::optional<int> c =
            order.CompareWithoutCollator(line(index_[i - 1]), line(index_[i]), quick);
        if (!c) {
          pairs.push_back(i);
        } else if (*c > 0) {
          inOrder = false;
        }
      }
      undecided[p].swap(pairs);
    });
  } catch (const std::bad_alloc&) {
    // No room for the pairs: every pair is judged here.
    undecided.clear();
    inOrder = true;
    for (std::size_t i = 1; i < n && inOrder; ++i)
      inOrder = order.Compare(line(index_[i - 1]), line(index_[i])) <= 0;
  }
  for (std::size_t p = 0; p < undecided.size() && inOrder; ++p)
    for (std::size_t k = 0; k < undecided[p].size() && inOrder; ++k) {
      const std::size_t i = undecided[p][k];
      if (order.Compare(line(index_[i - 1]), line(index_[i])) > 0) inOrder = false;
    }
  return inOrder;
}

void TStrings::SortIfNeeded() {
  DropHead();
  const std::size_t n = index_.size();
  if (n < 2) return;
  auto line = [this](const Entry& e) {
    return std::string_view(bytes_.data() + e.offset, e.length);
  };

  // A file written by the program is already in order.
  if (InOrder()) return;

  const std::size_t keyBytes = order_->keyBytes;
  try {
    if (SortInBuckets()) return;
    if (keyBytes > kPackedKeyBytes) throw std::bad_alloc();  // no quick way for such a key
    const std::size_t parts = std::min(BusyPartsFor(liveBytes_), n);
    auto first = [&](std::size_t p) { return n * p / parts; };
    // By day first, on numbers; the collator only sees lines of one day. Each part sorts its
    // share, and the shares are merged two by two.
    std::vector<SortItem> items;
    items.reserve(n);
    AdviseHugePages(items.data(), n * sizeof(SortItem));
    items.resize(n);
    auto byDay = [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); };
    InParts(parts, [&](std::size_t p) {
      for (std::size_t i = first(p); i < first(p + 1); ++i) {
        items[i] = SortItemOf(line(index_[i]), index_[i].offset, keyBytes);
      }
      std::sort(items.begin() + first(p), items.begin() + first(p + 1), byDay);
    });
    if (parts > 1) {
      std::vector<SortItem> merged;
      merged.reserve(n);
      AdviseHugePages(merged.data(), n * sizeof(SortItem));
      merged.resize(n);
      for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t pairs = (parts + 2 * width - 1) / (2 * width);
        InParts(pairs, [&](std::size_t q) {
          const std::size_t a = first(std::min(parts, 2 * width * q));
          const std::size_t b = first(std::min(parts, 2 * width * q + width));
          const std::size_t c = first(std::min(parts, 2 * width * (q + 1)));
          std::merge(items.begin() + a, items.begin() + b, items.begin() + b, items.begin() + c,
                     merged.begin() + a, byDay);
        });
        items.swap(merged);
      }
    }
    // Then the days, each part a run of whole days with a sorter (and a collator) of its own.
    std::vector<std::size_t> from(parts + 1, n);
    for (std::size_t p = 0; p < parts; ++p) {
      std::size_t i = first(p);
      while (i > 0 && i < n && items[i].SameDay(items[i - 1])) ++i;
      from[p] = std::max(i, p > 0 ? from[p - 1] : 0);
    }
    std::vector<PartSorter> sorters;
    sorters.reserve(parts);
    for (std::size_t p = 0; p < parts; ++p) sorters.emplace_back(bytes_.data(), keyBytes);
    InParts(parts, [&](std::size_t p) {
      DaySorter& day = sorters[p].day;
      const std::size_t end = from[p + 1];
      // The lines of one day lie scattered over the store; asking for the coming ones early lets
      // the memory fetch them side by side while a day is sorted.
      constexpr std::size_t kAhead = 32;
      std::size_t prefetched = from[p];
      for (std::size_t start = from[p]; start < end;) {
        std::size_t last = start + 1;
        while (last < end && items[last].SameDay(items[start])) ++last;
        for (; prefetched < std::min(last + kAhead, end); ++prefetched)
          __builtin_prefetch(bytes_.data() + items[prefetched].offset + keyBytes);
        // Key texts shorter than a whole key are whole lines, all equal.
        if (last - start > 1 && items[start].DayBytes() == keyBytes) {
          day.Sort(items.data() + start, last - start);
        }
        start = last;
      }
    });
    // Only once every part has sorted: a part that ran out of memory leaves the list as it was
    // for the slow way below, which must not find some parts' lines written over it.
    InParts(parts, [&](std::size_t p) {
      for (std::size_t i = from[p]; i < from[p + 1]; ++i)
        index_[i] = {items[i].offset, items[i].length};
    });
    // What the sort used goes before the store is copied, so the two do not add up.
    std::vector<SortItem>().swap(items);
    std::vector<PartSorter>().swap(sorters);
    // Lines in the store in their order: writing the list, building its shown lines and
    // freeing it then read the memory straight through instead of all over it.
    StoreInIndexOrder();
  } catch (const std::bad_alloc&) {
    // No room for the quick way: the same order, the slow way, in place.
    const LineOrder order = *order_;
    std::sort(index_.begin(), index_.end(),
              [&](const Entry& a, const Entry& b) { return order.Compare(line(a), line(b)) < 0; });
  }
}
