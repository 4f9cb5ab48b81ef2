// SPDX-License-Identifier: MIT
// A sorted list put in order: at the end of an update, and when it is given an order.
#include <new>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/Engine.h"

void TStrings::SetOrder(std::optional<LineOrder> order) {
  if (order) {
    try {
      OwnSharedTails();  // a sorted list reads its lines straight from its store
    } catch (const std::bad_alloc&) {
      throw Exception("Unable to insert a line");
    }
  }
  const bool same =
      order_.has_value() == order.has_value() && (!order || order_->keyBytes == order->keyBytes);
  order_ = order;
  if (same || !order_ || updateDepth_ > 0) return;
  SortIfNeeded();
  if (observer_) observer_->LinesReset();
}

void TStrings::SortIfNeeded() {
  DropHead();
  if (store_.Count() < 2) return;
  const Engine& engine = CurrentEngine();
  // A file written by the program is already in order.
  if (engine.InOrder(store_, *order_)) return;
  if (engine.Sort(store_, *order_, sharer_ != nullptr) != SortOutcome::kIndexInOrder) return;
  try {
    // Lines in the store in their order: writing the list, building its shown lines and
    // freeing it then read the memory straight through instead of all over it.
    StoreInIndexOrder();
  } catch (const std::bad_alloc&) {
    // the lines stay where they are, in order by the index
  }
}
