// SPDX-License-Identifier: MIT
// Reading whole numbers, as the position file's lines are read.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Two tables drive StrToInt: texts with the value each must give, and texts it must refuse with an
// EConvertError that quotes them unchanged. Leading spaces are skipped, but a leading tab or any
// trailing character is refused.
TEST(StrToIntTest, ReadsDecimalAndHexadecimalForms) {
  const struct {
    std::string text;
    // The lowest int is spelled -2147483647 - 1 below, since 2147483648 alone does not fit an int.
    int value;
  } cases[] = {
      {"0", 0},
      {"100", 100},
      {"-100", -100},
      {"+7", 7},
      {"007", 7},
      {"  42", 42},
      {" -42", -42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0000000000002147483647", 2147483647},
      {"$1A", 26},
      {"0x1A", 26},
      {"0X1a", 26},
      {"-$10", -16},
      {"+0x10", 16},
      {"$7FFFFFFF", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << "'" << c.text << "'";
}

TEST(StrToIntTest, RefusesEverythingElseNamingTheText) {
  const std::string cases[] = {
      "",    "   ",  "42 ",  "4 2", "abc",  "-",          "+",           "- 42",
      "--1", "\t42", "42\r", "1.5", "1e3",  "2147483648", "-2147483649", "99999999999999999999",
      "$",   "0x",   "x1A",  "1A",  "0x-1", "$ 1",
  };
  for (const std::string& text : cases) {
    try {
      StrToInt(text);
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // next text.
      ADD_FAILURE() << "'" << text << "' was read";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

}  // namespace
