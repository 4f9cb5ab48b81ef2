// SPDX-License-Identifier: MIT
#pragma once
// The locale settings that date texts use, taken from the user's LC_TIME.
#include <array>
#include <string>

struct TFormatSettings {
  char DateSeparator = '/';
  std::string ShortDateFormat = "m/d/yy";
  // January .. December, code page 1252 bytes.
  std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  // Jan .. Dec, code page 1252 bytes.
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Sunday .. Saturday, code page 1252 bytes.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

// The settings every conversion uses; tests may assign it directly.
extern TFormatSettings FormatSettings;

// What a locale's LC_TIME says, as nl_langinfo gives it: bytes in the locale's codeset.
struct TLangInfo {
  std::string Codeset;                          // CODESET, e.g. "UTF-8" or "ISO-8859-1"
  std::string DateFormat;                       // D_FMT, e.g. "%d/%m/%Y"
  std::array<std::string, 12> MonthNames;       // MON_1 .. MON_12
  std::array<std::string, 12> ShortMonthNames;  // ABMON_1 .. ABMON_12
  std::array<std::string, 7> ShortDayNames;     // ABDAY_1 .. ABDAY_7, Sunday first
};

// The settings those texts give: the separator is the one character between the first two date
// fields of the date format ("/" when there is none, a longer text, a blank, a digit or a
// character 1252 cannot hold); the short date pattern follows the order of its day, month and
// year fields ("m/d/yy" when it has none); a name that is empty, cannot be decoded or does not
// fit 1252 keeps its English default.
TFormatSettings FormatSettingsFromLangInfo(const TLangInfo& info);

// Reads the settings of the user's LC_TIME (setlocale(LC_TIME, "") + nl_langinfo), with the
// fallbacks where the locale gives none. Called at start-up and on a locale change.
TFormatSettings ReadLocaleFormatSettings();
// FormatSettings = ReadLocaleFormatSettings().
void GetFormatSettings();
