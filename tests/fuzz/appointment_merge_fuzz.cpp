// SPDX-License-Identifier: MIT
// The appointments' three-way merge against an answer counted line by line from the rules: per
// line, with d = ours - base and e = theirs - base copies, the result has ours + max(0, e - d)
// copies when both are >= 0, ours + min(0, e - d) when both are <= 0, ours + e otherwise.
//
// Input: each byte is one step. Its two high bits say where a line goes (0 base, 1 ours,
// 2 theirs, 3 all three: a line the sides share, so long runs line up), its six low bits which of
// 64 lines it is; a byte 0xFF followed by n puts n lines shared by all three, one after another.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/AppointmentMerge.h"

namespace {

std::string LineNumber(int n) {
  char line[40];
  std::snprintf(line, sizeof line, "2030-01-%02d;cita %d", 1 + n % 28, n);
  return line;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "appointment merge: %s\n", what);
  std::abort();
}

std::vector<std::uint64_t> Hashes(const std::vector<std::string>& lines) {
  std::vector<std::uint64_t> hashes;
  for (const auto& line : lines) hashes.push_back(LineHash(line));
  return hashes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> base, ours, theirs;
  int shared = 1000;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      for (int n = data[++i]; n > 0; --n) {
        const std::string line = LineNumber(shared++);
        base.push_back(line);
        ours.push_back(line);
        theirs.push_back(line);
      }
      continue;
    }
    const std::string line = LineNumber(data[i] & 63);
    switch (data[i] >> 6) {
      case 0:
        base.push_back(line);
        break;
      case 1:
        ours.push_back(line);
        break;
      case 2:
        theirs.push_back(line);
        break;
      default:
        base.push_back(line);
        ours.push_back(line);
        theirs.push_back(line);
    }
  }

  const MergeChanges cambios = MergeAppointmentLines(Hashes(base), Hashes(ours), Hashes(theirs));

  std::unordered_map<std::string, int> b, o, t, expected, got;
  for (const auto& l : base) ++b[l];
  for (const auto& l : ours) ++o[l];
  for (const auto& l : theirs) ++t[l];
  for (const auto* side : {&b, &o, &t}) {
    for (const auto& [line, n] : *side) {
      const int d = o[line] - b[line];
      const int e = t[line] - b[line];
      int count = o[line];
      if (d >= 0 && e >= 0)
        count += std::max(0, e - d);
      else if (d <= 0 && e <= 0)
        count += std::min(0, e - d);
      else
        count += e;
      if (count < 0) Fail("the rules give a negative count");
      expected[line] = count;
    }
  }
  for (auto it = expected.begin(); it != expected.end();)
    it = it->second == 0 ? expected.erase(it) : std::next(it);

  for (std::size_t k = 0; k < cambios.dropped.size(); ++k) {
    const int i = cambios.dropped[k];
    if (i < 0 || static_cast<std::size_t>(i) >= ours.size()) Fail("a removal outside ours");
    if (k > 0 && cambios.dropped[k - 1] >= i) Fail("removals not ascending and distinct");
  }
  for (std::size_t k = 0; k < cambios.added.size(); ++k) {
    const int i = cambios.added[k];
    if (i < 0 || static_cast<std::size_t>(i) >= theirs.size()) Fail("an addition outside theirs");
    if (k > 0 && cambios.added[k - 1] >= i) Fail("additions not ascending and distinct");
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (next < cambios.dropped.size() && static_cast<std::size_t>(cambios.dropped[next]) == i) {
      ++next;
      continue;
    }
    ++got[ours[i]];
  }
  for (const int i : cambios.added) ++got[theirs[static_cast<std::size_t>(i)]];
  if (got != expected) Fail("the merged lines are not the ones the rules give");
  return 0;
}
