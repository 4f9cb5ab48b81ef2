// SPDX-License-Identifier: MIT
#pragma once
// The order of sorted lists: lines of different days by their first ten bytes; lines that share
// their first ten bytes by the rest as the user's alphabet orders words, ignoring case, then byte
// for byte.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// The collator follows the user's LC_COLLATE; tests set a locale name such as "es_ES" (empty:
// back to the user's).
void SetCollationLocale(const std::string& localeName);

// For ordering many lines of one key at once, each converted only once: the rest of a line (what
// follows its key) as the collator reads it, and the collator's verdict on two such rests
// (-1, 0, 1; 0 still leaves the byte order to decide).
void ToCollationText(std::string_view bytes, std::u16string& text);
int CompareRests(std::u16string_view a, std::u16string_view b);

// Makes the collator of the current settings and its quick order (which takes a few thousand
// comparisons) on a thread of its own, while the caller does other work, such as reading the
// lines to sort; the destructor waits for it. Nothing else may use the collation meanwhile.
class CollationAhead {
 public:
  CollationAhead();
  ~CollationAhead();
  CollationAhead(const CollationAhead&) = delete;
  CollationAhead& operator=(const CollationAhead&) = delete;

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// A collator of the current settings for one thread's own use, so the lines of many days are
// ordered side by side. Made on the thread that set the settings; Compare is CompareRests.
class RestCollator {
 public:
  RestCollator();
  ~RestCollator();
  RestCollator(RestCollator&&) noexcept;
  int Compare(std::u16string_view a, std::u16string_view b) const;

 private:
  struct Own;
  std::unique_ptr<Own> own_;
};

// The collator's verdict on rests of printable ASCII without the collator, where its collation is
// proven to rank those characters one at a time (Collation.cpp says how): such a rest collates as
// the sequence of its characters' ranks, shorter first.
struct QuickOrder {
  bool on = false;
  std::array<std::uint8_t, 256> rank{};  // 0 outside printable ASCII

  bool Applies(std::string_view rest) const {
    if (!on) return false;
    bool printable = true;
    for (const char c : rest) printable &= c >= 0x20 && c < 0x7F;
    return printable;
  }
  int Compare(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (;;) {
      // Lines of one day mostly share their first words: skip equal bytes eight at a time.
      while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
      while (i < n && a[i] == b[i]) ++i;
      if (i == n) break;
      const auto ra = rank[static_cast<unsigned char>(a[i])];
      const auto rb = rank[static_cast<unsigned char>(b[i])];
      if (ra != rb) return ra < rb ? -1 : 1;
      ++i;  // a letter and its capital
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
};
const QuickOrder& CurrentQuickOrder();

// The collator's verdict on two rests of 1252 bytes (-1, 0, 1): the quick order where it applies
// to both, else the collator.
int CompareRestBytes(std::string_view a, std::string_view b);
