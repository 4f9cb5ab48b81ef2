// SPDX-License-Identifier: MIT
// StrToInt against its rules: blanks (32) before an optional sign, then decimal digits, or "$",
// "0x" or "0X" and hexadecimal digits; the value from -2147483648 to 2147483647; anything else
// fails with "'<text>' is not a valid integer value".
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Exceptions.h"

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// The value the rules give; nullopt when they refuse the text. Hexadecimal values beyond the
// largest number are left out of the check (unknown: set to true).
std::optional<std::int64_t> ByTheRules(const std::string& text, bool& unknown) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    if (value > (std::int64_t{1} << 33)) value = std::int64_t{1} << 33;  // far out of range
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) {
    if (base == 16) unknown = true;
    return std::nullopt;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool unknown = false;
  const std::optional<std::int64_t> expected = ByTheRules(text, unknown);
  std::optional<int> got;
  try {
    got = StrToInt(text);
  } catch (const EConvertError& e) {
    FUZZ_CHECK(e.Message() == "'" + text + "' is not a valid integer value",
               "the error does not name the whole text");
  }
  if (unknown) return 0;
  FUZZ_CHECK(got.has_value() == expected.has_value(), "read where the rules refuse, or refused");
  if (got) FUZZ_CHECK(*got == *expected, "a different value");
  return 0;
}
