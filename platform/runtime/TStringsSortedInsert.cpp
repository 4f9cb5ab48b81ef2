// SPDX-License-Identifier: MIT
// A line put at its sorted place, or at a given index, without moving a million entries.
#include <climits>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StoreGrowth.h"
#include "platform/runtime/TStrings.h"

int TStrings::Add(std::string_view line) {
  return Put(std::nullopt, line);
}

void TStrings::Insert(int index, std::string_view line) {
  if (order_ || index < 0 || index > Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  Put(static_cast<std::size_t>(index), line);
}

int TStrings::Put(std::optional<std::size_t> at, std::string_view line) {
  std::size_t position = at.value_or(store_.index.size() - store_.head);
  try {
    if (store_.index.size() - store_.head >= static_cast<std::size_t>(INT_MAX) ||
        line.size() > UINT32_MAX) {
      throw std::length_error("list full");
    }
    // The line may be one of ours (Add(Get(i))): growing the store would move it.
    const std::less_equal<const char*> notAfter;
    const bool own = !store_.bytes.empty() && notAfter(store_.bytes.data(), line.data()) &&
                     !notAfter(store_.bytes.data() + store_.bytes.size(), line.data());
    const std::size_t ownOffset =
        own ? static_cast<std::size_t>(line.data() - store_.bytes.data()) : 0;
    MakeRoom(store_.bytes, line.size());
    MakeRoom(store_.index, 1);
    if (own) line = std::string_view(store_.bytes.data() + ownOffset, line.size());
    if (!at && order_ && updateDepth_ == 0) {
      // After the equal lines already there.
      std::size_t lo = 0, hi = store_.index.size() - store_.head;
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Entry& e = store_.index[store_.head + mid];
        if (order_->Compare(line, std::string_view(store_.bytes.data() + e.offset, e.length)) < 0) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      position = lo;
    }
  } catch (const std::bad_alloc&) {
    throw Exception("Unable to insert a line");
  } catch (const std::length_error&) {
    throw Exception("Unable to insert a line");
  }
  // Room is made: nothing below allocates.
  const Entry entry{store_.bytes.size(), static_cast<std::uint32_t>(line.size())};
  store_.bytes.append(line);
  if (store_.head > 0 && position < (store_.index.size() - store_.head) / 2) {
    // Into the room in front: the entries before the new line move, fewer than those after it.
    --store_.head;
    std::move(store_.index.begin() + static_cast<std::ptrdiff_t>(store_.head + 1),
              store_.index.begin() + static_cast<std::ptrdiff_t>(store_.head + 1 + position),
              store_.index.begin() + static_cast<std::ptrdiff_t>(store_.head));
    store_.index[store_.head + position] = entry;
  } else {
    store_.index.insert(store_.index.begin() + static_cast<std::ptrdiff_t>(store_.head + position),
                        entry);
  }
  store_.liveBytes += line.size();
  if (updateDepth_ > 0) return order_ && !at ? -1 : static_cast<int>(position);
  if (observer_) observer_->LineInserted(static_cast<int>(position));
  return static_cast<int>(position);
}
