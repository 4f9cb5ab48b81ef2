// SPDX-License-Identifier: MIT
// Code page 1252: every byte text goes to the screen and back unchanged; a screen text becomes
// bytes character by character, '?' where no byte shows that character (the characters the 256
// bytes show are the answer), one '?' for a character outside the basic plane.
#include <QString>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "platform/runtime/CodePage1252.h"

namespace {

// What each of the 256 bytes shows, turned around.
const std::map<char16_t, char>& ByteOfShown() {
  static const std::map<char16_t, char> map = [] {
    std::map<char16_t, char> m;
    for (int b = 0; b < 256; ++b) {
      const QString shown = FromCp1252(std::string(1, static_cast<char>(b)));
      if (shown.size() != 1) Found("a byte shows more or less than one character");
      if (!m.emplace(shown[0].unicode(), static_cast<char>(b)).second)
        Found("two bytes show the same character");
    }
    return m;
  }();
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const QString shown = FromCp1252(bytes);
  FUZZ_CHECK(shown.size() == static_cast<qsizetype>(bytes.size()), "not one character a byte");
  FUZZ_CHECK(FitsCp1252(shown), "a shown byte text does not fit");
  FUZZ_CHECK(ToCp1252(shown) == bytes, "bytes do not come back");

  // The same input read as UTF-16 code units.
  QString text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  std::string expected;
  bool fits = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      expected += '?';
      fits = false;
      continue;
    }
    const auto found = ByteOfShown().find(c.unicode());
    if (found == ByteOfShown().end()) {
      expected += '?';
      fits = false;
    } else {
      expected += found->second;
    }
  }
  FUZZ_CHECK(ToCp1252(text) == expected, "a character becomes the wrong byte");
  FUZZ_CHECK(FitsCp1252(text) == fits, "FitsCp1252 is wrong");
  return 0;
}
