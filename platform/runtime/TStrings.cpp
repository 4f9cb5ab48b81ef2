// SPDX-License-Identifier: MIT
#include "platform/runtime/TStrings.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/engine/Engine.h"

TStrings::~TStrings() {
  // At the end nothing is given back by hand: the stores simply go.
  if (source_) source_->sharer_ = nullptr;
  HandOverStore(store_.bytes);
}

namespace {

// Under the address sanitizer a shared list's Get makes its line in new memory each time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreshLineForEachGet = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreshLineForEachGet = true;
#else
constexpr bool kFreshLineForEachGet = false;
#endif
#else
constexpr bool kFreshLineForEachGet = false;
#endif

}  // namespace

std::string_view TStrings::Get(int i) const {
  if (i < 0 || i >= Count())
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  const Entry& e = store_.index[store_.head + static_cast<std::size_t>(i)];
  if (e.prefix == kOwnLine) return {store_.bytes.data() + e.offset, e.length};
  const OneUserAtATime::Use use(madeUsers_, "a list that shares its lines' rests");
  const auto first = static_cast<unsigned char>(store_.bytes[e.prefix]);
  const std::size_t n = first + e.length;
  if (kFreshLineForEachGet || n > madeRoom_) {
    made_ = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(n, 1));
    madeRoom_ = n;
  }
  std::memcpy(made_.get(), store_.bytes.data() + e.prefix + 1, first);
  std::memcpy(made_.get() + first, tails_->data() + e.offset, e.length);
  return {made_.get(), n};
}

LineSpan TStrings::Lines() const {
  if (tails_) throw std::logic_error("the lines of a list that shares their rests");
  return {store_.bytes.data(), std::span<const Entry>(store_.index).subspan(store_.head),
          store_.liveBytes};
}

void TStrings::Delete(int i) {
  if (i < 0 || i >= Count())
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  const std::size_t at = store_.head + static_cast<std::size_t>(i);
  const Entry e = store_.index[at];
  if (static_cast<std::size_t>(i) < (store_.index.size() - store_.head) / 2) {
    // Near the front: the entries before it move up one and the room in front grows.
    std::move_backward(store_.index.begin() + static_cast<std::ptrdiff_t>(store_.head),
                       store_.index.begin() + static_cast<std::ptrdiff_t>(at),
                       store_.index.begin() + static_cast<std::ptrdiff_t>(at + 1));
    ++store_.head;
    if (store_.head == store_.index.size()) DropHead();
  } else {
    store_.index.erase(store_.index.begin() + static_cast<std::ptrdiff_t>(at));
  }
  store_.liveBytes -= LengthOf(e);
  // The newest bytes leave no garbage behind, unless another list shares them.
  if (e.prefix == kOwnLine && !sharer_ && e.offset + e.length == store_.bytes.size()) {
    store_.bytes.resize(e.offset);
  } else {
    CompactIfWasteful();
  }
  if (updateDepth_ == 0 && observer_) observer_->LineRemoved(i);
}

void TStrings::Clear() {
  StopSharing();
  HandOverStore(store_.bytes);
  store_.bytes.clear();
  store_.index.clear();
  store_.head = 0;
  store_.liveBytes = 0;
  if (updateDepth_ == 0 && observer_) observer_->LinesReset();
}

void TStrings::Reserve(int lines, std::size_t bytes) {
  try {
    DropHead();
    if (lines > 0) store_.index.reserve(store_.index.size() + static_cast<std::size_t>(lines));
    store_.bytes.reserve(store_.bytes.size() + bytes);
    CurrentEngine().AdviseLarge(store_.bytes.data(), store_.bytes.capacity());
    CurrentEngine().AdviseLarge(store_.index.data(), store_.index.capacity() * sizeof(Entry));
  } catch (const std::exception&) {
    // The adds that follow grow the store as they go, or fail themselves.
  }
}

void TStrings::BeginUpdate() {
  ++updateDepth_;
}

void TStrings::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  if (order_) SortIfNeeded();
  if (observer_) observer_->LinesReset();
}

void TStrings::CompactIfWasteful() {
  // A sharing list's own store holds little more than first bytes, made again at its next fill.
  if (tails_) return;
  if (store_.bytes.size() - store_.liveBytes <= store_.bytes.size() / 2) return;
  try {
    StoreInIndexOrder();
  } catch (const std::bad_alloc&) {
    // the garbage stays until there is room to drop it
  }
}

void TStrings::StoreInIndexOrder() {
  std::string old = CurrentEngine().CopyInIndexOrder(store_);
  // A list sharing the old store's bytes keeps them; otherwise they go now.
  HandOverStore(old);
  const std::size_t freed = old.capacity();
  std::string().swap(old);
  CurrentEngine().ReturnFreeMemory(freed);
}
