// SPDX-License-Identifier: MIT
#pragma once
// A number for each of up to millions of lines (their hashes, where they begin): room for them
// is asked for once and advised as a large block (Engine::ReserveLarge), and a resize leaves the
// new numbers unset, so the parts that fill them side by side are the first to touch their pages.
// Every number must be set before it is read.
#include <cstdint>
#include <vector>

#include "platform/runtime/engine/UnsetAllocator.h"

using LargeNumbers = std::vector<std::uint64_t, UnsetAllocator<std::uint64_t>>;
