// SPDX-License-Identifier: MIT
#pragma once
// An order of text lines whose first bytes are a key: lines of different keys by those bytes, as
// unsigned bytes (a shorter key before a longer one it begins); lines of one key by the rest as
// the user's alphabet orders words, ignoring case (the collator), then byte for byte. The
// collator is consulted only between lines of one key. Which key a kind of line has is the
// knowledge of whoever sorts it; a sorted TStrings is given its order.
#include <cstddef>
#include <optional>
#include <string_view>

struct QuickOrder;

struct LineOrder {
  // How many leading bytes are the key; the quick bulk sort handles keys of up to ten bytes.
  std::size_t keyBytes = 0;

  // <0, 0, >0.
  int Compare(std::string_view a, std::string_view b) const;
  // Compare's verdict where it needs no collator (the keys differ, or the quick order ranks both
  // rests); nullopt where it does. Safe on any thread, given the quick order of the settings.
  std::optional<int> CompareWithoutCollator(std::string_view a, std::string_view b,
                                            const QuickOrder& quick) const;
};
