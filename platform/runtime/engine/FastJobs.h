// SPDX-License-Identifier: MIT
#pragma once
// The fast engine's jobs on a line store, each in a file of its own, each parted by the engine it
// is given (its part count and thresholds): the bucket sort, the packed-key sort, the order
// proof, the copy in index order, the fill in parts.
#include <cstddef>
#include <string>

#include "platform/runtime/LineOrder.h"
#include "platform/runtime/engine/Engine.h"
#include "platform/runtime/engine/LineStore.h"

// BucketSort.cpp. The sort of a large store that holds its lines in index order (as a load leaves
// it): the lines go into buckets of key ranges and the store is released as they go, then each
// bucket is sorted and copied to the new store in order, so the two stores never add up. Returns
// false, with nothing changed, where it does not apply (a shared store, a long key, a small or
// scattered store); throws bad_alloc with the lines whole but not all in order.
bool SortInBuckets(LineStore& store, const LineOrder& order, bool shared, const Engine& engine);

// PackedKeySort.cpp. By day first on packed keys, counted into their days where they are few, else
// each part its share and the shares merged two by two; then the days, each part a run of whole
// days. Throws bad_alloc with the list as it was.
void SortByPackedKeys(LineStore& store, const LineOrder& order, const Engine& engine);

// OrderProof.cpp. Whether the lines (two or more) stand in order, proven in parts.
bool InOrderInParts(const LineStore& store, const LineOrder& order, const Engine& engine);

// IndexOrderCopy.cpp. Engine::CopyInIndexOrder, in parts.
std::string CopyInIndexOrderInParts(LineStore& store, const Engine& engine);

// PartedFill.cpp. Engine::Fill, the lines made in parts side by side.
void FillInParts(LineStore& store, std::size_t count, std::size_t bytesHint, const LineMaker& make,
                 const Engine& engine);
