// SPDX-License-Identifier: MIT
#include "platform/runtime/Conversions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include "platform/runtime/Exceptions.h"

namespace {

// Turns date values into text under a pattern, and reads dates and whole numbers back from text.
// FormatDateTime walks its pattern run by run. Reading is split in two: ScanDate and ScanInt
// return nullopt for a text they refuse, and StrToDate and StrToInt turn that into an
// EConvertError. ScanDate pulls numbers and separators through a DateScanner, then lets OrderOf
// decide which number is the day, the month or the year. A date with a short or absent year also
// depends on the current date.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Pads with zeros on the left up to minDigits but never cuts: 7 with 2 gives "07", 2024 with 2
// stays "2024".
void AppendNumber(std::string& out, long long value, int minDigits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < minDigits) {
    out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
  }
  out += digits;
}

// ---- reading dates ----

enum class DateOrder { kDayMonthYear, kMonthDayYear, kYearMonthDay };

// The first d, m, y or e decides and the rest is ignored, so "dd/mm/yyyy" is day first. A format
// with none of these letters, an empty one included, counts as month first.
DateOrder OrderOf(const std::string& shortDateFormat) {
  for (char c : shortDateFormat) {
    switch (Lower(c)) {
      case 'd':
        return DateOrder::kDayMonthYear;
      case 'm':
        return DateOrder::kMonthDayYear;
      case 'y':
      case 'e':
        return DateOrder::kYearMonthDay;
      default:
        break;
    }
  }
  return DateOrder::kMonthDayYear;
}

struct Number {
  int value;
  int length;  // digits read, leading zeros included
};

// Holds a reference to the text, which must outlive the scanner. The position only moves forward,
// so the order of the calls is the grammar of the date.
class DateScanner {
 public:
  DateScanner(const std::string& text, char separator) : text_(text), separator_(separator) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // A run of digits after optional blanks; reading stops once the value reaches 1000.
  std::optional<Number> ReadNumber() {
    SkipBlanks();
    Number n{0, 0};
    // The bound keeps the value at 9999 or less, so it cannot overflow however many leading zeros
    // there are. Of "20240115" it takes 2024 and leaves "0115" for the next read.
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && n.value < 1000) {
      n.value = n.value * 10 + (text_[pos_] - '0');
      ++n.length;
      ++pos_;
    }
    if (n.length == 0) return std::nullopt;
    return n;
  }

  // The separator after optional blanks; the blanks stay read either way.
  bool ReadSeparator() {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == separator_) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }

 private:
  const std::string& text_;
  char separator_;
  std::size_t pos_ = 0;
};

// A year of one or two digits falls in the hundred years that begin 50 years before the current
// one.
int WindowedYear(const Number& year) {
  // The digits typed decide, not the value: "05" goes through the window, "005" is the year 5.
  if (year.length > 2) return year.value;
  const int current = static_cast<int>(DateToYmd(Date()).year());
  const int base = current - 50;
  // Puts the year in the century of base, then moves it up if it falls before base. If the current
  // year is 2024, base is 1974: 80 gives 1980, while 30 gives 1930 and so becomes 2030.
  int result = year.value + base / 100 * 100;
  if (result < base) result += 100;
  return result;
}

std::optional<TDateTime> ScanDate(const std::string& text, const TFormatSettings& settings) {
  DateScanner scan(text, settings.DateSeparator);
  const auto first = scan.ReadNumber();
  if (!first || !scan.ReadSeparator()) return std::nullopt;
  const auto second = scan.ReadNumber();
  if (!second) return std::nullopt;
  std::optional<Number> third;
  // Once a second separator is read a third number must follow: "3/4" is a date, "3/4/" is not.
  if (scan.ReadSeparator()) {
    third = scan.ReadNumber();
    if (!third) return std::nullopt;
    scan.ReadSeparator();  // one more separator may close the date
  }
  if (!scan.AtEnd()) return std::nullopt;

  const DateOrder order = OrderOf(settings.ShortDateFormat);
  int y, m, d;
  if (!third) {
    y = static_cast<int>(DateToYmd(Date()).year());
    if (order == DateOrder::kDayMonthYear) {
      d = first->value;
      m = second->value;
    } else {
      // Year-first formats come here too: without the year, their order is month, then day.
      m = first->value;
      d = second->value;
    }
  } else {
    switch (order) {
      case DateOrder::kDayMonthYear:
        d = first->value, m = second->value, y = WindowedYear(*third);
        break;
      case DateOrder::kMonthDayYear:
        m = first->value, d = second->value, y = WindowedYear(*third);
        break;
      case DateOrder::kYearMonthDay:
      default:
        y = WindowedYear(*first), m = second->value, d = third->value;
        break;
    }
  }
  // The scan checks only the shape, so month 13 or 30 February is refused here, before EncodeDate
  // could throw.
  if (!IsValidDate(y, m, d)) return std::nullopt;
  return EncodeDate(y, m, d);
}

// ---- reading whole numbers ----

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  const char l = Lower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

std::optional<int> ScanInt(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Nothing is left to read: the text was empty, blank, or only a sign or prefix such as "-", "$"
  // or "0x".
  if (pos == text.size()) return std::nullopt;
  // The negative side reaches one further, to 2147483648, which is why the magnitude is kept in a
  // long long and negated only at the end.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit =
        base == 16 ? HexDigit(text[pos]) : (IsDigit(text[pos]) ? text[pos] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Tested after each digit, so a long text is refused before the magnitude itself can overflow.
    // "$FFFFFFFF" is refused here too, not read as -1.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

std::string FormatDateTime(const std::string& pattern, TDateTime value) {
  return FormatDateTime(pattern, value, FormatSettings);
}

std::string FormatDateTime(const std::string& pattern, TDateTime value,
                           const TFormatSettings& settings) {
  const auto ymd = DateToYmd(value);
  const int year = static_cast<int>(ymd.year());
  const auto month = static_cast<unsigned>(ymd.month());
  const auto day = static_cast<unsigned>(ymd.day());
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char letter = Lower(pattern[i]);
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;
    switch (letter) {
      case 'd':
        // d, dd; a longer run starts again.
        run = std::min<std::size_t>(run, 2);
        AppendNumber(out, day, static_cast<int>(run));
        break;
      case 'm':
        run = std::min<std::size_t>(run, 4);
        if (run <= 2) {
          AppendNumber(out, month, static_cast<int>(run));
        } else if (run == 3) {
          // The name tables start at 0, the months at 1.
          out += settings.ShortMonthNames[month - 1];
        } else {
          out += settings.LongMonthNames[month - 1];
        }
        break;
      case 'y':
        // y and yy give two digits, yyy and yyyy at least four.
        run = std::min<std::size_t>(run, 4);
        if (run <= 2) {
          // Padded to two digits even for a single y: 2005 gives "05".
          AppendNumber(out, year % 100, 2);
        } else {
          AppendNumber(out, year, 4);
        }
        break;
      case '/':
        run = 1;
        out += settings.DateSeparator;
        break;
      default:
        run = 1;
        // Copies the character from the pattern, not the lowered letter, so its case is kept.
        out += pattern[i];
        break;
    }
    i += run;
  }
  return out;
}

TDateTime StrToDate(const std::string& text) {
  return StrToDate(text, FormatSettings);
}

TDateTime StrToDate(const std::string& text, const TFormatSettings& settings) {
  if (auto date = ScanDate(text, settings)) return *date;
  throw EConvertError("'" + text + "' is not a valid date");
}

int StrToInt(const std::string& text) {
  if (auto value = ScanInt(text)) return *value;
  throw EConvertError("'" + text + "' is not a valid integer value");
}
