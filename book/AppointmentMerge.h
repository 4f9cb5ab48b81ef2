// SPDX-License-Identifier: MIT
#pragma once
// The three-way merge of the appointments file, on line hashes: base is what was last read or
// written, ours the window's upcoming list, theirs the file now. Lines are counted, not placed:
// the lists are sorted, so only how many copies of each line stand in the result matters.
// Per line, with d = ours - base and e = theirs - base copies:
// - a change on one side only is taken (added outside: added; removed outside: removed, unless
//   the window added it again; removed in the window: removed);
// - both sides added it: the larger addition (both added one: one copy, not two);
// - both sides removed it: the larger removal;
// - one side added and the other removed: both are taken.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

std::uint64_t LineHash(std::string_view line);

struct MergeChanges {
  // Indices into ours of the lines the result no longer has, ascending.
  std::vector<int> dropped;
  // Indices into theirs of the lines the result gains, ascending.
  std::vector<int> added;

  bool None() const { return dropped.empty() && added.empty(); }
};

MergeChanges MergeAppointmentLines(std::span<const std::uint64_t> base,
                                   std::span<const std::uint64_t> ours,
                                   std::span<const std::uint64_t> theirs);
