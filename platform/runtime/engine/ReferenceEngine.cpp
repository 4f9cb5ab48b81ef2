// SPDX-License-Identifier: MIT
// The reference engine: the jobs of the fast one done plainly, on the caller's thread, with
// std::stable_sort and plain copies, for the tests to hold the fast engine against.
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/engine/Engine.h"

namespace {

// Does sorting, copying, filling and writing in plain loops or one library call, ignoring the part
// counts it is handed. Sort rearranges only the index entries; CopyInIndexOrder can then lay the
// bytes out in that order and move the offsets to match. The class has no fields of its own: the
// methods work on the LineStore or lines passed in.
class ReferenceEngine final : public Engine {
 public:
  ReferenceEngine() : Engine(EngineLimits{.parts = 1}, false) {}

  bool InOrder(const LineStore& store, const LineOrder& order) const override {
    // Equal neighbours count as in order, and fewer than two lines from head on give true.
    for (std::size_t i = store.head + 1; i < store.index.size(); ++i)
      if (order.Compare(store.Line(store.index[i - 1]), store.Line(store.index[i])) > 0)
        return false;
    return true;
  }
  SortOutcome Sort(LineStore& store, const LineOrder& order, bool) const override {
    store.DropHead();
    std::stable_sort(store.index.begin(), store.index.end(),
                     [&](const LineEntry& a, const LineEntry& b) {
                       return order.Compare(store.Line(a), store.Line(b)) < 0;
                     });
    return SortOutcome::kIndexInOrderStoreAsItIs;
  }
  std::string CopyInIndexOrder(LineStore& store) const override {
    store.DropHead();
    std::string ordered;
    ordered.reserve(store.liveBytes);
    for (LineEntry& e : store.index) {
      const std::uint64_t at = ordered.size();
      ordered.append(store.Line(e));
      // Set only after the append, which still finds the line by its old offset. With bytes "bbba"
      // and the index at a, bbb, the copy is "abbb" with offsets 0 and 1.
      e.offset = at;
    }
    store.bytes.swap(ordered);
    // After the swap this is the store's former buffer, not the new order.
    return ordered;
  }
  void Fill(LineStore& store, std::size_t count, std::size_t, const MakeLine& make) const override {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t before = store.bytes.size();
      make(i, store.bytes);
      // Must precede the cast, which would keep a length of 4294967296 as 0.
      if (store.bytes.size() - before > UINT32_MAX) throw std::length_error("line too long");
      store.index.push_back({before, static_cast<std::uint32_t>(store.bytes.size() - before)});
    }
    store.liveBytes = store.bytes.size();
  }
  void WriteLines(int fd, off_t start, LineSpan lines, std::size_t,
                  const std::function<void(int, int)>& alongside) const override {
    std::string bytes;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      bytes += lines[i];
      bytes += "\r\n";
    }
    WriteAllAt(fd, bytes, start, bytes.size() + 1);
    if (alongside && lines.Count() > 0) alongside(0, static_cast<int>(lines.Count()));
  }
  bool ScanInParts(TextFile&, const std::string&, ScannedLines&, const LineValueMaker&,
                   ScanEnd&) const override {
    return false;
  }
};

}  // namespace

std::unique_ptr<Engine> MakeReferenceEngine() {
  return std::make_unique<ReferenceEngine>();
}
