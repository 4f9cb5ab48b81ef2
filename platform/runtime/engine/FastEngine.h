// SPDX-License-Identifier: MIT
#pragma once
// The fast engine (Engine.h): its jobs are the pieces of FastJobs.h, each in a file of its own,
// and the write and the scan in parts.
#include "platform/runtime/engine/Engine.h"

class FastEngine final : public Engine {
 public:
  explicit FastEngine(EngineLimits limits);
  bool InOrder(const LineStore& store, const LineOrder& order) const override;
  SortOutcome Sort(LineStore& store, const LineOrder& order, bool shared) const override;
  std::string CopyInIndexOrder(LineStore& store) const override;
  void Fill(LineStore& store, std::size_t count, std::size_t bytesHint,
            const MakeLine& make) const override;
  void WriteLines(int fd, off_t start, LineSpan lines, std::size_t parts,
                  const std::function<void(int, int)>& alongside) const override;
  bool ScanInParts(TextFile& file, const std::string& name, ScannedLines& lines,
                   const LineValueMaker& makeValue, ScanEnd& end) const override;
};
