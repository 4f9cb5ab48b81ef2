// SPDX-License-Identifier: MIT
#pragma once
// An allocator under which a vector's resize leaves new numbers unset: the pages of a large
// vector are then first touched by the parts that fill it, side by side, instead of being zeroed
// by one thread first. Only for vectors whose every element is set before it is read.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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
