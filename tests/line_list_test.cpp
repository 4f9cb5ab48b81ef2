// SPDX-License-Identifier: MIT
// The line lists: sorted places, bulk loads, deletion and what observers are told.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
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
                         "M\xE9"
                         "dico",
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
  const char* words[] = {"Dentista",
                         "dentista",
                         "M\xE9"
                         "dico",
                         "medico",
                         "comprar",
                         "\xC1ngel",
                         "angel",
                         "zorro"};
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
std::vector<std::string> SplicedModel(std::vector<std::string> model, const std::vector<int>& drop,
                                      const std::vector<std::pair<int, std::string>>& put) {
  for (auto it = drop.rbegin(); it != drop.rend(); ++it) model.erase(model.begin() + *it);
  for (const auto& [at, line] : put) model.insert(model.begin() + at, line);
  return model;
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

// Against Qt's collator itself, in locales whose alphabets join letters ("aa" in Danish, "ch" in
// Czech) and in ones that do not, on texts made of letters such joins are made of.
TEST(CollatedOrder, OneDaysLinesFollowTheCollatorOfTheLocale) {
  const char* alphabet = "aAchHlLyYzZ -_;.09";
  for (const char* locale : {"es_ES", "en_US", "C", "da_DK", "cs_CZ", "tr_TR"}) {
    SCOPED_TRACE(locale);
    SetCollationLocale(locale);
    QCollator collator{QLocale(QString::fromLatin1(locale))};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::mt19937 random(11);
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
      std::string line = "2024-03-05;";
      for (int n = static_cast<int>(random() % 7); n > 0; --n) line += alphabet[random() % 18];
      lines.push_back(line);
    }
    std::vector<std::string> expected = lines;
    std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
      const int c =
          collator.compare(QString::fromLatin1(a.substr(10)), QString::fromLatin1(b.substr(10)));
      return c != 0 ? c < 0 : a < b;
    });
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
    QCollator collator{QLocale(QString::fromLatin1(locale))};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::mt19937 random(5);
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
      std::string line = "2024-03-05;";
      for (int n = static_cast<int>(random() % 5); n > 0; --n)
        line += static_cast<char>(0x20 + random() % 95);
      lines.push_back(line);
    }
    std::vector<std::string> expected = lines;
    std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
      const int c =
          collator.compare(QString::fromLatin1(a.substr(10)), QString::fromLatin1(b.substr(10)));
      return c != 0 ? c < 0 : a < b;
    });
    TStrings bulk(kDayOrder);
    bulk.BeginUpdate();
    for (const auto& line : lines) bulk.Add(line);
    bulk.EndUpdate();
    EXPECT_EQ(Lines(bulk), expected);
  }
  SetCollationLocale("");
}

}  // namespace
