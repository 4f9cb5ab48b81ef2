// SPDX-License-Identifier: MIT
// A list made anew from a line maker: the old lines go first, and a failed fill leaves it empty.
#include <climits>
#include <new>
#include <stdexcept>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/Engine.h"

// A fill that failed leaves the list empty, and says so as the list's own error when there was
// no room; what make threw goes on as it is.
void TStrings::EmptyAfterFailedFill() {
  store_.bytes.clear();
  store_.index.clear();
  store_.head = 0;
  store_.liveBytes = 0;
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw Exception("Unable to insert a line");
  } catch (const std::length_error&) {
    throw Exception("Unable to insert a line");
  }
}

// Drops every line and gives their memory back to the system; a list sharing this one's bytes
// keeps the store it reads.
void TStrings::LetGoOfLines() {
  StopSharing();
  HandOverStore(store_.bytes);
  const std::size_t freed = store_.bytes.capacity() + store_.index.capacity() * sizeof(Entry);
  std::string().swap(store_.bytes);
  std::vector<Entry>().swap(store_.index);
  CurrentEngine().ReturnFreeMemory(freed);
  store_.head = 0;
  store_.liveBytes = 0;
}

void TStrings::Fill(std::size_t count, std::size_t bytesHint,
                    const std::function<void(std::size_t, std::string&)>& make) {
  // The old lines' memory goes first: a list made again is never held twice.
  LetGoOfLines();
  try {
    if (count > static_cast<std::size_t>(INT_MAX)) throw std::length_error("list full");
    CurrentEngine().Fill(store_, count, bytesHint, make);
  } catch (...) {
    EmptyAfterFailedFill();
  }
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}
