// SPDX-License-Identifier: MIT
// Many lines dropped and put in one pass over a list, its entries moved where they stand.
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StoreGrowth.h"
#include "platform/runtime/TStrings.h"

void TStrings::Splice(const std::vector<int>& drop,
                      const std::vector<std::pair<int, std::string>>& put) {
  const std::size_t n = store_.index.size() - store_.head;
  for (std::size_t k = 0; k < drop.size(); ++k) {
    const int i = drop[k];
    if (i < 0 || static_cast<std::size_t>(i) >= n || (k > 0 && i <= drop[k - 1]))
      throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  }
  const std::size_t result = n - drop.size() + put.size();
  std::size_t putBytes = 0;
  for (std::size_t k = 0; k < put.size(); ++k) {
    const auto& [at, line] = put[k];
    if (at < 0 || static_cast<std::size_t>(at) >= result || (k > 0 && at <= put[k - 1].first) ||
        line.size() > UINT32_MAX)
      throw Exception("Unable to insert a line");
    putBytes += line.size();
  }
  try {
    if (result >= static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    if (result > n) MakeRoom(store_.index, result - n);
    MakeRoom(store_.bytes, putBytes);
  } catch (const std::exception&) {
    throw Exception("Unable to insert a line");
  }
  // Room is made: nothing below allocates. The entries are moved where they stand, twice at
  // most, instead of being copied into a new index.
  for (const int i : drop)
    store_.liveBytes -= LengthOf(store_.index[store_.head + static_cast<std::size_t>(i)]);
  store_.liveBytes += putBytes;
  for (const auto& [at, line] : put) store_.bytes.append(line);

  // The dropped entries go, those after each moving toward the front.
  Entry* entries = store_.index.data() + store_.head;
  std::size_t kept = drop.empty() ? n : static_cast<std::size_t>(drop.front());
  for (std::size_t k = 0; k < drop.size(); ++k) {
    const std::size_t from = static_cast<std::size_t>(drop[k]) + 1;
    const std::size_t to = k + 1 < drop.size() ? static_cast<std::size_t>(drop[k + 1]) : n;
    std::copy(entries + from, entries + to, entries + kept);
    kept += to - from;
  }
  if (result > n) store_.index.resize(store_.head + result);
  entries = store_.index.data() + store_.head;
  // The new entries go in from the back, those after each one's place moving toward the back.
  std::size_t read = kept;
  std::size_t write = result;
  std::uint64_t offset = store_.bytes.size();
  for (std::size_t k = put.size(); k-- > 0;) {
    const auto at = static_cast<std::size_t>(put[k].first);
    const std::size_t after = write - at - 1;
    std::copy_backward(entries + read - after, entries + read, entries + write);
    read -= after;
    write = at;
    offset -= put[k].second.size();
    entries[at] = {offset, static_cast<std::uint32_t>(put[k].second.size())};
  }
  if (result < n) store_.index.resize(store_.head + result);
  if (store_.index.size() == store_.head) DropHead();
  CompactIfWasteful();
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}
