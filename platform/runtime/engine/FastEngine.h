// SPDX-License-Identifier: MIT
#pragma once
// The fast engine (Engine.h) and its pieces, each in a file of its own: the bucket sort, the
// packed-key sort, the order proof, the copy in index order, the fill in parts.
#include "platform/runtime/engine/Engine.h"

class FastEngine final : public Engine {
 public:
  explicit FastEngine(EngineLimits limits);
  bool SideBySide() const override { return true; }
  std::size_t PartsFor(std::size_t bytes, std::size_t count, Pass pass) const override;
  void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) const override;
  void AdviseLarge(const void* data, std::size_t bytes) const override;
  void ReturnFreeMemory(std::size_t freedBytes) const override;
  void PrepareHeapForLargeLists() const override;
  bool InOrder(const LineStore& store, const LineOrder& order) const override;
  SortOutcome Sort(LineStore& store, const LineOrder& order, bool shared) const override;
  std::string CopyInIndexOrder(LineStore& store) const override;
  void Fill(LineStore& store, std::size_t count, std::size_t bytesHint,
            const MakeLine& make) const override;
  void DisposeBeside(std::function<void()> work, std::size_t bytes) const override;
  void WriteLines(int fd, off_t start, const TStrings& lines, std::size_t parts,
                  const std::function<void(int, int)>& alongside) const override;
  bool ScanInParts(TextFile& file, const std::string& name, ScannedLines& lines,
                   const LineValueMaker& makeValue, ScanEnd& end) const override;

 private:
  // The most parts of a pass: the limit, or one per usable core and at most eight.
  std::size_t maxParts_;
};

// BucketSort.cpp. The sort of a large store that holds its lines in index order (as a load leaves
// it): the lines go into buckets of key ranges and the store is released as they go, then each
// bucket is sorted and copied to the new store in order, so the two stores never add up. Returns
// false, with nothing changed, where it does not apply (a shared store, a long key, a small or
// scattered store); throws bad_alloc with the lines whole but not all in order.
bool SortInBuckets(LineStore& store, const LineOrder& order, bool shared, const FastEngine& engine);

// PackedKeySort.cpp. By day first on packed keys, counted into their days where they are few, else
// each part its share and the shares merged two by two; then the days, each part a run of whole
// days. Throws bad_alloc with the list as it was.
void SortByPackedKeys(LineStore& store, const LineOrder& order, const FastEngine& engine);

// OrderProof.cpp. Whether the lines (two or more) stand in order, proven in parts.
bool InOrderInParts(const LineStore& store, const LineOrder& order, const FastEngine& engine);

// IndexOrderCopy.cpp. Engine::CopyInIndexOrder, in parts.
std::string CopyInIndexOrderInParts(LineStore& store, const FastEngine& engine);

// PartedFill.cpp. Engine::Fill, the lines made in parts side by side.
void FillInParts(LineStore& store, std::size_t count, std::size_t bytesHint,
                 const Engine::MakeLine& make, const FastEngine& engine);
