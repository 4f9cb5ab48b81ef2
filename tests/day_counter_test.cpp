// SPDX-License-Identifier: MIT
// The count of lines into their days (the sorts' first step): the order of a sort by day, where
// the lines hold few days as a diary's do, and the lines left as they were where they hold more
// days than it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/engine/PackedKeys.h"

namespace {

std::vector<std::string> Keys(std::size_t count, std::size_t days, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t day = random() % days;
    // Keys of ten bytes, of fewer (whole lines shorter than a key) and empty ones.
    std::string key = std::to_string(1000000000 + day * 7919 % 1000000000);
    if (day % 11 == 0) key.resize(day % 10);
    keys.push_back(key);
  }
  return keys;
}

TEST(DayCounterTest, GivesTheOrderOfASortByDay) {
  struct Case {
    std::size_t count, days;
  };
  DayCounter counter;
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{500, 1}, Case{500, 40},
                       Case{20000, 7300}, Case{9000, 8000}}) {
    SCOPED_TRACE(std::to_string(c.count) + " lines over " + std::to_string(c.days) + " days");
    const std::vector<std::string> keys = Keys(c.count, c.days, static_cast<unsigned>(c.count));
    std::vector<SortItem> items;
    for (std::size_t i = 0; i < keys.size(); ++i) items.push_back(SortItemOf(keys[i], i, 10));
    std::vector<SortItem> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); });
    // Twice with one counter: what the first sort left in its table must not count in the next.
    for (int run = 0; run < 2; ++run) {
      std::vector<SortItem> sorted = items;
      ASSERT_TRUE(counter.Sort(sorted.data(), sorted.size()));
      // Lines of one day stand together in the order they came.
      for (std::size_t k = 0; k < sorted.size(); ++k) {
        ASSERT_EQ(keys[sorted[k].offset], keys[expected[k].offset]) << k;
        ASSERT_EQ(sorted[k].offset, expected[k].offset) << k;
      }
    }
  }
}

TEST(DayCounterTest, LeavesLinesOfMoreDaysThanItTakesAsTheyWere) {
  std::vector<SortItem> items;
  for (std::size_t day = 0; day < 40000; ++day)
    items.push_back(SortItemOf(std::to_string(2000000000 - day * 3), day, 10));
  const std::vector<SortItem> before = items;
  DayCounter counter;
  EXPECT_FALSE(counter.Sort(items.data(), items.size()));
  for (std::size_t k = 0; k < items.size(); ++k) ASSERT_EQ(items[k].offset, before[k].offset);
  // And then sorts few days as before.
  std::vector<SortItem> few = {SortItemOf("2024-01-02", 0, 10), SortItemOf("2024-01-01", 1, 10),
                               SortItemOf("2024-01-02", 2, 10)};
  ASSERT_TRUE(counter.Sort(few.data(), few.size()));
  EXPECT_EQ(few[0].offset, 1u);
  EXPECT_EQ(few[1].offset, 0u);
  EXPECT_EQ(few[2].offset, 2u);
}

}  // namespace
