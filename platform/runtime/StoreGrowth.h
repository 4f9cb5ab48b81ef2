// SPDX-License-Identifier: MIT
#pragma once
// How a line list's stores grow.
#include <algorithm>
#include <cstddef>

// Grows a store by half again rather than doubling it: a million lines must cost little more
// than the file they came from.
template <class Store>
void MakeRoom(Store& store, std::size_t more) {
  const std::size_t needed = store.size() + more;
  if (needed <= store.capacity()) return;
  store.reserve(std::max(needed, store.capacity() + store.capacity() / 2));
}
