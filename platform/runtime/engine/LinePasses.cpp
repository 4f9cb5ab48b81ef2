// SPDX-License-Identifier: MIT
// The passes the appointment book asks for over a million lines: the engine splits each into
// stretches side by side, as many as the lines' bytes are worth.
#include <atomic>
#include <utility>

#include "platform/runtime/engine/Engine.h"

namespace {

// Splits items 0 to count - 1 into as many stretches as the engine finds worth it and runs
// work(first, last) on each, side by side.
template <class Work>
void ForStretches(const Engine& engine, std::size_t count, std::uint64_t bytes, Pass pass,
                  const Work& work) {
  const std::size_t parts = engine.PartsFor(bytes, count, pass);
  engine.RunParts(parts, [&](std::size_t p) { work(count * p / parts, count * (p + 1) / parts); });
}

}  // namespace

bool Engine::AnyLine(LineSpan lines, const std::function<bool(std::string_view)>& test) const {
  std::atomic<bool> found = false;
  ForStretches(*this, lines.Count(), lines.byteCount, Pass::kPlain,
               [&](std::size_t first, std::size_t last) {
                 for (std::size_t i = first; i < last && !found.load(std::memory_order_relaxed);
                      ++i) {
                   if (test(lines[i])) found = true;
                 }
               });
  return found;
}

std::future<LargeNumbers> Engine::HashBeside(LineSpan lines, LineHasher hash) const {
  // Beside another pass (the read of a file, as a merge makes it), with half the parts.
  return std::async(
      SideBySide() ? std::launch::async | std::launch::deferred : std::launch::deferred,
      [this, lines, hash] {
        LargeNumbers hashes;
        ReserveLarge(hashes, lines.Count());
        hashes.resize(lines.Count());
        ForStretches(*this, lines.Count(), lines.byteCount, Pass::kBesideAnother,
                     [&](std::size_t first, std::size_t last) {
                       for (std::size_t i = first; i < last; ++i) hashes[i] = hash(lines[i]);
                     });
        return hashes;
      });
}

void Engine::BothAtOnce(std::size_t lines, const std::function<void()>& first,
                        const std::function<void()>& second) const {
  const bool twoSides = SideBySide() && Limits().parts != 1 && lines >= Limits().twoSidedMergeLines;
  RunParts(twoSides ? 2 : 1, [&](std::size_t side) {
    if (side == 0) first();
    if (side == 1 || !twoSides) second();
  });
}
