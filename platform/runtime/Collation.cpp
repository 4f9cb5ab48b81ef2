// SPDX-License-Identifier: MIT
#include "platform/runtime/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/LineOrder.h"
#include "platform/runtime/OneUserAtATime.h"

namespace {

struct CollationState {
  std::string localeName;  // empty: the user's
  std::optional<QCollator> collator;
  QuickOrder quick;
  // The collator of the settings, its making and the texts CompareRestBytes converts serve one
  // thread at a time (CollationAhead makes it on a thread of its own meanwhile).
  OneUserAtATime users;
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

int Sign(int c) {
  return (c > 0) - (c < 0);
}

// Languages whose collation leaves printable ASCII in the root order of Unicode collation: each
// character one weight of its own (a letter's capital the same), no character joined with the
// next, no accent weight to weigh later. A line of such characters then collates as the
// sequence of its ranks, shorter first. In the C locale Qt compares case-folded characters,
// which is such an order as well.
bool RanksAsciiOneByOne(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::C:
    case QLocale::English:
    case QLocale::Spanish:
    case QLocale::French:
    case QLocale::German:
    case QLocale::Italian:
    case QLocale::Portuguese:
      return true;
    default:
      return false;
  }
}

int Collate(const QCollator& collator, std::u16string_view a, std::u16string_view b) {
  return Sign(collator.compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                               QStringView(b.data(), static_cast<qsizetype>(b.size()))));
}

QuickOrder MakeQuickOrder(const QCollator& collator) {
  QuickOrder quick;
  if (!RanksAsciiOneByOne(collator.locale())) return quick;
  std::vector<std::u16string> texts;
  for (char16_t c = 0x20; c < 0x7F; ++c) texts.emplace_back(1, c);
  auto collated = [&](const std::u16string& a, const std::u16string& b) {
    return Collate(collator, a, b) < 0;
  };
  std::sort(texts.begin(), texts.end(), collated);
  std::uint8_t rank = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i == 0 || Collate(collator, texts[i - 1], texts[i]) != 0) ++rank;
    quick.rank[texts[i][0]] = rank;
  }
  // The ranks must give the collator's own order of every text of one and two characters. Both
  // orders being total, agreeing on neighbours of the sequence in the ranks' order is agreeing on
  // all: the collator is asked once per neighbour instead of for a whole sort.
  std::vector<std::string> pairs;
  pairs.reserve(95 * 96);
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    pairs.emplace_back(1, static_cast<char>(c));
    for (char16_t d = 0x20; d < 0x7F; ++d)
      pairs.push_back({static_cast<char>(c), static_cast<char>(d)});
  }
  std::sort(pairs.begin(), pairs.end(),
            [&](const std::string& a, const std::string& b) { return quick.Compare(a, b) < 0; });
  auto text = [](const std::string& bytes) {
    return std::u16string(bytes.begin(), bytes.end());  // printable ASCII: one unit each
  };
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    if (Collate(collator, text(pairs[i - 1]), text(pairs[i])) !=
        quick.Compare(pairs[i - 1], pairs[i])) {
      return {};
    }
  }
  quick.on = true;
  return quick;
}

QCollator& DayCollator() {
  auto& state = State();
  const OneUserAtATime::Use use(state.users, "the collator of the settings");
  if (!state.collator) {
    const QLocale locale = state.localeName.empty()
                               ? QLocale::system().collation()
                               : QLocale(QString::fromStdString(state.localeName));
    state.collator.emplace(locale);
    state.collator->setCaseSensitivity(Qt::CaseInsensitive);
    state.quick = MakeQuickOrder(*state.collator);
  }
  return *state.collator;
}

}  // namespace

void SetCollationLocale(const std::string& localeName) {
  auto& state = State();
  const OneUserAtATime::Use use(state.users, "the collator of the settings");
  state.localeName = localeName;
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
  const OneUserAtATime::Use use(State().users, "the collator of the settings");
  return Collate(DayCollator(), a, b);
}

struct CollationAhead::Work {
  std::thread thread;
};

CollationAhead::CollationAhead() : work_(std::make_unique<Work>()) {
  try {
    work_->thread = std::thread([] { DayCollator(); });
  } catch (const std::system_error&) {
    // No thread to be had: the collator is made when it is first needed.
  }
}

CollationAhead::~CollationAhead() {
  if (work_->thread.joinable()) work_->thread.join();
}

struct RestCollator::Own {
  explicit Own(const QLocale& locale) : collator(locale) {}
  QCollator collator;
  OneUserAtATime users;
};

RestCollator::RestCollator() {
  // A collator of its own: copies of one QCollator share the same underlying collator.
  own_ = std::make_unique<Own>(DayCollator().locale());
  own_->collator.setCaseSensitivity(Qt::CaseInsensitive);
}

RestCollator::~RestCollator() = default;
RestCollator::RestCollator(RestCollator&&) noexcept = default;

int RestCollator::Compare(std::u16string_view a, std::u16string_view b) const {
  const OneUserAtATime::Use use(own_->users, "a part's collator");
  return Collate(own_->collator, a, b);
}

int CompareRestBytes(std::string_view a, std::string_view b) {
  const OneUserAtATime::Use use(State().users, "the collator of the settings");
  if (const QuickOrder& quick = CurrentQuickOrder(); quick.Applies(a) && quick.Applies(b)) {
    return quick.Compare(a, b);
  }
  static std::u16string textA, textB;
  ToCollationText(a, textA);
  ToCollationText(b, textB);
  return CompareRests(textA, textB);
}

namespace {

// The verdict of the keys alone; nullopt when both lines hold the same whole key, and their rests
// decide.
std::optional<int> ByKey(std::string_view a, std::string_view b, std::size_t keyBytes) {
  const std::size_t keyA = std::min(a.size(), keyBytes);
  const std::size_t keyB = std::min(b.size(), keyBytes);
  if (const int c = ByteOrder(a.substr(0, keyA), b.substr(0, keyB)); c != 0) return c;
  // Same key text. Shorter than a whole key, both lines are that text alone.
  if (keyA < keyBytes) return 0;
  return std::nullopt;
}

}  // namespace

int LineOrder::Compare(std::string_view a, std::string_view b) const {
  if (const std::optional<int> c = ByKey(a, b, keyBytes)) return *c;
  const int c = CompareRestBytes(a.substr(keyBytes), b.substr(keyBytes));
  return c != 0 ? c : ByteOrder(a, b);
}

std::optional<int> LineOrder::CompareWithoutCollator(std::string_view a, std::string_view b,
                                                     const QuickOrder& quick) const {
  if (const std::optional<int> c = ByKey(a, b, keyBytes)) return c;
  const std::string_view restA = a.substr(keyBytes), restB = b.substr(keyBytes);
  if (!quick.Applies(restA) || !quick.Applies(restB)) return std::nullopt;
  const int c = quick.Compare(restA, restB);
  return c != 0 ? c : ByteOrder(a, b);
}

const QuickOrder& CurrentQuickOrder() {
  DayCollator();
  return State().quick;
}
