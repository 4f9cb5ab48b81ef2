// SPDX-License-Identifier: MIT
// The reload that follows an addition's write, made without reading the file back where it can
// be: it must leave exactly what reading the file back leaves, which is the answer here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "book/FileBase.h"
#include "platform/runtime/DateTime.h"
#include "support/BookFixture.h"
#include "support/ErrorOf.h"

namespace {

// One window's worth of lists and file state.
struct Diary {
  TStrings upcoming{kAppointmentOrder};
  TStrings past{kAppointmentOrder};
  TStrings shownUpcoming;
  TStrings shownPast;
  KeptPart kept;
  AppointmentsBase base;
  AppointmentLists Listas() { return {upcoming, past, shownUpcoming, shownPast}; }
};

// Everything a reload leaves behind.
struct Outcome {
  std::string error;
  bool pastNotice = false;
  Texts upcoming, past, shownUpcoming, shownPast;
  bool keptActive = false, keptHeld = false;
  std::uint64_t keptOffset = 0;
  std::optional<std::string> keptBytes;
  // What is remembered of the file: whether it is the file as it is now, and its lines.
  bool baseKnown = false, baseIsTheFile = false;
  LineHashes baseLines;
  bool merged = false;
  std::string file;

  bool operator==(const Outcome&) const = default;
};

struct Case {
  const char* name;
  std::string file;
  std::vector<std::string> additions;  // one after the other, each with its write and reload
  int additionDay = 5;                 // of March 2024; the load is on 5 March
};

class ReloadAfterAdditionTest : public BookTest {
 protected:
  // Loads the file on 5 March, then makes each addition on the addition day: the line into the
  // hidden list, the write, and the reload, the fast way or by reading the file back.
  Outcome Run(const Case& c, bool fast) {
    SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
    WriteFileBytes(kAppointmentsFile, c.file);
    auto d = std::make_unique<Diary>();
    Outcome out;
    out.error = ErrorOf([&] { CargarCitas(d->Listas(), d->kept, d->base); });
    SetClockForTesting(EncodeDate(2024, 3, c.additionDay) + 0.99);
    for (const std::string& line : c.additions) {
      const int index = d->upcoming.Add(line);
      out.merged = out.merged || GuardarCitas(d->Listas(), d->kept, d->base);
      out.error += '|';
      out.error += ErrorOf([&] {
        out.pastNotice = fast ? ReloadAfterAddition(d->Listas(), d->kept, d->base, index)
                              : CargarCitas(d->Listas(), d->kept, d->base);
      });
    }
    out.upcoming = LinesOf(d->upcoming);
    out.past = LinesOf(d->past);
    out.shownUpcoming = LinesOf(d->shownUpcoming);
    out.shownPast = LinesOf(d->shownPast);
    out.keptActive = d->kept.active;
    out.keptHeld = d->kept.held;
    out.keptOffset = d->kept.offset;
    out.keptBytes = d->kept.bytes;
    out.baseKnown = d->base.known;
    out.baseIsTheFile = d->base.stamp == StampOfFile(kAppointmentsFile);
    out.baseLines = d->base.lines;
    out.file = ReadFileBytes(kAppointmentsFile);
    return out;
  }
};

TEST_F(ReloadAfterAdditionTest, LeavesWhatReadingTheFileBackLeaves) {
  const std::vector<Case> cases = {
      {"random order",
       "2024-03-20;b\r\n2024-03-07;a\r\n2024-04-01;c\r\n2024-03-07;0\r\n",
       {"2024-03-10;nueva", "2024-03-06;otra"}},
      {"sorted", "2024-03-07;a\r\n2024-03-20;b\r\n2024-04-01;c\r\n", {"2024-05-01;ultima"}},
      {"first line", "2024-03-07;a\r\n2024-03-20;b\r\n", {"2024-03-05;hoy"}},
      {"empty file", "", {"2024-03-09;sola", "2024-03-09;sola"}},
      {"accented, one day",
       "2024-03-07;M\xE9"
       "dico\r\n2024-03-07;comprar pan\r\n2024-03-07;Dentista\r\n",
       {"2024-03-07;dentista", "2024-03-07;\xC1rbol", "2024-03-07;medico"}},
      {"with past lines",
       "2024-03-01;vieja\r\n2024-03-08;x\r\n2024-02-01;otra vieja\r\n",
       {"2024-03-09;nueva"}},
      {"with an unread part", "2024-03-07;a\r\nmal\r\n2024-03-09;b\r\n", {"2024-03-08;nueva"}},
      {"keys that are not quite ISO dates",
       "2024x03y06;otra forma\r\n2024- 3- 9;blancos\r\n",
       {"2024-03-08;nueva"}},
      {"an addition on a past day", "2024-03-07;a\r\n", {"2024-03-01;pasada", "2024-03-08;b"}},
      // Loaded on 5 March, added to on 6 March: the lines of the 5th are past now, also one
      // whose key sorts after every other.
      {"across midnight",
       "2024-03-05;hoy\r\n2024-3 -05;tarde\r\n2024-06-01;junio\r\n",
       {"2024-03-07;nueva"},
       6},
      {"across midnight, nothing became past", "2024-03-07;a\r\n", {"2024-03-08;nueva"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = Run(c, false);
    const Outcome fast = Run(c, true);
    EXPECT_EQ(fast.error, plain.error);
    EXPECT_EQ(fast.pastNotice, plain.pastNotice);
    EXPECT_EQ(fast.upcoming, plain.upcoming);
    EXPECT_EQ(fast.past, plain.past);
    EXPECT_EQ(fast.shownUpcoming, plain.shownUpcoming);
    EXPECT_EQ(fast.shownPast, plain.shownPast);
    EXPECT_EQ(fast.file, plain.file);
    EXPECT_FALSE(plain.merged);
    EXPECT_TRUE(fast.baseIsTheFile);
    EXPECT_TRUE(fast == plain);  // the kept part and the base too
  }
}

// A large random file, where the new line lands among many others of its day. With long
// descriptions over many years it is megabytes, written in parts that work out the lines'
// hashes (few lines share a day there, as the collator is slow over long lines).
TEST_F(ReloadAfterAdditionTest, LeavesWhatReadingTheFileBackLeavesInALargeFile) {
  const struct {
    unsigned years;
    std::size_t padding;
  } sizes[] = {{1, 0}, {40, 4000}};
  for (const auto& [years, padding] : sizes) {
    SCOPED_TRACE("descriptions padded by " + std::to_string(padding));
    std::string file;
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 3000; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%04u-%02u-%02u;%s %u", 2024 + next() % years,
                    3 + next() % 2, 1 + next() % 28, next() % 3 == 0 ? "Cita" : "cita", next());
      file += line + std::string(padding, '.') + "\r\n";
    }
    const Case c{"large", file, {"2024-03-20;Cita 5", "2024-04-02;cita 0", "2024-03-05;a"}};
    EXPECT_TRUE(Run(c, true) == Run(c, false));
  }
}

}  // namespace
