// SPDX-License-Identifier: MIT
#pragma once
// How the appointments are ordered: a stored line begins with its key "yyyy-mm-dd", so lines of
// different days stand in date order by that key's bytes, and lines of one day in the order a
// reader expects of their descriptions.
#include <cstddef>

#include "platform/runtime/LineOrder.h"

// The stored key "yyyy-mm-dd" at the start of every stored line.
inline constexpr std::size_t kKeyLength = 10;

// The order of the hidden lists of stored lines.
inline constexpr LineOrder kAppointmentOrder{kKeyLength};
