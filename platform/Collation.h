#pragma once
// The order of sorted lists: lines of different days by their first ten bytes; lines that share
// their first ten bytes by the rest as the user's alphabet orders words, ignoring case, then byte
// for byte.
#include <string>
#include <string_view>

// <0, 0, >0.
int CompareSortedLines(std::string_view a, std::string_view b);

// The collator follows the user's LC_COLLATE; tests set a locale name such as "es_ES" (empty:
// back to the user's).
void SetCollationLocale(const std::string& localeName);

// For ordering many lines of one day at once, each converted only once: the rest of a line (from
// its eleventh byte on) as the collator reads it, and the collator's verdict on two such rests
// (-1, 0, 1; 0 still leaves the byte order to decide).
void ToCollationText(std::string_view bytes, std::u16string& text);
int CompareRests(std::u16string_view a, std::u16string_view b);
