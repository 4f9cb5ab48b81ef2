// SPDX-License-Identifier: MIT
#pragma once
// The fast engine's care for the memory of large stores (a million lines take tens of
// megabytes): backed by huge pages, so the first touch of each page costs 512 times fewer faults;
// given back as soon as a store is dropped, so the next one does not come on top of it.
#include <malloc.h>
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

// Keeps huge pages out of a block filled at many places at once, so each place costs a page.
inline void AdviseSmallPages(const char* data, std::size_t bytes) {
#ifdef MADV_NOHUGEPAGE
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
#endif
}

// Gives the pages wholly inside a block that is no longer read back to the system; the block's
// first and last pages (where the heap keeps its own records) stay.
inline void ReleasePages(const char* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kPage) & ~(kPage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes - kPage) & ~(kPage - 1);
  if (bytes > 3 * kPage && to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// After a block of this many bytes was freed, gives the free memory of the heap back to the
// system: a large store that was freed would otherwise stay resident beside the next one. Small
// blocks are not worth the walk over the heap.
inline void TrimHeapAfter(std::size_t freedBytes) {
#ifdef __GLIBC__
  if (freedBytes >= (32u << 20)) ::malloc_trim(0);
#endif
}

// The lists of a large diary are big blocks that grow and are made anew at every reload. Kept in
// the heap instead of in mappings of their own, their pages are not handed back to the system
// and faulted in again each time. Set before the first of them is made.
inline void KeepLargeBlocksInTheHeap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}
