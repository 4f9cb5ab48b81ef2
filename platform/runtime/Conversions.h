// SPDX-License-Identifier: MIT
#pragma once
// Formatting and reading date texts, and reading whole numbers.
#include <string>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"

// Patterns: d, dd, m, mm, mmm, mmmm, yy, yyyy (letters without regard to case), "/" gives the date
// separator, every other character is copied. A run of one letter longer than its longest pattern
// starts that pattern again ("ddd" is "dd" then "d"); "y" is "yy" and "yyy" is "yyyy". Only the
// whole day of the value counts.
std::string FormatDateTime(const std::string& pattern, TDateTime value);
std::string FormatDateTime(const std::string& pattern, TDateTime value,
                           const TFormatSettings& settings);

// Reads a date under the date order of settings.ShortDateFormat and settings.DateSeparator.
// Throws EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(const std::string& text);
TDateTime StrToDate(const std::string& text, const TFormatSettings& settings);

// Blanks before the sign, an optional sign, then decimal digits or a hexadecimal form ("$1A",
// "0x1A", "0X1A"); -2147483648..2147483647. Throws EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);
