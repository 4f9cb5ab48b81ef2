// SPDX-License-Identifier: MIT
// The sync's rule, one case per rule, against a collection in memory: what each side holds after
// a change on one side, on the other or on both; a line dated today takes part, a past one does
// not; the guards against a side emptied at once; a race (412) and a failed write, after which
// nothing is lost or doubled; and what the sync removes is kept where --import finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "caldav/CalendarSync.h"
#include "caldav/SyncError.h"
#include "caldav/SyncJournal.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/DateTime.h"
#include "support/MemoryCalendarServer.h"
#include "support/ScratchDir.h"

namespace {

using LineList = std::vector<std::string>;

const QUrl kCollection("http://127.0.0.1:5232/alicia/diario/");

// A diary held as a plain list of lines. The tests alter it between syncs as a user would, while
// SyncCalendar reaches it through the DiarySide calls Lines and Change.
class MemoryDiary : public DiarySide {
 public:
  explicit MemoryDiary(LineList lines) : lines_(std::move(lines)) {}
  LineList Lines() override { return lines_; }
  // The numbers in removed are positions in the list as it stood before the call, so the kept
  // lines are copied to a new list instead of erased one by one, which would shift the later
  // positions. From {a, b, c}, removing {0, 2} and adding {d} leaves {b, d}. Added lines go to the
  // end whatever their date, which is why the tests compare Sorted().
  void Change(const std::vector<std::size_t>& removed, const LineList& added) override {
    LineList kept;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (std::find(removed.begin(), removed.end(), i) == removed.end()) kept.push_back(lines_[i]);
    kept.insert(kept.end(), added.begin(), added.end());
    lines_ = std::move(kept);
  }
  void Add(const std::string& line) { lines_.push_back(line); }
  // Takes out the first equal line and leaves any double in place. The line must be there, because
  // erasing the end iterator is undefined.
  void Remove(const std::string& line) {
    lines_.erase(std::find(lines_.begin(), lines_.end(), line));
  }
  // Rewrites the first equal line at its own position. As with Remove, the line must exist, or the
  // end iterator would be written through.
  void Edit(const std::string& line, const std::string& edited) {
    *std::find(lines_.begin(), lines_.end(), line) = edited;
  }
  void Clear() { lines_.clear(); }
  LineList Sorted() const {
    LineList sorted = lines_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 private:
  LineList lines_;
};

class CalendarSyncTest : public testing::Test {
 protected:
  // A TDateTime counts days, with the time of day as the fraction, so this is noon on 10 May 2030.
  // The lines dated 2030-05-10 are therefore today's and those of 2030-05-09 are past, whatever
  // the real date is.
  void SetUp() override { SetClockForTesting(EncodeDate(2030, 5, 10) + 0.5); }
  void TearDown() override { SetClockForTesting(std::nullopt); }

  // Every call uses the fixture's own folder, diary and server, so a second call in one test
  // continues from what the first one left. With force set, the sync goes through with an emptied
  // side instead of guarding against it.
  SyncReport Sync(bool force = false) {
    const SyncTarget target{dir.Path(), kCollection, "alicia", "", {}, nullptr, force};
    return SyncCalendar(target, diary, server);
  }

  // Holds the sync's state and its journals. It must outlive the separate Sync calls of a test,
  // and googletest builds a new fixture, hence a new folder, for the next test.
  ScratchDir dir;
  MemoryCalendarServer server{kCollection};
  MemoryDiary diary{{}};
};

// Both sides in step on these lines, then a change on each side, then one sync.
struct RuleCase {
  // Shown as the trace text when a check of the case fails.
  const char* rule;
  std::function<void(MemoryDiary&)> here;
  std::function<void(MemoryCalendarServer&)> there;
  LineList diaryAfter;   // sorted
  LineList serverAfter;  // summaries, sorted
};

// Already in sorted order, so it can be compared with Sorted() directly. The first line is dated
// today by the fixture's clock, so all three take part in the sync. The summaries sort
// differently: Hoy, Julio, Junio.
const LineList kInStep{"2030-05-10;Hoy", "2030-06-01;Junio", "2030-07-01;Julio"};

TEST_F(CalendarSyncTest, EachRuleOfTheMergeLeavesBothSidesAlike) {
  // A generic lambda, so that one object fits both function types of RuleCase.
  const auto nothing = [](auto&) {};
  // The past line is the one case where the two sides end with different counts: four lines in the
  // diary against three events on the server.
  const std::vector<RuleCase> cases{
      {"added in the diary: sent",
       [](MemoryDiary& d) { d.Add("2030-08-01;Agosto"); },
       nothing,
       {"2030-05-10;Hoy", "2030-06-01;Junio", "2030-07-01;Julio", "2030-08-01;Agosto"},
       {"Agosto", "Hoy", "Julio", "Junio"}},
      {"added on the server: received",
       nothing,
       [](MemoryCalendarServer& s) { s.Put("tel", PhoneEvent("tel", "20300802", "Telefono")); },
       {"2030-05-10;Hoy", "2030-06-01;Junio", "2030-07-01;Julio", "2030-08-02;Telefono"},
       {"Hoy", "Julio", "Junio", "Telefono"}},
      {"removed in the diary: removed there",
       [](MemoryDiary& d) { d.Remove("2030-06-01;Junio"); },
       nothing,
       {"2030-05-10;Hoy", "2030-07-01;Julio"},
       {"Hoy", "Julio"}},
      {"removed on the server: removed here",
       nothing,
       [](MemoryCalendarServer& s) { s.RemoveEvent("Junio"); },
       {"2030-05-10;Hoy", "2030-07-01;Julio"},
       {"Hoy", "Julio"}},
      {"today's line removed: removed there",
       [](MemoryDiary& d) { d.Remove("2030-05-10;Hoy"); },
       nothing,
       {"2030-06-01;Junio", "2030-07-01;Julio"},
       {"Julio", "Junio"}},
      {"today's line edited: the edit is sent",
       [](MemoryDiary& d) { d.Edit("2030-05-10;Hoy", "2030-05-10;Hoy cambiada"); },
       nothing,
       {"2030-05-10;Hoy cambiada", "2030-06-01;Junio", "2030-07-01;Julio"},
       {"Hoy cambiada", "Julio", "Junio"}},
      {"the same line added on both sides: kept once",
       [](MemoryDiary& d) { d.Add("2030-08-01;Agosto"); },
       [](MemoryCalendarServer& s) { s.Put("tel", PhoneEvent("tel", "20300801", "Agosto")); },
       {"2030-05-10;Hoy", "2030-06-01;Junio", "2030-07-01;Julio", "2030-08-01;Agosto"},
       {"Agosto", "Hoy", "Julio", "Junio"}},
      {"changed on both sides: both edits kept on both",
       [](MemoryDiary& d) { d.Edit("2030-06-01;Junio", "2030-06-01;Junio diario"); },
       [](MemoryCalendarServer& s) { s.Rename("Junio", "Junio telefono"); },
       {"2030-05-10;Hoy", "2030-06-01;Junio diario", "2030-06-01;Junio telefono",
        "2030-07-01;Julio"},
       {"Hoy", "Julio", "Junio diario", "Junio telefono"}},
      {"removed here, changed there: the change is kept",
       [](MemoryDiary& d) { d.Remove("2030-06-01;Junio"); },
       [](MemoryCalendarServer& s) { s.Rename("Junio", "Junio movida"); },
       {"2030-05-10;Hoy", "2030-06-01;Junio movida", "2030-07-01;Julio"},
       {"Hoy", "Julio", "Junio movida"}},
      {"changed here, removed there: the change is kept",
       [](MemoryDiary& d) { d.Edit("2030-06-01;Junio", "2030-06-01;Junio bis"); },
       [](MemoryCalendarServer& s) { s.RemoveEvent("Junio"); },
       {"2030-05-10;Hoy", "2030-06-01;Junio bis", "2030-07-01;Julio"},
       {"Hoy", "Julio", "Junio bis"}},
      {"a past line added: stays here, not sent",
       [](MemoryDiary& d) { d.Add("2030-05-09;Ayer"); },
       nothing,
       {"2030-05-09;Ayer", "2030-05-10;Hoy", "2030-06-01;Junio", "2030-07-01;Julio"},
       {"Hoy", "Julio", "Junio"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const ScratchDir own;  // a state of its own
    MemoryCalendarServer fresh{kCollection};
    MemoryDiary start{kInStep};
    const SyncTarget target{own.Path(), kCollection, "alicia", "", {}, nullptr, false};
    // The first sync records what both sides have in common. Without that record, a line missing
    // on one side could not be told from a line newly added on the other.
    SyncCalendar(target, start, fresh);
    ASSERT_EQ(fresh.Count(), kInStep.size());
    c.here(start);
    c.there(fresh);
    SyncCalendar(target, start, fresh);
    EXPECT_EQ(start.Sorted(), c.diaryAfter);
    EXPECT_EQ(fresh.Summaries(), c.serverAfter);
    // In step: a second sync moves nothing.
    const std::size_t writes = fresh.Writes();
    const SyncReport again = SyncCalendar(target, start, fresh);
    // The sum leaves out changedOnServer, so the unchanged count of writes below is needed to
    // cover an event rewritten in place.
    EXPECT_EQ(again.sent + again.received + again.removedHere + again.removedOnServer, 0);
    EXPECT_EQ(fresh.Writes(), writes);
  }
}

TEST_F(CalendarSyncTest, TheFirstSyncSendsTodaysAndLaterLinesAndBringsThePhonesEvents) {
  // Diary lines are in code page 1252, where \xf1 is ñ, while the server's summaries are UTF-8.
  // The literal is split because a hex escape takes in all the hex digits that follow: "\xf1ana"
  // would read the first "a" as part of the number.
  diary = MemoryDiary({"2030-05-09;Ayer", "2030-05-10;Hoy",
                       "2030-05-11;Ma\xf1"
                       "ana"});
  server.Put("tel", PhoneEvent("tel", "20300510", "Del teléfono"));
  const SyncReport report = Sync();
  // Two of the three lines are sent, since yesterday's stays at home.
  EXPECT_EQ(report.sent, 2);
  EXPECT_EQ(report.received, 1);
  EXPECT_EQ(server.Summaries(), (LineList{"Del teléfono", "Hoy", "Mañana"}));
  EXPECT_EQ(diary.Sorted(), (LineList{"2030-05-09;Ayer",
                                      "2030-05-10;Del tel\xe9"
                                      "fono",
                                      "2030-05-10;Hoy",
                                      "2030-05-11;Ma\xf1"
                                      "ana"}));
}

TEST_F(CalendarSyncTest, AnEmptiedDiaryLeavesTheServerUntilForcedAndWhatGoesCanBeImported) {
  diary = MemoryDiary(kInStep);
  Sync();
  diary.Clear();
  // Caught by hand and not with EXPECT_THROW because the count and the text of the exception are
  // checked too.
  try {
    Sync();
    FAIL() << "an emptied diary went ahead";
  } catch (const SyncHeld& held) {
    EXPECT_EQ(held.Count(), 3u);
    EXPECT_NE(std::string(held.what()).find("--sync --force"), std::string::npos);
  }
  // A held sync leaves both sides as they were: the events are still on the server, and the diary
  // is not filled again from them.
  EXPECT_EQ(server.Count(), 3u);
  EXPECT_TRUE(diary.Lines().empty());

  EXPECT_EQ(Sync(true).removedOnServer, 3);
  EXPECT_EQ(server.Count(), 0u);
  const std::string journal = ReadFileBytes(RemovedEventsJournal(dir.Path()).string());
  // The journal of removed events is itself a calendar that the importer reads. It is read as of
  // 10 May because the importer leaves out days before the given one; a later day would drop
  // "Hoy".
  LineList back = LinesOfCalendar(journal, std::chrono::sys_days(std::chrono::year{2030} /
                                                                 std::chrono::May / 10))
                      .Lines();
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, kInStep);
}

TEST_F(CalendarSyncTest, AnEventIsDeletedOnTheServerOnlyOnceItIsKeptInTheJournal) {
  diary = MemoryDiary(kInStep);
  Sync();
  diary.Remove("2030-06-01;Junio");
  // The journal cannot be written: a folder stands where it goes.
  std::filesystem::create_directories(RemovedEventsJournal(dir.Path()));
  try {
    Sync();
    FAIL() << "the sync went on without its journal";
  } catch (const SyncError& error) {
    EXPECT_NE(std::string(error.what()).find(".removed.ics ("), std::string::npos) << error.what();
  }
  // The failure came before the deletion, so June is still on the server. Once the obstacle is
  // gone, the next sync still knows that June was removed in the diary and completes the removal.
  EXPECT_EQ(server.Summaries(), (LineList{"Hoy", "Julio", "Junio"}));
  std::filesystem::remove(RemovedEventsJournal(dir.Path()));
  Sync();
  EXPECT_EQ(server.Summaries(), (LineList{"Hoy", "Julio"}));
}

TEST_F(CalendarSyncTest, ADiaryThatKeepsOneSyncedLineIsNoEmptiedDiary) {
  diary = MemoryDiary(kInStep);
  Sync();
  // One of the three synced lines is left, which is enough for the guard not to hold the sync. The
  // other two are removed on the server without force, and the new line is sent.
  diary = MemoryDiary({"2030-07-01;Julio", "2030-09-01;Nueva"});
  EXPECT_EQ(Sync().removedOnServer, 2);
  EXPECT_EQ(server.Summaries(), (LineList{"Julio", "Nueva"}));
}

TEST_F(CalendarSyncTest, AnEmptiedServerGetsTheLinesAgainUnlessForcedToEmptyTheDiary) {
  diary = MemoryDiary(kInStep);
  Sync();
  server.RemoveAll();
  // Without force, an empty server is taken as one that started over, not as three removals: the
  // lines are sent again and the diary keeps them.
  const SyncReport again = Sync();
  EXPECT_TRUE(again.serverStartedOver);
  EXPECT_EQ(server.Count(), 3u);
  EXPECT_EQ(diary.Sorted(), kInStep);

  server.RemoveAll();
  // With force, the same empty server does count as removals. The lines taken from the diary are
  // kept in a journal of their own, as diary lines ended by CR LF and not as events.
  EXPECT_EQ(Sync(true).removedHere, 3);
  EXPECT_TRUE(diary.Lines().empty());
  const std::string kept = ReadFileBytes(RemovedLinesJournal(dir.Path()).string());
  for (const std::string& line : kInStep) EXPECT_NE(kept.find(line + "\r\n"), std::string::npos);
}

TEST_F(CalendarSyncTest, ARaceWithAnotherClientIsFetchedAndMergedAgain) {
  diary = MemoryDiary(kInStep);
  Sync();
  // The diary removes June while the phone moves it: the removal meets a 412, and the move wins.
  diary.Remove("2030-06-01;Junio");
  // The rename happens after this sync has read the collection and before its first write, so the
  // removal rests on an outdated copy of the event. After the 412 the merge runs again as "removed
  // here, changed there", and the line comes back to the diary with its new words.
  server.BeforeNextWrite([](MemoryCalendarServer& s) { s.Rename("Junio", "Junio movida"); });
  Sync();
  EXPECT_EQ(server.Summaries(), (LineList{"Hoy", "Julio", "Junio movida"}));
  EXPECT_EQ(diary.Sorted(),
            (LineList{"2030-05-10;Hoy", "2030-06-01;Junio movida", "2030-07-01;Julio"}));
  // Another diary sends the same new line first: one event, one line.
  diary.Add("2030-08-01;Agosto");
  // A full sync by a second diary, run inside the first one's write. It needs a folder of its own,
  // or it would work on the first diary's state.
  server.BeforeNextWrite([](MemoryCalendarServer& s) {
    MemoryDiary other{{"2030-08-01;Agosto"}};
    const ScratchDir elsewhere;
    SyncCalendar({elsewhere.Path(), kCollection, "alicia", "", {}, nullptr, false}, other, s);
  });
  Sync();
  EXPECT_EQ(server.Summaries(), (LineList{"Agosto", "Hoy", "Julio", "Junio movida"}));
  const LineList after = diary.Lines();
  EXPECT_EQ(std::count(after.begin(), after.end(), "2030-08-01;Agosto"), 1);
}

TEST_F(CalendarSyncTest, AFailedWriteStopsTheSyncAndTheNextOneFinishesWithoutDoubles) {
  diary = MemoryDiary(kInStep);
  Sync();
  diary.Add("2030-08-01;Agosto");
  diary.Add("2030-08-02;Agosto dos");
  diary.Remove("2030-07-01;Julio");
  // Three changes are waiting, two additions and a removal. One write goes through and the next
  // fails, so the server is left half changed. The checks do not depend on which change got
  // through first.
  server.FailWritesAfter(1);
  EXPECT_THROW(Sync(), SyncError);
  // A negative number lifts the limit, so the next sync can write freely.
  server.FailWritesAfter(-1);
  Sync();
  EXPECT_EQ(server.Summaries(), (LineList{"Agosto", "Agosto dos", "Hoy", "Junio"}));
  EXPECT_EQ(diary.Sorted(), (LineList{"2030-05-10;Hoy", "2030-06-01;Junio", "2030-08-01;Agosto",
                                      "2030-08-02;Agosto dos"}));
}

TEST_F(CalendarSyncTest, ARecurringEventRollsForwardAtEachSyncWithoutBeingFetchedAgain) {
  server.Put("semanal",
             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//telefono//ES\r\n"
             "BEGIN:VEVENT\r\nUID:semanal\r\nDTSTAMP:20240101T000000Z\r\n"
             "DTSTART;VALUE=DATE:20300513\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Semanal\r\n"
             "END:VEVENT\r\nEND:VCALENDAR\r\n");
  Sync();
  // Gives the latest line of the weekly event, or an empty string if there is none. Sorting as
  // text is enough, because dates written year first sort by day.
  const auto last = [this] {
    LineList weekly;
    for (const std::string& line : diary.Lines())
      if (line.ends_with(";Semanal")) weekly.push_back(line);
    std::sort(weekly.begin(), weekly.end());
    return weekly.empty() ? std::string() : weekly.back();
  };
  // Occurrences are listed from today up to, but not including, the same day two years on. From 10
  // May 2030 that ends before 10 May 2032, itself a Monday of the series, so the last line is 3
  // May.
  EXPECT_EQ(last(), "2032-05-03;Semanal");
  // A month on, the same event (same ETag) gives the weeks of the new month two years ahead.
  SetClockForTesting(EncodeDate(2030, 6, 10) + 0.5);
  const std::size_t writes = server.Writes();
  const SyncReport report = Sync();
  // The end moves from 10 May to 10 June 2032, which lets in the Mondays 10, 17, 24 and 31 May and
  // 7 June: five lines.
  EXPECT_EQ(report.received, 5);
  EXPECT_EQ(last(), "2032-06-07;Semanal");
  EXPECT_EQ(server.Writes(), writes);
  EXPECT_EQ(server.Count(), 1u);
  // The weeks gone by stay in the diary as past lines.
  const LineList lines = diary.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "2030-05-13;Semanal"), 1);
}

// A phone's events keep what the diary does not show. The diary's zone is the events' own, so the
// lines' times read as written.
class PhoneEventTest : public CalendarSyncTest {
 protected:
  void SetUp() override {
    CalendarSyncTest::SetUp();
    // The value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag keeps an unset TZ apart from an empty one, so TearDown can put back either.
    const char* zone = std::getenv("TZ");
    hadZone_ = zone != nullptr;
    if (zone) zone_ = zone;
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", zone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    CalendarSyncTest::TearDown();
  }

 private:
  bool hadZone_ = false;
  std::string zone_;
};

// A one-hour meeting with an attendee and an alarm, neither of which appears in its diary line.
// The summary is UTF-8, so its \xc3\xb3 becomes \xf3 in the diary.
const char kMeeting[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//telefono//ES\r\nBEGIN:VEVENT\r\n"
    "UID:reunion-1\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Europe/Madrid:20300601T093000\r\nDTEND;TZID=Europe/Madrid:20300601T103000\r\n"
    "SUMMARY:Reuni\xc3\xb3n equipo\r\nATTENDEE;CN=Ana:mailto:ana@example.org\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Aviso\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

TEST_F(PhoneEventTest, AnEditedLineChangesItsEventInPlaceKeepingZoneLengthAlarmAndAttendees) {
  server.Put("reunion-1", kMeeting);
  Sync();
  const std::string line = "2030-06-01;09:30 Reuni\xf3n equipo";
  ASSERT_EQ(diary.Lines(), LineList{line});
  // The words on the same day, then the day and the time with the same words.
  diary.Edit(line, "2030-06-01;09:30 Reuni\xf3n equipo sala 2");
  // One line gone and one new on the same day are taken as an edit of the same event. The next
  // edit moves the day and the time but keeps the words, and is matched by those.
  EXPECT_EQ(Sync().changedOnServer, 1);
  diary.Edit("2030-06-01;09:30 Reuni\xf3n equipo sala 2",
             "2030-06-02;10:00 Reuni\xf3n equipo sala 2");
  const SyncReport report = Sync();
  EXPECT_EQ(report.changedOnServer, 1);
  EXPECT_EQ(report.sent + report.removedOnServer, 0);
  ASSERT_EQ(server.Count(), 1u);
  const std::string data = server.DataOf("Reuni\xc3\xb3n equipo sala 2");
  // The end moves with the start: 09:30 to 10:30 on 1 June becomes 10:00 to 11:00 on 2 June, still
  // one hour in the same zone.
  for (const char* kept : {"UID:reunion-1", "DTSTART;TZID=Europe/Madrid:20300602T100000",
                           "DTEND;TZID=Europe/Madrid:20300602T110000",
                           "ATTENDEE;CN=Ana:mailto:ana@example.org", "TRIGGER:-PT15M"})
    EXPECT_NE(data.find(kept), std::string::npos) << kept << " in\n" << data;
  // In step: nothing moves again.
  const SyncReport again = Sync();
  EXPECT_EQ(again.sent + again.received + again.removedHere + again.removedOnServer +
                again.changedOnServer,
            0);
  EXPECT_EQ(diary.Lines(), LineList{"2030-06-02;10:00 Reuni\xf3n equipo sala 2"});
}

TEST_F(PhoneEventTest, TwoEditsOnOneDayAreNoGuessAndGoAsRemovalsAndAdditions) {
  server.Put("reunion-1", kMeeting);
  server.Put("otra", PhoneEvent("otra", "20300601", "Otra"));
  server.Put("tercera", PhoneEvent("tercera", "20300603", "Tercera"));
  Sync();
  // Two lines vanish from 1 June and two others appear there, so nothing tells which replaced
  // which.
  diary = MemoryDiary({"2030-06-01;09:30 Primera", "2030-06-01;Segunda", "2030-06-03;Tercera"});
  Sync();
  // A new line is sent with all its text as the summary, time included, so "09:30 Primera" shows a
  // new event and not the meeting changed in place. The untouched third event keeps its UID.
  EXPECT_EQ(server.Summaries(), (LineList{"09:30 Primera", "Segunda", "Tercera"}));
  EXPECT_TRUE(server.DataOf("Tercera").find("UID:tercera") != std::string::npos);
}

TEST_F(PhoneEventTest, ALineOfARecurringEventRemovedBecomesAnExdateOfItsMaster) {
  server.Put("semanal",
             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//telefono//ES\r\n"
             "BEGIN:VEVENT\r\nUID:semanal\r\nDTSTAMP:20240101T000000Z\r\n"
             "DTSTART;TZID=Europe/Madrid:20300513T090000\r\n"
             "DTEND;TZID=Europe/Madrid:20300513T100000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
             "SUMMARY:Semanal\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  Sync();
  ASSERT_EQ(diary.Sorted(), (LineList{"2030-05-13;09:00 Semanal", "2030-05-20;09:00 Semanal",
                                      "2030-05-27;09:00 Semanal", "2030-06-03;09:00 Semanal"}));
  diary.Remove("2030-05-20;09:00 Semanal");
  EXPECT_EQ(Sync().changedOnServer, 1);
  const std::string data = server.DataOf("Semanal");
  // The exception carries the zone and the time of the occurrence, as DTSTART does, because an
  // EXDATE takes out the occurrence whose start it equals.
  EXPECT_NE(data.find("EXDATE;TZID=Europe/Madrid:20300520T090000"), std::string::npos) << data;
  // COUNT stays at 4 because it includes excluded occurrences: four weeks less the one of 20 May
  // leave three. Lowering it as well would also lose 3 June.
  EXPECT_NE(data.find("RRULE:FREQ=WEEKLY;COUNT=4"), std::string::npos) << data;
  // Another device reads three weeks; this diary keeps three, now and at the next sync.
  EXPECT_EQ(
      LinesOfCalendar(data, std::chrono::sys_days(std::chrono::year{2030} / std::chrono::May / 10))
          .Lines()
          .size(),
      3u);
  // The sync after the removal must not bring 20 May back from the rule.
  Sync();
  EXPECT_EQ(diary.Sorted(), (LineList{"2030-05-13;09:00 Semanal", "2030-05-27;09:00 Semanal",
                                      "2030-06-03;09:00 Semanal"}));
}

}  // namespace
