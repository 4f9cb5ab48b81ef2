// SPDX-License-Identifier: MIT
// StrToDate: a text it reads is a date of the years 1 to 9999 whose display form reads back as
// the same day; a text it refuses is named whole in "'<text>' is not a valid date". Both under
// the settings the program is made for and under the defaults (month-day-year).
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"

namespace {

TFormatSettings Settings(bool dayFirst) {
  TFormatSettings s;
  if (dayFirst) {
    s.DateSeparator = '/';
    s.ShortDateFormat = "dd/mm/yyyy";
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A fixed today: texts without a year take it, and nothing depends on the clock.
  static const bool clockSet = [] {
    SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
    return true;
  }();
  (void)clockSet;
  const TFormatSettings settings = Settings(data[0] & 1);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TDateTime value = 0;
  try {
    value = StrToDate(text, settings);
  } catch (const EConvertError& e) {
    FUZZ_CHECK(e.Message() == "'" + text + "' is not a valid date",
               "the error does not name the whole text");
    return 0;
  }
  FUZZ_CHECK(std::isfinite(value) && value == std::floor(value), "not a whole day");
  const auto ymd = DateToYmd(value);
  FUZZ_CHECK(ymd.ok() && int(ymd.year()) >= 1 && int(ymd.year()) <= 9999, "no date of 1..9999");
  const std::string shown = FormatDateTime(
      settings.ShortDateFormat == "dd/mm/yyyy" ? "dd/mm/yyyy" : "mm/dd/yyyy", value, settings);
  FUZZ_CHECK(StrToDate(shown, settings) == value, "the date's own text reads as another day");
  return 0;
}
