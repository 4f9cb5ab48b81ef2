/*
 * Orders two lines in stages: raw bytes decide between different days, a QCollator decides between
 * the rests, and bytes again break its ties. The collator is made at the first comparison from the
 * locale name in one shared state, then reused until SetCollationLocale drops it. That state and
 * the buffers of CompareSortedLines have no lock, so comparisons must not overlap between threads.
 */
#include "platform/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/CodePage1252.h"

namespace {

constexpr std::size_t kDayBytes = 10;

struct CollationState {
  std::string localeName;  // empty: the user's
  std::optional<QCollator> collator;
};

CollationState& State() {
  static CollationState state;
  return state;
}

// The UTF-16 unit of each 1252 byte, taken once from the program's own conversion.
const std::array<char16_t, 256>& Units() {
  static const std::array<char16_t, 256> units = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      // One byte gives one UTF-16 unit, which is why ToCollationText can size its result by the
      // byte count.
      table[static_cast<std::size_t>(b)] = FromCp1252(std::string_view(&byte, 1)).at(0).unicode();
    }
    return table;
  }();
  return units;
}

int ByteOrder(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char>::compare orders bytes as unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QCollator& DayCollator() {
  auto& state = State();
  if (!state.collator) {
    const QLocale locale = state.localeName.empty()
                               ? QLocale::system().collation()
                               : QLocale(QString::fromStdString(state.localeName));
    state.collator.emplace(locale);
    state.collator->setCaseSensitivity(Qt::CaseInsensitive);
  }
  return *state.collator;
}

}  // namespace

void SetCollationLocale(const std::string& localeName) {
  auto& state = State();
  state.localeName = localeName;
  // Without this reset DayCollator would go on using the collator of the previous locale.
  state.collator.reset();
}

void ToCollationText(std::string_view bytes, std::u16string& text) {
  const auto& units = Units();
  text.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[i] = units[static_cast<unsigned char>(bytes[i])];
  }
}

int CompareRests(std::u16string_view a, std::u16string_view b) {
  const int c = DayCollator().compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                      QStringView(b.data(), static_cast<qsizetype>(b.size())));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareSortedLines(std::string_view a, std::string_view b) {
  const std::size_t dayA = std::min(a.size(), kDayBytes);
  const std::size_t dayB = std::min(b.size(), kDayBytes);
  if (const int c = ByteOrder(a.substr(0, dayA), b.substr(0, dayB)); c != 0) return c;
  // Same day text. Shorter than ten bytes, both lines are that text alone.
  if (dayA < kDayBytes) return 0;
  // Static, so that a sort's many calls reuse the buffers' capacity instead of allocating each
  // time.
  static std::u16string restA, restB;
  ToCollationText(a.substr(kDayBytes), restA);
  ToCollationText(b.substr(kDayBytes), restB);
  if (const int c = CompareRests(restA, restB); c != 0) return c;
  // Makes 0 mean identical lines: for "01/02/2024 Ana" and "01/02/2024 ana" the days match and the
  // collator, ignoring case, gives 0, but byte 65 is below 97, so the result is -1.
  return ByteOrder(a, b);
}
