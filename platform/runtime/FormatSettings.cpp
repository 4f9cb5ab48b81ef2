// SPDX-License-Identifier: MIT
#include "platform/runtime/FormatSettings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <QString>
#include <QStringDecoder>
#include <cerrno>
#include <clocale>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/runtime/CodePage1252.h"

// Turns the date format and the month and weekday names of the LC_TIME locale into date settings.
// The texts are read as raw bytes and decoded from the locale's codeset; names are then encoded
// again in 1252, while the date format is split into pieces that give a pattern and a separator. A
// step that fails leaves the built-in English value standing. Reading also switches the process's
// own LC_TIME to the user's, and GetFormatSettings stores the result in this global.
TFormatSettings FormatSettings;

namespace {

// Compared in upper case, so "utf-8" matches too; an empty codeset counts as UTF-8.
bool IsUtf8Name(const std::string& codeset) {
  const QString name = QString::fromLatin1(codeset.data(), qsizetype(codeset.size())).toUpper();
  return name.isEmpty() || name == QLatin1String("UTF-8") || name == QLatin1String("UTF8");
}

std::optional<QString> DecodeUtf8(const std::string& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8);
  QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  // Bytes flagged as invalid give nullopt, so callers fall back instead of keeping replacement
  // characters.
  if (decoder.hasError()) return std::nullopt;
  return text;
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Any other codeset goes through iconv to UTF-8.
std::optional<QString> DecodeWithIconv(const std::string& bytes, const std::string& codeset) {
  iconv_t raw = iconv_open("UTF-8", codeset.c_str());
  // iconv_open reports failure as -1, not null, so this test comes before the owner takes the
  // handle and would close it.
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, IconvCloser> cd(raw);
  // The 16 spare bytes keep the buffer non-empty for empty input; doubling a size of zero would
  // never grow it.
  std::string out(bytes.size() * 4 + 16, '\0');
  std::size_t written = 0;
  // Converts what *in holds (or, with no input, flushes the shift state), growing the output.
  auto convert = [&](char** in, std::size_t* inLeft) {
    for (;;) {
      // Worked out anew each round, because the resize below may move the buffer. iconv has
      // already advanced the input, so a retry goes on after what was converted.
      char* outPtr = out.data() + written;
      std::size_t outLeft = out.size() - written;
      const std::size_t result = iconv(raw, in, inLeft, &outPtr, &outLeft);
      written = out.size() - outLeft;
      if (result != static_cast<std::size_t>(-1)) return true;
      // Only a full buffer is worth another round; invalid or cut-off input fails the whole text.
      if (errno != E2BIG) return false;
      out.resize(out.size() * 2);
    }
  };
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  if (!convert(&in, &inLeft) || !convert(nullptr, nullptr)) return std::nullopt;
  out.resize(written);
  return DecodeUtf8(out);
}

std::optional<QString> Decode(const std::string& bytes, const std::string& codeset) {
  return IsUtf8Name(codeset) ? DecodeUtf8(bytes) : DecodeWithIconv(bytes, codeset);
}

// A locale's name in 1252 bytes, or the English default when it has none that 1252 can hold.
std::string NameOrDefault(const std::string& bytes, const std::string& codeset,
                          const std::string& fallback) {
  if (bytes.empty()) return fallback;
  const auto name = Decode(bytes, codeset);
  if (!name || name->isEmpty() || !FitsCp1252(*name)) return fallback;
  return ToCp1252(*name);
}

// A set of names (the months, the weekdays) comes from the locale whole or not at all, so a
// caption never mixes two languages.
template <std::size_t N>
void TakeNames(const std::array<std::string, N>& fromLocale, const std::string& codeset,
               std::array<std::string, N>& names) {
  std::array<std::string, N> taken;
  for (std::size_t i = 0; i < N; ++i) {
    // The empty fallback marks a name that failed. Returning here leaves names untouched, so one
    // unusable month keeps all twelve defaults.
    taken[i] = NameOrDefault(fromLocale[i], codeset, std::string());
    if (taken[i].empty()) return;
  }
  names = taken;
}

// One piece of a date format: a date field (day, month or year), another conversion, or text.
struct Piece {
  // The first three values index seen in ApplyDateFormat, so they must stay 0, 1 and 2.
  enum Kind { kDay, kMonth, kYear, kOther, kText } kind;
  std::string pattern;  // the field's pattern letters
  QString text;         // the literal text
};

// Appends the pieces of a strftime format in order: "%d.%m.%Y" gives day "dd", text ".", month
// "mm", text ".", year "yyyy".
void Split(const QString& format, std::vector<Piece>& pieces, int depth = 0) {
  for (qsizetype i = 0; i < format.size(); ++i) {
    // A lone % at the very end counts as text. Neighbouring text characters join into one piece.
    if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
      if (!pieces.empty() && pieces.back().kind == Piece::kText) {
        pieces.back().text += format[i];
      } else {
        pieces.push_back({Piece::kText, {}, QString(format[i])});
      }
      continue;
    }
    // Flags, width and the E or O modifier are stepped over; only "-" has an effect, so "%-d"
    // gives "d" where "%d" gives "dd".
    qsizetype j = i + 1;
    bool unpadded = false;
    while (j < format.size() && QStringLiteral("-_0^#").contains(format[j])) {
      unpadded = unpadded || format[j] == QLatin1Char('-');
      ++j;
    }
    while (j < format.size() && format[j].isDigit()) ++j;
    if (j < format.size() && (format[j] == QLatin1Char('E') || format[j] == QLatin1Char('O'))) ++j;
    // A conversion that ends before its letter is dropped.
    if (j >= format.size()) break;
    const char conversion = format[j].toLatin1();
    i = j;
    switch (conversion) {
      case '%':
        pieces.push_back({Piece::kText, {}, QStringLiteral("%")});
        break;
      case 'd':
        pieces.push_back({Piece::kDay, unpadded ? "d" : "dd", {}});
        break;
      case 'e':
        pieces.push_back({Piece::kDay, "d", {}});
        break;
      case 'm':
        pieces.push_back({Piece::kMonth, unpadded ? "m" : "mm", {}});
        break;
      case 'b':
      case 'h':
        pieces.push_back({Piece::kMonth, "mmm", {}});
        break;
      case 'B':
        pieces.push_back({Piece::kMonth, "mmmm", {}});
        break;
      case 'y':
        pieces.push_back({Piece::kYear, "yy", {}});
        break;
      case 'Y':
        pieces.push_back({Piece::kYear, "yyyy", {}});
        break;
      case 'D':
        // The expansion goes into the same list, as if it stood in the format itself. It holds no
        // further %D or %F, so one level is enough.
        if (depth == 0) Split(QStringLiteral("%m/%d/%y"), pieces, depth + 1);
        break;
      case 'F':
        if (depth == 0) Split(QStringLiteral("%Y-%m-%d"), pieces, depth + 1);
        break;
      default:
        // Kept as a piece, though it has no pattern, so that ApplyDateFormat can tell that more
        // than text stands between two fields.
        pieces.push_back({Piece::kOther, {}, {}});
        break;
    }
  }
}

bool IsField(const Piece& piece) {
  return piece.kind == Piece::kDay || piece.kind == Piece::kMonth || piece.kind == Piece::kYear;
}

// The separator must read back in a date: a blank would be taken for the blanks a date may hold,
// and a digit for part of a number.
std::optional<char> UsableSeparator(const QString& text) {
  // Refuses an empty text as well as a longer one such as ". ".
  if (text.size() != 1) return std::nullopt;
  const QChar c = text[0];
  if (c == QLatin1Char(' ') || c.isDigit() || !FitsCp1252(text)) return std::nullopt;
  return ToCp1252(text)[0];
}

// The pattern is joined with "/" whatever the locale uses; its own separator goes to
// DateSeparator. "%d.%m.%Y" thus gives "dd/mm/yyyy" and '.'.
void ApplyDateFormat(const QString& format, TFormatSettings& settings) {
  std::vector<Piece> pieces;
  Split(format, pieces);
  std::string pattern;
  bool seen[3] = {false, false, false};
  int fields = 0;
  QString between;
  bool betweenIsText = true;
  for (const Piece& piece : pieces) {
    if (IsField(piece)) {
      // The first form of a field wins: in "%d %b %m" the month stays "mmm".
      if (seen[piece.kind]) continue;
      seen[piece.kind] = true;
      if (!pattern.empty()) pattern += '/';
      pattern += piece.pattern;
      ++fields;
    } else if (fields == 1) {
      if (piece.kind == Piece::kText) {
        between += piece.text;
      } else {
        // Another conversion between the first two fields, as in "%d%H%m", rules out a separator
        // from the locale.
        betweenIsText = false;
      }
    }
  }
  if (!pattern.empty()) settings.ShortDateFormat = pattern;
  // With a single field, as in "%d.", the text after it separates nothing and is ignored.
  if (fields >= 2 && betweenIsText) {
    if (auto separator = UsableSeparator(between)) settings.DateSeparator = *separator;
  }
}

struct LocaleFreer {
  void operator()(locale_t locale) const { freelocale(locale); }
};

std::string LangInfoText(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  // Copied at once, since a later nl_langinfo_l call may overwrite the text.
  return text ? std::string(text) : std::string();
}

}  // namespace

TFormatSettings FormatSettingsFromLangInfo(const TLangInfo& info) {
  TFormatSettings settings;
  // Starts from the English defaults and overwrites what the locale supplies. Each list is judged
  // alone, so long month names may be the locale's while the short ones stay English.
  if (auto format = Decode(info.DateFormat, info.Codeset)) ApplyDateFormat(*format, settings);
  TakeNames(info.MonthNames, info.Codeset, settings.LongMonthNames);
  TakeNames(info.ShortMonthNames, info.Codeset, settings.ShortMonthNames);
  TakeNames(info.ShortDayNames, info.Codeset, settings.ShortDayNames);
  return settings;
}

TFormatSettings ReadLocaleFormatSettings() {
  const char* chosen = std::setlocale(LC_TIME, "");
  // setlocale gives null when the environment names a locale that is not installed; the one in
  // force is then asked for.
  if (!chosen) chosen = std::setlocale(LC_TIME, nullptr);
  const std::string name = chosen ? chosen : "C";
  // The names are in the codeset of the LC_TIME locale, which need not be that of LC_CTYPE, so
  // both are read from one locale object of that name.
  locale_t raw = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, name.c_str(), locale_t{});
  if (!raw) raw = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, "C", locale_t{});
  if (!raw) return TFormatSettings{};
  // Frees the locale on return; by then info holds copies of its texts.
  std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFreer> locale(raw);

  TLangInfo info;
  info.Codeset = LangInfoText(CODESET, raw);
  info.DateFormat = LangInfoText(D_FMT, raw);
  constexpr nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                   MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  // The items are listed one by one, so nothing relies on their values being consecutive.
  for (std::size_t i = 0; i < 12; ++i) info.MonthNames[i] = LangInfoText(kMonths[i], raw);
  constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                        ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  for (std::size_t i = 0; i < 12; ++i) info.ShortMonthNames[i] = LangInfoText(kShortMonths[i], raw);
  constexpr nl_item kDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  for (std::size_t i = 0; i < 7; ++i) info.ShortDayNames[i] = LangInfoText(kDays[i], raw);
  return FormatSettingsFromLangInfo(info);
}

void GetFormatSettings() {
  // Replaces the settings whole, including values assigned directly before.
  FormatSettings = ReadLocaleFormatSettings();
}
