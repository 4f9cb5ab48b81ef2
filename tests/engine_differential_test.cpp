// SPDX-License-Identifier: MIT
// The fast engine against the plain reference engine (platform/runtime/engine), with every size
// threshold set low and each part count from 1 to 8 as a case of its own, so the parted paths run
// whatever the machine (ctest runs this suite once more on one core, under taskset -c 0). Each
// job must give the reference's lines in the reference's order and write its bytes: the sort and
// the proof of order, the fill, the shared fill, the write, the scan of a changed file, and the
// appointment store's load, save and merge over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/LineScan.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"
#include "support/BookFixture.h"

namespace {

// Every threshold a few hundred bytes, so that inputs of a few kilobytes cross each of them.
EngineLimits LowLimits(std::size_t parts) {
  return {.parts = parts,
          .bytesPerPart = 256,
          .bucketSortBytes = 6000,
          .bytesPerBucket = 700,
          .releaseBytes = 4096,
          .twoPartWriteBytes = 1500,
          .writeBufferBytes = 300,
          .partedReadBytes = 2500,
          .twoSidedMergeLines = 40,
          .closeBesideBytes = 1000,
          .readAheadBytes = 16 << 20};
}

// Lines of appointments: days over a few years in random order, several to a day, with rests
// that the quick order ranks and rests that need the collator.
std::string Day(std::mt19937& random, char separator = '-') {
  std::string day = std::to_string(2024 + random() % 3);
  const auto two = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  day += separator + two(1 + random() % 12) + separator + two(1 + random() % 28);
  return day;
}

const char* const kRests[] = {
    "dentista",
    "Dentista",
    "comprar pan",
    "m\xE9"
    "dico",
    "ma\xF1"
    "ana",
    "MEDICO",
    "reuni\xF3n",
    "a",
    "",
    "z z z",
    "\xC1rbol",
    "arbol",
    "cita 12",
    "cita 2",
};

std::vector<std::string> Appointments(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (total < bytes) {
    const std::string day = Day(random);
    // Days that stand together, as in a diary.
    for (unsigned k = 0, n = 1 + random() % 4; k < n && total < bytes; ++k) {
      std::string line = day + ";" + kRests[random() % std::size(kRests)];
      if (random() % 5 == 0) line += " " + std::to_string(random() % 100);
      total += line.size();
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Lines of every kind a file or a list may hold.
std::vector<std::string> OddLines(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (const char separator : {'-', '/', '.', ' ', ';', '\xE9'}) {
    for (int k = 0; k < 6; ++k)
      lines.push_back(Day(random, separator) + ";" + kRests[random() % std::size(kRests)]);
  }
  lines.push_back(std::string(1200, 'x'));                 // longer than the write buffer
  lines.push_back("2024-05-01;" + std::string(900, 'y'));  // long, with a key
  lines.push_back(
      "2024-05-01;a\x1A"
      "b");                    // a byte 26 inside a line
  lines.push_back("2024-05");  // shorter than a key
  lines.push_back("");
  lines.push_back("2024-05-01");
  lines.push_back("2024-05-01;");
  lines.push_back("2024-05-01;\xE9l");
  lines.push_back("2024-05-01;el");
  lines.push_back("2024-05-01;El");
  for (int k = 0; k < 40; ++k) lines.push_back("2024-06-06;lo mismo");  // one day, many lines
  // Days of printable rests alike for many bytes past what all of them begin with, in case, in
  // length and in their ends.
  for (const char* rest :
       {"reunion de equipo B", "reunion de equipo b", "Reunion de equipo a", "reunion de equipos",
        "reunion de equip", "reunion", "reunion de equipo"})
    lines.push_back(std::string("2024-07-07;") + rest);
  for (const char* rest : {"cita con el medico de cabecera 1", "cita con el medico de cabecera 10",
                           "cita con el medico de cabecera 2", "cita con el medico de Cabecera 2",
                           "cita con el medico", "cita con el", "cita con el medico de cabecera 1"})
    lines.push_back(std::string("2024-07-08;") + rest);
  std::shuffle(lines.begin(), lines.end(), random);
  return lines;
}

struct Input {
  std::string name;
  std::vector<std::string> lines;
};

// Sizes on both sides of each threshold of LowLimits, in lines of appointments, and the odd
// lines alone and among appointments.
std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  for (const std::size_t bytes : {0, 30, 250, 1499, 1501, 2400, 2600, 5990, 6010, 12000}) {
    inputs.push_back({"appointments_" + std::to_string(bytes), Appointments(bytes, bytes + 1)});
  }
  inputs.push_back({"odd_lines", OddLines(7)});
  std::vector<std::string> mixed = Appointments(7000, 3);
  const std::vector<std::string> odd = OddLines(9);
  mixed.insert(mixed.begin() + static_cast<std::ptrdiff_t>(mixed.size() / 2), odd.begin(),
               odd.end());
  inputs.push_back({"odd_lines_among_appointments", mixed});
  return inputs;
}

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Get(i));
  return lines;
}

// A file of lines, each ended as a data file ends it.
std::string FileOf(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

constexpr LineOrder kDayOrder{10};

// What each job gives, under the engine in use.
struct Results {
  std::vector<std::string> sorted, filled, shared, orderedLater;
  std::string written;
  std::vector<int> linesHandedAlongside;
  std::vector<std::uint64_t> hashes;
  std::vector<bool> found;
  int bothRuns = 0;
  bool operator==(const Results&) const = default;
};

Results RunJobs(const std::vector<std::string>& input) {
  Results r;
  TStrings sorted{kDayOrder};
  sorted.BeginUpdate();
  for (const std::string& line : input) sorted.Add(line);
  sorted.EndUpdate();
  r.sorted = Lines(sorted);

  TStrings filled;
  filled.Fill(input.size(), FileOf(input, "").size(),
              [&](std::size_t i, std::string& out) { out += input[i]; });
  r.filled = Lines(filled);
  // The shown lines of a sorted list: first bytes made here, the rest read where it lies.
  TStrings shown;
  shown.FillSharing(sorted, 11, 255, [&](std::size_t i, std::string& out) {
    out += "<" + std::string(sorted.Get(static_cast<int>(i)).substr(0, 4)) + ">";
  });
  r.shared = Lines(shown);

  // A list given an order once it is filled: sorted (or proven in order) then.
  TStrings later;
  later.Fill(r.sorted.size(), 0, [&](std::size_t i, std::string& out) { out += r.sorted[i]; });
  later.SetOrder(kDayOrder);
  r.orderedLater = Lines(later);

  // The passes the book asks for: every line's hash, whether a line is there (the first, the
  // last, one in the middle, one that is not), and two jobs that each run once.
  const LineSpan lines = sorted.Lines();
  const auto hash = [](std::string_view line) -> std::uint64_t {
    return std::hash<std::string_view>{}(line);
  };
  const LargeNumbers hashes = CurrentEngine().HashBeside(lines, hash).get();
  r.hashes.assign(hashes.begin(), hashes.end());
  for (const std::string& probe : {r.sorted.empty() ? std::string() : r.sorted.front(),
                                   r.sorted.empty() ? std::string() : r.sorted.back(),
                                   r.sorted.empty() ? std::string() : r.sorted[r.sorted.size() / 2],
                                   std::string("no such line")}) {
    r.found.push_back(
        CurrentEngine().AnyLine(lines, [&](std::string_view line) { return line == probe; }));
  }
  std::atomic<int> runs = 0;
  CurrentEngine().BothAtOnce(
      r.sorted.size(), [&] { runs += 1; }, [&] { runs += 10; });
  r.bothRuns = runs;

  TextFile file("written.txt");
  file.Rewrite();
  r.linesHandedAlongside.assign(sorted.Count(), 0);
  file.WriteLns(sorted, [&](int first, int last) {
    for (int i = first; i < last; ++i) ++r.linesHandedAlongside[static_cast<std::size_t>(i)];
  });
  file.Write("after");
  file.Close();
  r.written = ReadFileBytes("written.txt");
  return r;
}

class EngineDifferential : public BookTest, public testing::WithParamInterface<std::size_t> {
 protected:
  std::unique_ptr<Engine> Fast() const { return MakeFastEngine(LowLimits(GetParam())); }
};

TEST_P(EngineDifferential, EveryJobGivesTheLinesAndBytesOfTheReference) {
  for (const Input& input : Inputs()) {
    SCOPED_TRACE(input.name);
    Results reference, fast;
    {
      EngineForTests engine(MakeReferenceEngine());
      reference = RunJobs(input.lines);
    }
    {
      EngineForTests engine(Fast());
      fast = RunJobs(input.lines);
    }
    EXPECT_EQ(fast.sorted, reference.sorted);
    EXPECT_EQ(fast.filled, reference.filled);
    EXPECT_EQ(fast.shared, reference.shared);
    EXPECT_EQ(fast.orderedLater, reference.orderedLater);
    EXPECT_EQ(fast.written, reference.written);
    EXPECT_EQ(fast.linesHandedAlongside, reference.linesHandedAlongside);
    EXPECT_EQ(fast.hashes, reference.hashes);
    EXPECT_EQ(fast.found, reference.found);
    EXPECT_EQ(fast.bothRuns, 11);
    EXPECT_EQ(reference.bothRuns, 11);
    EXPECT_EQ(std::set<int>(fast.linesHandedAlongside.begin(), fast.linesHandedAlongside.end()),
              fast.linesHandedAlongside.empty() ? std::set<int>{} : std::set<int>{1});
  }
}

// A list in order but for one pair, at every place: the proof of order must find the pair
// wherever the parts meet, and the sort put it right.
TEST_P(EngineDifferential, OnePairOutOfOrderAnywhereIsFound) {
  std::vector<std::string> inOrder;
  {
    EngineForTests engine(MakeReferenceEngine());
    TStrings list{kDayOrder};
    list.BeginUpdate();
    for (const std::string& line : Appointments(3000, 11)) list.Add(line);
    list.EndUpdate();
    inOrder = Lines(list);
  }
  // Neighbours that differ, so that swapping them breaks the order.
  EngineForTests engine(Fast());
  for (std::size_t i = 1; i < inOrder.size(); ++i) {
    if (inOrder[i - 1] == inOrder[i]) continue;
    std::vector<std::string> swapped = inOrder;
    std::swap(swapped[i - 1], swapped[i]);
    TStrings list{kDayOrder};
    list.BeginUpdate();
    for (const std::string& line : swapped) list.Add(line);
    list.EndUpdate();
    ASSERT_EQ(Lines(list), inOrder) << "pair " << i - 1 << "-" << i << " of " << inOrder.size();
  }
}

// What the scan of a changed file keeps: a hash and a start for each line, up to the line that
// stops it.
struct ScanResult {
  std::vector<std::uint64_t> values, starts;
  std::uint64_t end = 0;
  bool stopped = false, ctrlZ = false;
  bool operator==(const ScanResult&) const = default;
};

ScanResult Scan(const std::string& bytes, std::size_t room) {
  WriteFileBytes("scanned.txt", bytes);
  TextFile file("scanned.txt");
  ScannedLines lines;
  lines.values.reserve(room);
  lines.starts.reserve(room + 1);
  const ScanEnd end = ScanLines(file, "scanned.txt", lines, [] {
    return [](std::string_view line) -> std::uint64_t {
      if (line == "stop") throw EConvertError("stop");
      return std::hash<std::string_view>{}(line);
    };
  });
  return {lines.values, lines.starts, end.offset, end.error != nullptr, end.ctrlZ};
}

// A file of lines of appointments of exactly this many bytes.
std::string SizedFile(std::size_t bytes) {
  std::string file = FileOf(Appointments(bytes, 17));
  file.resize(bytes - 2, 'p');
  return file + "\r\n";
}

TEST_P(EngineDifferential, TheScanOfAFileGivesTheLinesOfTheReference) {
  const std::vector<std::string> appointments = Appointments(9000, 5);
  std::vector<std::string> shortLines(400, "x");
  struct File {
    const char* name;
    std::string bytes;
  };
  const std::string lf = FileOf(appointments, "\n");
  const std::vector<File> files = {
      {"crlf", FileOf(appointments)},
      {"lf, no end to the last line", lf.substr(0, lf.size() - 1)},
      {"lone cr", FileOf(appointments, "\r\r\n")},
      {"odd lines", FileOf(OddLines(3)) + FileOf(appointments)},
      {"byte 26 at a line start", FileOf(appointments) + "\x1A" + FileOf(appointments)},
      {"a line that stops it", FileOf(appointments) + "stop\r\n" + FileOf(appointments)},
      {"one line over every part", std::string(8000, 'l') + "\r\n" + FileOf(shortLines)},
      // Long lines first and short ones after: the later parts hold more lines than their share
      // of the room.
      {"dense at the end", FileOf(std::vector<std::string>(20, std::string(300, 'l'))) +
                               FileOf(std::vector<std::string>(2000, "s"))},
      {"small", "a\r\nb\r\n"},
      // Just below and at the size from which a file is scanned in parts.
      {"one byte short of the parted scan", SizedFile(2499)},
      {"just large enough for the parted scan", SizedFile(2500)},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    // Room for about as many lines as the file has, as a merge makes it from what it read last.
    const std::size_t room =
        static_cast<std::size_t>(std::count(f.bytes.begin(), f.bytes.end(), '\n'));
    ScanResult reference, fast;
    {
      EngineForTests engine(MakeReferenceEngine());
      reference = Scan(f.bytes, room);
    }
    {
      EngineForTests engine(Fast());
      fast = Scan(f.bytes, room);
    }
    EXPECT_EQ(fast, reference);
    // And the reference is the line reader's own reading.
    TextFile file("scanned.txt");
    file.Reset();
    std::size_t n = 0;
    while (!file.Eof() && n < reference.values.size()) {
      EXPECT_EQ(file.NextLineOffset(), reference.starts[n]);
      const std::string line = file.ReadLn();
      EXPECT_EQ(std::hash<std::string_view>{}(line), reference.values[n]);
      ++n;
    }
    EXPECT_EQ(n, reference.values.size());
  }
}

// The appointment store over both engines: a load, a save, and a merge with a file changed
// outside.
struct StoreResult {
  Texts upcoming, past, shownUpcoming, shownPast;
  std::string afterSave, afterMerge;
  bool merged = false;
  bool operator==(const StoreResult&) const = default;
};

StoreResult RunStore(const std::string& file, const std::string& changed) {
  StoreResult r;
  TStrings upcoming{kAppointmentOrder}, past{kAppointmentOrder}, shownUpcoming, shownPast;
  const AppointmentLists listas{upcoming, past, shownUpcoming, shownPast};
  KeptPart kept;
  AppointmentsBase base;
  WriteFileBytes(kAppointmentsFile, file);
  try {
    CargarCitas(listas, kept, base);
  } catch (const Exception&) {
    // a bad line stops the load, and it and the rest are kept
  }
  GuardarCitas(listas, kept, base);
  r.afterSave = ReadFileBytes(kAppointmentsFile);
  ChangeFileOutside(kAppointmentsFile, changed);
  upcoming.Add("2025-01-01;added here");
  r.merged = GuardarCitas(listas, kept, base);
  r.afterMerge = ReadFileBytes(kAppointmentsFile);
  r.upcoming = LinesOf(upcoming);
  r.past = LinesOf(past);
  r.shownUpcoming = LinesOf(shownUpcoming);
  r.shownPast = LinesOf(shownPast);
  return r;
}

TEST_P(EngineDifferential, TheStoreLoadsSavesAndMergesAsOverTheReference) {
  const std::vector<std::string> appointments = Appointments(8000, 13);
  std::vector<std::string> changedLines(appointments.begin() + 10, appointments.end());
  changedLines.push_back("2023-01-01;pasada");
  changedLines.push_back("2026-12-24;nueva de fuera");
  struct Case {
    const char* name;
    std::string file, changed;
  };
  const std::vector<Case> cases = {
      {"appointments", FileOf(appointments), FileOf(changedLines)},
      {"a bad line", FileOf(appointments) + "2024-13-45;mala\r\n" + FileOf(appointments),
       FileOf(changedLines) + "no es una fecha\r\n" + FileOf(appointments)},
      {"byte 26",
       FileOf(appointments) + "\x1A"
                              "resto",
       FileOf(changedLines) + "\x1A"
                              "otro"},
      // Fewer lines than a merge counts side by side, fewer bytes than a write takes in parts.
      {"a few lines",
       FileOf(std::vector<std::string>(appointments.begin(), appointments.begin() + 12)),
       FileOf(std::vector<std::string>(appointments.begin() + 2, appointments.begin() + 14))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreResult reference, fast;
    {
      EngineForTests engine(MakeReferenceEngine());
      reference = RunStore(c.file, c.changed);
    }
    {
      EngineForTests engine(Fast());
      fast = RunStore(c.file, c.changed);
    }
    EXPECT_TRUE(reference.merged);
    EXPECT_EQ(fast, reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, EngineDifferential, testing::Range<std::size_t>(1, 9),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return std::to_string(info.param) + "_parts";
                         });

}  // namespace
