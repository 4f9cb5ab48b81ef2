// SPDX-License-Identifier: MIT
#pragma once
// Large stores (a million lines take tens of megabytes) are better backed by huge pages: the
// first touch of each page costs a fault, and there are 512 times fewer of them.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

// Asks for huge pages under a block not yet touched; only advice, silently ignored where the
// system does not take it.
inline void AdviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = 2 << 20;
  if (bytes < 2 * kHugePage) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}
