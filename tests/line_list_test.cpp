// SPDX-License-Identifier: MIT
// The line lists: sorted places, bulk loads, deletion and what observers are told.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/LineOrder.h"
#include "platform/runtime/TStrings.h"

namespace {

// Lines keyed by a day text of ten bytes, as the appointments are.
constexpr LineOrder kDayOrder{10};

class SpanishOrder : public testing::Test {
 protected:
  void SetUp() override { SetCollationLocale("es_ES"); }
  void TearDown() override { SetCollationLocale(""); }
};

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

struct OrderCase {
  const char* first;
  const char* second;
};

// Each pair in order; \xE9 is 1252 for e acute.
const OrderCase kOrderCases[] = {
    {"2024-03-05;comprar pan", "2024-03-05;Dentista"},
    {"2024-03-05;Dentista",
     "2024-03-05;M\xE9"
     "dico"},
    {"2024-03-04;zapatero", "2024-03-05;abogado"},
    {"2024-12-31;z", "2025-01-01;a"},
    // Case and accents do not lead the order of one day's lines...
    {"2024-03-05;abc", "2024-03-05;ABD"},
    {"2024-03-05;\xE9l", "2024-03-05;em"},
    {"2024-03-05;mi\xE9rcoles", "2024-03-05;miga"},
    // ...but decide between lines the collator holds equal, byte for byte.
    {"2024-03-05;Ana", "2024-03-05;ana"},
    {"2024-03-05;ana", "2024-03-05;ana "},
    // The day text is compared as bytes, never collated.
    {"2024-03-0B;a", "2024-03-0a;a"},
    // Short lines: a day text that begins a longer one comes first.
    {"2024-03", "2024-03-05"},
    {"2024-03-5", "2024-03-5;x"},
    {"2024-03-05;x", "2024-03-5"},
    {"", "2024-03-05"},
    {"2024-03-05", "2024-03-05;"},
};

TEST_F(SpanishOrder, OrdersDaysByBytesAndOneDayAsTheReaderExpects) {
  for (const auto& c : kOrderCases) {
    EXPECT_LT(kDayOrder.Compare(c.first, c.second), 0) << c.first << " | " << c.second;
    EXPECT_GT(kDayOrder.Compare(c.second, c.first), 0) << c.first << " | " << c.second;
  }
  EXPECT_EQ(kDayOrder.Compare("2024-03-05;Ana", "2024-03-05;Ana"), 0);
  EXPECT_EQ(kDayOrder.Compare("2024-03", "2024-03"), 0);
}

TEST_F(SpanishOrder, SortedAddPutsEachLineInPlaceAfterItsEquals) {
  TStrings list(kDayOrder);
  EXPECT_EQ(list.Add("2024-03-05;M\xE9"
                     "dico"),
            0);
  EXPECT_EQ(list.Add("2024-03-04;ayer"), 0);
  EXPECT_EQ(list.Add("2024-03-05;comprar pan"), 1);
  EXPECT_EQ(list.Add("2024-03-05;Dentista"), 2);
  EXPECT_EQ(list.Add("2024-03-05;comprar pan"), 2);  // after its equal
  EXPECT_EQ(list.Add("2024-03-06;ma\xF1"
                     "ana"),
            5);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"2024-03-04;ayer", "2024-03-05;comprar pan",
                                                   "2024-03-05;comprar pan", "2024-03-05;Dentista",
                                                   "2024-03-05;M\xE9"
                                                   "dico",
                                                   "2024-03-06;ma\xF1"
                                                   "ana"}));
}

// Lines of a few days with descriptions that differ in case, accents, length and not at all.
std::vector<std::string> MixedLines(unsigned seed, int count) {
  const char* days[] = {"2024-03-05", "2024-03-04", "2023-12-31", "2024-03-5", "2024-03"};
  const char* words[] = {"ana",
                         "Ana",
                         "\xC1"
                         "ngel",
                         "angel",
                         "Dentista",
                         "dentista",
                         "M\xE9\x64ico",  // "Médico" in code page 1252
                         "medico",
                         "comprar pan",
                         "ZORRO",
                         "zorro ",
                         "1 cita",
                         "_raya",
                         ";mas",
                         "\x80uro",
                         "",
                         "a",
                         "ma\xF1"
                         "ana",
                         "manana",
                         "\xE9l",
                         "el"};
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line = days[random() % std::size(days)];
    if (line.size() == 10 && random() % 8 != 0) {
      line += ";";
      line += words[random() % std::size(words)];
      if (random() % 3 == 0) line += words[random() % std::size(words)];
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(SpanishOrder, BulkLoadInAnyOrderGivesTheOrderOfOneByOneAdds) {
  const std::vector<std::string> input = MixedLines(7, 3000);
  TStrings oneByOne(kDayOrder);
  for (const auto& line : input) oneByOne.Add(line);
  const std::vector<std::string> expected = Lines(oneByOne);
  ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return kDayOrder.Compare(a, b) < 0;
  }));

  TStrings shuffled(kDayOrder);
  shuffled.BeginUpdate();
  for (const auto& line : input) EXPECT_EQ(shuffled.Add(line), -1);
  shuffled.EndUpdate();
  EXPECT_EQ(Lines(shuffled), expected);

  // Already in order: the load that skips the sort must keep it.
  TStrings inOrder(kDayOrder);
  inOrder.BeginUpdate();
  for (const auto& line : expected) inOrder.Add(line);
  inOrder.EndUpdate();
  EXPECT_EQ(Lines(inOrder), expected);

  // An unsorted list keeps the order of filling until it is made sorted.
  TStrings unsorted;
  for (const auto& line : input) unsorted.Add(line);
  EXPECT_EQ(Lines(unsorted), input);
  unsorted.SetOrder(kDayOrder);
  EXPECT_EQ(Lines(unsorted), expected);
}

// Megabytes of lines are sorted in parts on several threads, merged, and their days ordered in
// runs of whole days: the seams between the parts must not show.
TEST_F(SpanishOrder, BulkLoadOfManyMegabytesGivesTheOrderOfTheComparison) {
  std::mt19937 random(11);
  const char* words[] = {"Dentista",     "dentista",
                         "M\xE9\x64ico",  // "Médico" in code page 1252
                         "medico",       "comprar",  "\xC1ngel", "angel", "zorro"};
  const std::string padding(110, 'x');
  std::vector<std::string> input;
  for (int i = 0; i < 120000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "2024-%02u-%02u;", static_cast<unsigned>(1 + random() % 12),
                  static_cast<unsigned>(1 + random() % 28));
    input.push_back(key + std::string(words[random() % 8]) + " " + std::to_string(random() % 1000) +
                    padding);
  }
  input.push_back("2024-3 -05;fuera de sitio");
  input.push_back("2024-03");
  std::vector<std::string> expected = input;
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return kDayOrder.Compare(a, b) < 0; });

  TStrings bulk(kDayOrder);
  bulk.BeginUpdate();
  for (const auto& line : input) bulk.Add(line);
  bulk.EndUpdate();
  EXPECT_TRUE(Lines(bulk) == expected);
  // The store holds the lines in their new order: a deletion and an addition still find them.
  bulk.Delete(0);
  bulk.Add(expected[0]);
  EXPECT_TRUE(Lines(bulk) == expected);
}

// A load of megabytes already in order but for one pair is proven out of order in parts: the pair
// set apart by its keys, by the quick order of plain rests, or by the collator alone (accented
// rests), at the start, in the middle and at the end, is sorted.
TEST_F(SpanishOrder, LoadInOrderButForOnePairIsSorted) {
  std::mt19937 random(5);
  const char* words[] = {"\xC1ngel", "angel", "M\xE9\x64ico", "medico", "cita", "Cita"};
  const std::string padding(60, 'x');
  std::vector<std::string> expected;
  for (int i = 0; i < 40000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "2025-%02d-%02d;", 1 + i / 1400 % 12, 1 + i / 50 % 28);
    expected.push_back(key + std::string(words[random() % 6]) + padding);
  }
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return kDayOrder.Compare(a, b) < 0; });
  enum class Decided { byKey, quickly, byCollator };
  // The first pair at or after a line that is strictly in order and decided so.
  auto pairFrom = [&](std::size_t from, Decided how) {
    for (std::size_t i = std::max<std::size_t>(from, 1); i < expected.size(); ++i) {
      const std::string_view a = expected[i - 1], b = expected[i];
      if (kDayOrder.Compare(a, b) >= 0) continue;
      const bool sameKey = a.substr(0, 10) == b.substr(0, 10);
      const bool plain = std::all_of(a.begin(), a.end(), [](char c) { return c > 0; }) &&
                         std::all_of(b.begin(), b.end(), [](char c) { return c > 0; });
      const Decided decided = !sameKey ? Decided::byKey
                              : plain  ? Decided::quickly
                                       : Decided::byCollator;
      if (decided == how) return i;
    }
    ADD_FAILURE() << "no such pair";
    return std::size_t{1};
  };
  for (const Decided how : {Decided::byKey, Decided::quickly, Decided::byCollator}) {
    for (const std::size_t from : {std::size_t{1}, expected.size() / 2, expected.size() - 200}) {
      const std::size_t i = pairFrom(from, how);
      SCOPED_TRACE(testing::Message() << "pair " << i << ", kind " << static_cast<int>(how));
      std::vector<std::string> input = expected;
      std::swap(input[i - 1], input[i]);
      TStrings list(kDayOrder);
      list.BeginUpdate();
      for (const auto& line : input) list.Add(line);
      list.EndUpdate();
      EXPECT_TRUE(Lines(list) == expected);
    }
  }
}

// Deletions near the front and the back, additions in order and at given places, lines spliced
// in and out, one after the other: the lines are always those of a plain vector changed the same
// way.
TEST(LineList, ChangesAnywhereKeepTheLinesOfAPlainVector) {
  std::mt19937 random(5);
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "in the order of additions");
    TStrings list = sorted ? TStrings(kDayOrder) : TStrings();
    std::vector<std::string> model;
    for (int step = 0; step < 4000; ++step) {
      const unsigned what = random() % 10;
      if (!sorted && step % 500 == 499 && model.size() > 2) {
        // Two lines out and one in, at once, as a merge's result is taken in.
        const std::vector<int> drop = {0, static_cast<int>(model.size()) - 1};
        const std::vector<std::pair<int, std::string>> put = {
            {1, "spliced " + std::to_string(step)}};
        list.Splice(drop, put);
        model.erase(model.end() - 1);
        model.erase(model.begin());
        model.insert(model.begin() + 1, put[0].second);
      } else if (what < 4 && !model.empty()) {
        const std::size_t i =
            what < 2 ? random() % std::min<std::size_t>(model.size(), 3) : random() % model.size();
        list.Delete(static_cast<int>(i));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        const std::string line =
            "2024-03-" + std::to_string(10 + random() % 20) + ";l" + std::to_string(step);
        if (sorted) {
          const int at = list.Add(line);
          model.insert(model.begin() + at, line);
        } else {
          const std::size_t at = random() % (model.size() + 1);
          list.Insert(static_cast<int>(at), line);
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), line);
        }
      }
      ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(Lines(list), model);
    if (sorted) {
      EXPECT_TRUE(std::is_sorted(model.begin(), model.end(), [](const auto& a, const auto& b) {
        return kDayOrder.Compare(a, b) < 0;
      }));
    }
  }
}

// The model's answer to a splice: the lines at the drop indices out, then each put line in at
// its index of the result.
std::vector<std::string> SplicedModel(const std::vector<std::string>& model,
                                      const std::vector<int>& drop,
                                      const std::vector<std::pair<int, std::string>>& put) {
  // In one pass, not a vector erase and insert per line: 30 splices of 50,000 lines would take
  // most of a minute in an unoptimised build.
  std::vector<std::string> kept;
  std::size_t d = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (d < drop.size() && static_cast<std::size_t>(drop[d]) == i) {
      ++d;
    } else {
      kept.push_back(model[i]);
    }
  }
  std::vector<std::string> spliced;
  std::size_t k = 0;
  for (const auto& [at, line] : put) {
    while (spliced.size() < static_cast<std::size_t>(at)) spliced.push_back(kept[k++]);
    spliced.push_back(line);
  }
  spliced.insert(spliced.end(), kept.begin() + static_cast<std::ptrdiff_t>(k), kept.end());
  return spliced;
}

struct SpliceCase {
  const char* name;
  int lines;
  std::vector<int> drop;
  std::vector<int> putAt;
};

// Lines out and in at the front, the back, side by side, all of them, more in than out and more
// out than in; each from a list with room in front of its lines (after deletions near the front)
// and from one without; then many random splices of a large list.
TEST(LineList, SpliceGivesTheLinesOfAPlainVector) {
  const SpliceCase cases[] = {
      {"nothing", 5, {}, {}},
      {"first out", 5, {0}, {}},
      {"last out", 5, {4}, {}},
      {"all out", 4, {0, 1, 2, 3}, {}},
      {"all out, two in", 3, {0, 1, 2}, {0, 1}},
      {"into an empty list", 0, {}, {0, 1, 2}},
      {"in at the front", 4, {}, {0}},
      {"in at the end", 4, {}, {4}},
      {"in side by side", 4, {}, {1, 2, 3}},
      {"out side by side, in between", 8, {2, 3, 4}, {1, 3}},
      {"more out than in", 10, {0, 3, 5, 9}, {2}},
      {"more in than out", 6, {1}, {0, 2, 4, 6, 7}},
      {"out and in at the same index", 6, {2}, {2}},
  };
  for (const SpliceCase& c : cases) {
    for (const int roomInFront : {0, 3}) {
      SCOPED_TRACE(std::string(c.name) + (roomInFront ? ", room in front" : ""));
      TStrings list;
      std::vector<std::string> model;
      for (int i = 0; i < c.lines + roomInFront; ++i) {
        list.Insert(i, "line " + std::to_string(i));
        model.push_back("line " + std::to_string(i));
      }
      for (int i = 0; i < roomInFront; ++i) {
        list.Delete(0);
        model.erase(model.begin());
      }
      std::vector<std::pair<int, std::string>> put;
      for (const int at : c.putAt) put.emplace_back(at, "new at " + std::to_string(at));
      list.Splice(c.drop, put);
      model = SplicedModel(model, c.drop, put);
      EXPECT_EQ(Lines(list), model);
      EXPECT_EQ(list.ByteCount(), std::accumulate(model.begin(), model.end(), std::size_t{0},
                                                  [](std::size_t n, const std::string& line) {
                                                    return n + line.size();
                                                  }));
      // The list goes on working as a list.
      list.Insert(list.Count(), "after");
      model.push_back("after");
      list.Delete(0);
      model.erase(model.begin());
      EXPECT_EQ(Lines(list), model);
    }
  }

  std::mt19937 random(11);
  TStrings list;
  std::vector<std::string> model;
  for (int i = 0; i < 50000; ++i) {
    model.push_back("line " + std::to_string(i) + std::string(random() % 40, 'x'));
    list.Insert(i, model.back());
  }
  for (int round = 0; round < 30; ++round) {
    std::vector<int> drop;
    for (int i = 0; i < static_cast<int>(model.size()); ++i)
      if (random() % 100 == 0) drop.push_back(i);
    const std::size_t result = model.size() - drop.size() + random() % 600;
    std::vector<std::pair<int, std::string>> put;
    for (std::size_t at = 0; put.size() + model.size() - drop.size() < result; ++at) {
      if (random() % (result - at) < result - put.size() - (model.size() - drop.size()))
        put.emplace_back(static_cast<int>(at), "round " + std::to_string(round));
    }
    list.Splice(drop, put);
    model = SplicedModel(model, drop, put);
    ASSERT_EQ(Lines(list), model) << "round " << round;
  }
}

// A splice that names a line that is not there, or places out of order, is refused before
// anything changes.
TEST(LineList, RefusedSpliceLeavesTheListAsItWas) {
  const struct {
    const char* name;
    std::vector<int> drop;
    std::vector<int> putAt;
  } refused[] = {
      {"drop past the end", {1, 4}, {}},
      {"drop below zero", {-1}, {}},
      {"drops out of order", {2, 1}, {}},
      {"the same drop twice", {1, 1}, {}},
      {"put past the result", {}, {5}},
      {"put past a result that a drop made shorter", {0, 1}, {3}},
      {"puts out of order", {}, {2, 1}},
      {"the same put twice", {}, {1, 1}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    TStrings list;
    for (int i = 0; i < 4; ++i) list.Insert(i, "line " + std::to_string(i));
    const std::vector<std::string> before = Lines(list);
    std::vector<std::pair<int, std::string>> put;
    for (const int at : c.putAt) put.emplace_back(at, "new");
    EXPECT_THROW(list.Splice(c.drop, put), Exception);
    EXPECT_EQ(Lines(list), before);
    EXPECT_EQ(list.ByteCount(), 24u);
  }
}

// A list filled in parts side by side holds line i at index i, whatever part made it; an error
// of any part reaches the caller and leaves the list empty.
TEST(LineList, FillingInPartsPutsEveryLineAtItsIndex) {
  const std::string padding(50, '.');
  auto lineOf = [&](std::size_t i) { return std::to_string(i * 7919 % 1000003) + padding; };
  for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{200000}}) {
    SCOPED_TRACE(count);
    TStrings list;
    list.Add("before");
    list.Fill(count, count * 60, [&](std::size_t i, std::string& out) { out += lineOf(i); });
    ASSERT_EQ(list.Count(), static_cast<int>(count));
    bool same = true;
    for (std::size_t i = 0; i < count; ++i)
      same = same && list.Get(static_cast<int>(i)) == lineOf(i);
    EXPECT_TRUE(same);
    if (count > 0) {
      list.Insert(0, "first");
      list.Delete(static_cast<int>(count));
      EXPECT_EQ(list[0], "first");
      EXPECT_EQ(list[static_cast<int>(count) - 1], lineOf(count - 2));
    }
  }
  TStrings list;
  list.Add("before");
  EXPECT_THROW(list.Fill(200000, 200000 * 60,
                         [&](std::size_t i, std::string& out) {
                           if (i == 150000) throw Exception("no");
                           out += lineOf(i);
                         }),
               Exception);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(SpanishOrder, DeleteAndClearKeepTheRestWhole) {
  TStrings list(kDayOrder);
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    const std::string line = "2024-03-05;cita " + std::to_string(1000 + i);
    list.Add(line);
    expected.push_back(line);
  }
  // Enough deletions from the front and the middle to make the store drop its garbage.
  for (int i = 0; i < 150; ++i) {
    const int at = (i * 7) % list.Count();
    list.Delete(at);
    expected.erase(expected.begin() + at);
    ASSERT_EQ(Lines(list), expected) << "after deletion " << i;
  }
  std::size_t bytes = 0;
  for (const auto& line : expected) bytes += line.size();
  EXPECT_EQ(list.ByteCount(), bytes);
  list.Add(list.Get(0));  // a line of the list itself
  expected.insert(expected.begin() + 1, expected[0]);
  EXPECT_EQ(Lines(list), expected);

  EXPECT_THROW(list.Delete(list.Count()), Exception);
  EXPECT_THROW(list.Get(-1), Exception);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add("2024-03-05;otra"), 0);
  EXPECT_EQ(list[0], "2024-03-05;otra");
}

class Recorder : public TStringsObserver {
 public:
  void LinesReset() override { events.push_back("reset"); }
  void LineInserted(int index) override { events.push_back("insert " + std::to_string(index)); }
  void LineRemoved(int index) override { events.push_back("remove " + std::to_string(index)); }
  std::vector<std::string> events;
};

TEST_F(SpanishOrder, ObserverHearsEachChangeAndOneResetPerUpdate) {
  TStrings list(kDayOrder);
  Recorder recorder;
  list.SetObserver(&recorder);
  list.Add("2024-03-05;b");
  list.Add("2024-03-05;a");
  list.Delete(1);
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("2024-03-01;x");
  list.Add("2024-03-09;y");
  list.Delete(0);
  list.EndUpdate();
  list.Clear();
  list.EndUpdate();
  list.Clear();
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"insert 0", "insert 0", "remove 1", "reset", "reset"}));
  list.SetObserver(nullptr);
}

// One day's lines as Qt's collator of the locale orders what follows the day, case aside; equal
// texts by their bytes.
std::vector<std::string> InCollatorOrder(std::vector<std::string> lines, const char* locale) {
  QCollator collator{QLocale(QString::fromLatin1(locale))};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    const int c =
        collator.compare(QString::fromLatin1(a.substr(10)), QString::fromLatin1(b.substr(10)));
    return c != 0 ? c < 0 : a < b;
  });
  return lines;
}

// Against Qt's collator itself, in locales whose alphabets join letters ("aa" in Danish, "ch" in
// Czech) and in ones that do not, on texts made of letters such joins are made of.
TEST(CollatedOrder, OneDaysLinesFollowTheCollatorOfTheLocale) {
  const char* alphabet = "aAchHlLyYzZ -_;.09";
  for (const char* locale : {"es_ES", "en_US", "C", "da_DK", "cs_CZ", "tr_TR"}) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    std::mt19937 random(11);
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
      std::string line = "2024-03-05;";
      for (int n = static_cast<int>(random() % 7); n > 0; --n) line += alphabet[random() % 18];
      lines.push_back(line);
    }
    const std::vector<std::string> expected = InCollatorOrder(lines, locale);
    TStrings bulk(kDayOrder), oneByOne(kDayOrder);
    bulk.BeginUpdate();
    for (const auto& line : lines) {
      bulk.Add(line);
      oneByOne.Add(line);
    }
    bulk.EndUpdate();
    EXPECT_EQ(Lines(bulk), expected);
    EXPECT_EQ(Lines(oneByOne), expected);
  }
  SetCollationLocale("");
}

// Lines of every printable ASCII character, in the languages whose order the sort may take
// without the collator, against the collator itself.
TEST(CollatedOrder, PrintableLinesFollowTheCollatorWhereItIsNotAsked) {
  for (const char* locale : {"C", "en_US", "es_ES", "fr_FR", "de_DE", "it_IT", "pt_BR"}) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    std::mt19937 random(5);
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
      std::string line = "2024-03-05;";
      for (int n = static_cast<int>(random() % 5); n > 0; --n)
        line += static_cast<char>(0x20 + random() % 95);
      lines.push_back(line);
    }
    const std::vector<std::string> expected = InCollatorOrder(lines, locale);
    TStrings bulk(kDayOrder);
    bulk.BeginUpdate();
    for (const auto& line : lines) bulk.Add(line);
    bulk.EndUpdate();
    EXPECT_EQ(Lines(bulk), expected);
  }
  SetCollationLocale("");
}

}  // namespace

namespace {

// Line i of a shown list made from a source line: a first part of its own, then at most
// kTailMax bytes of the source line from byte kTailFrom on.
constexpr std::size_t kTailFrom = 11, kTailMax = 255;

std::string FirstPartOf(std::string_view line) {
  // A few first parts are longer than a count byte holds.
  if (line.find("long first part") != std::string_view::npos) return std::string(300, '<');
  return "[" + std::string(line.substr(0, 10)) + "] ";
}

std::string ShownLineOf(std::string_view line) {
  return FirstPartOf(line) + std::string(line.substr(std::min(kTailFrom, line.size()), kTailMax));
}

void FillShown(TStrings& shown, const TStrings& source, bool sharing) {
  auto first = [&source](std::size_t i, std::string& out) {
    out += FirstPartOf(source.Get(static_cast<int>(i)));
  };
  if (sharing) {
    shown.FillSharing(source, kTailFrom, kTailMax, first);
  } else {
    shown.Fill(static_cast<std::size_t>(source.Count()), source.ByteCount(),
               [&source](std::size_t i, std::string& out) {
                 out += ShownLineOf(source.Get(static_cast<int>(i)));
               });
  }
}

std::vector<std::string> SourceLines(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = "2024-0" + std::to_string(1 + random() % 9) + "-1" +
                       std::to_string(random() % 10) + ";cita " + std::to_string(random());
    switch (random() % 16) {
      case 0:
        line.resize(5 + random() % 7);
        break;  // shorter than the first part it skips
      case 1:
        line += std::string(400, 'x');
        break;  // longer than what is shown
      case 2:
        line += " long first part";
        break;
      default:
        break;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// A shown list that shares its source's bytes against one filled with copies, line for line,
// through changes of either list: additions that grow the source's store, deletions that leave
// or compact garbage, a splice, a sort of the source, its clear and its end.
TEST(SharedTails, ALineForLineListGivesTheLinesOfCopies) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{40}, std::size_t{300000}}) {
    SCOPED_TRACE(count);
    auto source = std::make_unique<TStrings>();
    const std::vector<std::string> lines = SourceLines(count, 3);
    for (const std::string& line : lines) source->Add(line);
    TStrings sharing, copies;
    FillShown(sharing, *source, true);
    FillShown(copies, *source, false);
    auto same = [&](const char* step) {
      SCOPED_TRACE(step);
      ASSERT_EQ(sharing.Count(), copies.Count());
      EXPECT_EQ(sharing.ByteCount(), copies.ByteCount());
      EXPECT_TRUE(Lines(sharing) == Lines(copies));
    };
    same("filled");
    for (int i = 0; i < 1000; ++i) source->Add("2025-01-01;grows the store " + std::to_string(i));
    same("source grown");
    for (TStrings* list : {&sharing, &copies}) {
      list->Insert(0, "an own line");
      list->Insert(list->Count(), "another own line");
    }
    same("own lines inserted");
    if (count > 2) {
      source->Delete(source->Count() - 1);  // its newest bytes, which a sharer may read
      const std::vector<int> drop = {1, static_cast<int>(count) / 2};
      const std::vector<std::pair<int, std::string>> put = {{0, "spliced"}, {2, "also"}};
      for (TStrings* list : {&sharing, &copies}) {
        list->Splice(drop, put);
        list->Delete(list->Count() / 3);
      }
      same("spliced and deleted");
    }
    // More than half of the source out: its store is compacted.
    while (source->Count() > static_cast<int>(count) / 3)
      source->Delete(source->Count() > 1 ? 1 : 0);
    same("source compacted");
    FillShown(sharing, *source, true);
    FillShown(copies, *source, false);
    same("filled again");
    source->SetOrder(kDayOrder);
    same("source sorted");
    FillShown(sharing, *source, true);
    FillShown(copies, *source, false);
    source->Clear();
    same("source cleared");
    source->BeginUpdate();
    for (const std::string& line : lines) source->Add(line);
    source->EndUpdate();
    FillShown(sharing, *source, true);
    FillShown(copies, *source, false);
    source.reset();
    same("source gone");
    // A second list cannot share what the first shares: it copies.
    TStrings second, secondCopies;
    FillShown(second, sharing, true);
    FillShown(secondCopies, copies, false);
    EXPECT_TRUE(Lines(second) == Lines(secondCopies));
    sharing.SetOrder(kDayOrder);
    copies.SetOrder(kDayOrder);
    same("sorted");
  }
}

// Megabytes of lines of any spread of keys (one day, two, a year of them, keys cut short) sort
// to the order of the comparison, whether their store is in index order or was left otherwise
// by changes, and with a list sharing their bytes.
TEST_F(SpanishOrder, LargeSortsOfAnySpreadOfKeysGiveTheOrderOfTheComparison) {
  struct Case {
    const char* name;
    int days;
    bool shortKeys, changedFirst, shared;
  };
  const Case cases[] = {{"one day", 1, false, false, false},
                        {"two days", 2, false, false, false},
                        {"a year, keys cut short", 365, true, false, false},
                        {"store out of index order", 365, false, true, false},
                        {"bytes shared", 28, false, false, true}};
  const std::string padding(200, 'y');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(static_cast<unsigned>(c.days));
    std::vector<std::string> input;
    for (int i = 0; i < 45000; ++i) {
      const int day = static_cast<int>(random() % static_cast<unsigned>(c.days));
      char key[16];
      std::snprintf(key, sizeof key, "2025-%02d-%02d;", 1 + day / 28 % 12, 1 + day % 28);
      std::string line = key + std::to_string(random() % 5000) + (random() % 2 ? "\xC1" : "a");
      if (c.shortKeys && random() % 50 == 0) line.resize(random() % 10);
      input.push_back(line + padding);
    }
    std::vector<std::string> expected = input;
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return kDayOrder.Compare(a, b) < 0; });
    TStrings list;
    // The first lines put in last, at the front: the store holds them after the others.
    const std::size_t late = c.changedFirst ? 1000 : 0;
    for (std::size_t i = late; i < input.size(); ++i) list.Add(input[i]);
    for (std::size_t i = late; i > 0; --i) list.Insert(0, input[i - 1]);
    TStrings shown;
    if (c.shared) shown.FillSharing(list, 0, 1000, [](std::size_t, std::string&) {});
    list.SetOrder(kDayOrder);
    EXPECT_TRUE(Lines(list) == expected);
    if (c.shared) {
      EXPECT_TRUE(Lines(shown) == input);
    }
  }
}

// Lists made elsewhere and taken by swapping, as a window takes lists read ahead: the shown list
// goes on reading the hidden list that now holds its lines, through that list's changes and end.
TEST(SharedTails, SwappedListsKeepSharingTheBytesTheyHold) {
  const std::vector<std::string> lines = SourceLines(2000, 9);
  auto made = std::make_unique<TStrings>(kDayOrder);
  TStrings madeShown, shown, copies;
  TStrings hidden(kDayOrder);
  made->BeginUpdate();
  for (const std::string& line : lines) made->Add(line);
  made->EndUpdate();
  FillShown(madeShown, *made, true);
  hidden.SwapLines(*made);
  shown.SwapLines(madeShown);
  EXPECT_EQ(made->Count(), 0);
  EXPECT_EQ(madeShown.Count(), 0);
  made.reset();
  FillShown(copies, hidden, false);
  EXPECT_TRUE(Lines(shown) == Lines(copies));
  hidden.Add("2024-01-01;grows the store");
  while (hidden.Count() > 500) hidden.Delete(1);  // compacts the store
  EXPECT_TRUE(Lines(shown) == Lines(copies));
  // Into a sorted list, a shared line is taken whole.
  TStrings sorted(kDayOrder);
  sorted.SwapLines(shown);
  std::vector<std::string> expected = Lines(copies);
  EXPECT_TRUE(Lines(sorted) == expected);
}
