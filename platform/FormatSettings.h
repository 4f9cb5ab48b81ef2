#pragma once
// The locale settings that date texts use, taken from the user's LC_TIME.
#include <array>
#include <string>

struct TFormatSettings {
  char DateSeparator = '/';
  std::string ShortDateFormat = "m/d/yy";
  // January .. December, code page 1252 bytes.
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Sunday .. Saturday, code page 1252 bytes.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

// The settings every conversion uses; tests may assign it directly.
extern TFormatSettings FormatSettings;

// Reads the settings of the user's LC_TIME (setlocale(LC_TIME, "") + nl_langinfo), with the
// fallbacks where the locale gives none. Called at start-up and on a locale change.
TFormatSettings ReadLocaleFormatSettings();
// FormatSettings = ReadLocaleFormatSettings().
void GetFormatSettings();
