// SPDX-License-Identifier: MIT
#pragma once
// The memory of large stores (a million lines take tens of megabytes): backed by huge pages, so
// the first touch of each page costs 512 times fewer faults, and given back as soon as a store
// is dropped, so the next one does not come on top of it.
#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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

// After a block of this many bytes was freed, gives the free memory of the heap back to the
// system: a large store that was freed would otherwise stay resident beside the next one. Small
// blocks are not worth the walk over the heap.
inline void ReturnFreeMemory(std::size_t freedBytes) {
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

// An allocator under which a vector's resize leaves new numbers unset: the pages of a large
// vector are then first touched by the parts that fill it, side by side, instead of being zeroed
// by one thread first. Only for vectors whose every element is set before it is read.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  explicit UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) noexcept(std::is_nothrow_constructible_v<U, Args...>) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
