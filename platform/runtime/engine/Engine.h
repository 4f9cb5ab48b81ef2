// SPDX-License-Identifier: MIT
#pragma once
// Everything the program does only to be fast on diaries of a million lines sits behind this
// seam: passes over many lines split into parts that run side by side, huge pages and memory
// given back to the system, the sorts on packed keys and by key-range buckets, the proof in parts
// that a list is in order, the fill, write and read of a file in parts, work done beside the
// caller. Its callers say what they want done (is any of these lines past, hash these, count
// these two sides, sort this store, write these lines) and the engine parts the work inside.
// The fast engine does all that; the reference engine beside it (ReferenceEngine) does the same
// jobs plainly, one thread, std::stable_sort, a plain read and write. Both give the same lines in
// the same order and write the same bytes: tests/engine_differential_test.cpp compares them, with
// the part count and every size threshold set by the test (EngineLimits), so the parted paths
// run on a machine of one core too.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/LineOrder.h"
#include "platform/runtime/StretchScan.h"
#include "platform/runtime/engine/LargeNumbers.h"
#include "platform/runtime/engine/LineStore.h"

class TextFile;

// The part count and the size thresholds of the fast engine.
struct EngineLimits {
  // The most parts a pass runs in; 0: one per core the process may use (UsableCores.h), at most
  // eight. A fast engine's Limits() give the count it settled on.
  std::size_t parts = 0;
  // A plain pass is worth a part for each this many bytes; a busy one (a sort, the shown lines)
  // for each quarter of it: below that, starting a thread costs more than it saves.
  std::size_t bytesPerPart = 4 << 20;
  // A store of this many bytes or more is sorted through key-range buckets of about
  // bytesPerBucket, giving its old store back releaseBytes at a time.
  std::size_t bucketSortBytes = 8 << 20;
  std::size_t bytesPerBucket = 512 << 10;
  std::size_t releaseBytes = 1 << 20;
  // A list of this many bytes or more is written in two parts side by side: the system takes one
  // write of a file at a time, and more parts would only wait their turn.
  std::size_t twoPartWriteBytes = 1 << 20;
  // A write gathers this many bytes before it goes to the file.
  std::size_t writeBufferBytes = 1 << 20;
  // A changed file of this many bytes or more is read in parts at once, each through an open of
  // its own.
  std::size_t partedReadBytes = 2 << 20;
  // Two jobs over this many lines or more run side by side (BothAtOnce: the two sides of a merge,
  // counted over all three).
  std::size_t twoSidedMergeLines = 1 << 16;
  // The replaced file of a write of this many bytes is closed beside the caller: that close gives
  // the old file's pages back, over ten milliseconds for tens of megabytes.
  std::size_t closeBesideBytes = 4 << 20;
  // A diary of up to this many bytes is read ahead at start-up; a larger one is read by the
  // window (its blocks, made on a second thread, come from that thread's own memory pool, and its
  // sort would share the machine with the making of the windows: measured, it started later).
  std::size_t readAheadBytes = 16 << 20;
};

// How heavy a pass is per byte: a plain pass reads its lines; a busy one sorts them, makes shown
// lines or fetches lines scattered over memory; one beside another pass takes half the parts.
enum class Pass { kPlain, kBusy, kBesideAnother };

// What a sort left.
enum class SortOutcome {
  // The lines lie in the store in their order.
  kStoreInOrder,
  // The index is in order, the store is not: copying it in index order pays.
  kIndexInOrder,
  // The index is in order and the store is left as it is (no room, or a plain sort).
  kIndexInOrderStoreAsItIs,
};

class Engine {
 public:
  virtual ~Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineLimits& Limits() const { return limits_; }
  // Whether this engine runs work beside its caller at all.
  bool SideBySide() const { return sideBySide_; }

  // Passes over the lines of a list. Whether test holds for any of the lines, looked at in
  // stretches side by side; test must only read what it shares.
  bool AnyLine(LineSpan lines, const std::function<bool(std::string_view line)>& test) const;
  // The hash of each line, worked out beside the caller (where a thread can be had) or at the
  // future's get(); the lines must stay as they are until then.
  using LineHasher = std::uint64_t (*)(std::string_view line);
  std::future<LargeNumbers> HashBeside(LineSpan lines, LineHasher hash) const;
  // Runs two jobs that share nothing they write, over about this many lines in all: side by side
  // where that pays (an error of either is then thrown once both have ended), else one after
  // the other.
  void BothAtOnce(std::size_t lines, const std::function<void()>& first,
                  const std::function<void()>& second) const;

  // Memory. Room for n numbers, advised as a large block: the first touch of a million numbers
  // on small pages is thousands of faults. Advice for a block of many bytes not yet touched (huge
  // pages); the freed bytes of a large store handed back to the system; the heap set up for large
  // lists, before the first.
  void ReserveLarge(LargeNumbers& numbers, std::size_t n) const;
  void ReserveLarge(std::vector<std::uint64_t>& numbers, std::size_t n) const;
  void AdviseLarge(const void* data, std::size_t bytes) const;
  void ReturnFreeMemory(std::size_t freedBytes) const;
  void PrepareHeapForLargeLists() const;
  // Whether a diary of this many bytes is read at start-up beside the making of the window.
  bool ReadsAhead(std::uintmax_t diaryBytes) const { return diaryBytes <= limits_.readAheadBytes; }

  // The sorted line store (LineStore.h; its head dropped). True when the lines stand in order.
  virtual bool InOrder(const LineStore& store, const LineOrder& order) const = 0;
  // Puts the lines in order. shared: another list reads the store's bytes, which must then stay
  // where they are until the store is handed over. Without room for its quick ways it sorts the
  // index in place; it throws only what the collator throws.
  virtual SortOutcome Sort(LineStore& store, const LineOrder& order, bool shared) const = 0;
  // Copies the lines into a new store in index order (with room for some more), dropping any
  // garbage; returns the old store. Throws bad_alloc, and then leaves the store as it was.
  virtual std::string CopyInIndexOrder(LineStore& store) const = 0;
  // An empty store filled with count lines, line i the bytes that make(i, out) appends to out;
  // make must only read what it shares. bytesHint: about how many bytes they take. Throws what
  // make throws, bad_alloc or length_error; the store is then to be emptied.
  using MakeLine = LineMaker;
  virtual void Fill(LineStore& store, std::size_t count, std::size_t bytesHint,
                    const MakeLine& make) const = 0;
  // The parts of a line list's own passes over many lines (the shown lines made from a hidden
  // list): how many a pass over count items of this many bytes is worth (1 to count, 1 for none),
  // and work(p) run for every p from 0 to parts - 1, returning when all are done; the first error
  // of a part is thrown once all have ended.
  std::size_t PartsFor(std::size_t bytes, std::size_t count, Pass pass) const;
  void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) const;

  // Files. How many parts a write of a list of this many bytes is worth (1 or 2).
  std::size_t WriteParts(std::size_t bytes) const {
    return sideBySide_ && limits_.parts != 1 && bytes >= limits_.twoPartWriteBytes ? 2 : 1;
  }
  // Writes every line, each followed by CR LF, from offset start of the file on, in up to parts
  // parts (TextFile::WriteLnsInParts): alongside(first, last), when given, is called after each
  // stretch of lines went out, once for every line. The file's position is left to the caller.
  // Throws EInOutError.
  virtual void WriteLines(int fd, off_t start, LineSpan lines, std::size_t parts,
                          const std::function<void(int, int)>& alongside) const = 0;
  // Scans a file open for reading (LineScan.h's ScanLines) in parts at once; false, with nothing
  // read, where it is not worth it or cannot be done (a small file, an open that fails or finds
  // another file, no line start past the first part's share), and the caller scans it whole.
  virtual bool ScanInParts(TextFile& file, const std::string& name, ScannedLines& lines,
                           const LineValueMaker& makeValue, ScanEnd& end) const = 0;
  // Work run beside the caller when it concerns closeBesideBytes or more, else here.
  void DisposeBeside(std::function<void()> work, std::size_t bytes) const;

 protected:
  // sideBySide: parts run on threads of their own, work beside the caller, memory cared for.
  Engine(EngineLimits limits, bool sideBySide) : limits_(limits), sideBySide_(sideBySide) {}

 private:
  EngineLimits limits_;
  bool sideBySide_;
};

// The engine in use: the fast one with the machine's part count, unless a test set another.
const Engine& CurrentEngine();
// A fast engine with these limits (the part count and the thresholds a test sets), and the
// reference engine.
std::unique_ptr<Engine> MakeFastEngine(EngineLimits limits);
std::unique_ptr<Engine> MakeReferenceEngine();

// Sets the engine in use until it ends, for tests; nothing may run meanwhile that uses the
// engine it replaces.
class EngineForTests {
 public:
  explicit EngineForTests(std::unique_ptr<Engine> engine);
  ~EngineForTests();
  EngineForTests(const EngineForTests&) = delete;
  EngineForTests& operator=(const EngineForTests&) = delete;

 private:
  std::unique_ptr<Engine> engine_;
  const Engine* before_;
};
