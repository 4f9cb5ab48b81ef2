// SPDX-License-Identifier: MIT
// The main window's commands, driven as the user drives them: buttons, the calendar, the lists,
// with the input dialog and the message boxes answered by the test.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/TextFile.h"
#include "support/ErrorOf.h"
#include "support/MainWindowFixture.h"
#include "ui/TarvelFiles.h"

// Sits outside the anonymous namespace because googletest finds PrintTo by argument-dependent
// lookup, which searches the namespace of FileOp. Failure messages and test listings then show the
// operation's name instead of its raw value.
void PrintTo(FileOp op, std::ostream* os) {
  *os << FileOpName(op);
}

namespace {

using Texts = std::vector<std::string>;

// One opening of the input dialog as the answerer in SetUp saw it, so a test can check afterwards
// what the user was asked and how many times.
struct Question {
  std::string caption;
  std::string prompt;
  std::string defaultText;
};

// Base of the window's command tests. The answerer stands in for the user at the input dialog: it
// logs each question in questions and hands out answers from the front of the queue, so a test
// queues its answers before it clicks.
class CommandsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetInputBoxAnswerer([this](const std::string& caption, const std::string& prompt,
                               const std::string& defaultText) -> std::optional<std::string> {
      questions.push_back({caption, prompt, defaultText});
      // A dialog no test planned for fails the test and is answered as cancelled, so the command
      // under test still returns.
      if (answers.empty()) {
        ADD_FAILURE() << "the input dialog was not expected";
        return std::nullopt;
      }
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    });
    ActualizarFecha();
  }
  void TearDown() override {
    // The answerer holds this, so it is taken away before the fixture goes.
    SetInputBoxAnswerer({});
    MainWindowTest::TearDown();
  }

  // The appointments file as given, loaded into the window; its messages are forgotten.
  void Load(const std::string& file) {
    WriteFileBytes(kAppointmentsFile, file);
    CargarCitas();
    // A loaded line that is already past can bring up a message of its own. Clearing here lets
    // tests that load such a line still expect messages to be empty after their command.
    messages.clear();
  }
  // timeOfDay is a fraction of a day added to the date: 0.25 is 06:00 and 0.75 is 18:00.
  void GoTo(int year, int month, int day, double timeOfDay = 0) {
    window->calCalendario.SetCalendarDate(EncodeDate(year, month, day) + timeOfDay);
  }
  // The answer must be queued before the click, because the dialog is answered while the click is
  // being handled. No answer (nullopt) is Cancel; an empty string is an accepted but empty text.
  void Add(std::optional<std::string> answer) {
    answers.push_back(std::move(answer));
    window->spdNuevo.Click();
  }
  std::string File() const { return ReadFileBytes(kAppointmentsFile); }
  // The window keeps each appointment twice. The visible lists show it as "05/03/2024 uno", and
  // the hidden ones hold the line as the file has it, "2024-03-05;uno". Both must stay in the same
  // order, since a position picked in the visible list is used on the hidden one.
  Texts Upcoming() const { return Lines(window->lstCalendario); }
  Texts UpcomingStored() const { return Lines(window->lstCalendarioOculto); }
  Texts Past() const { return Lines(window->lstCalendarioViejo); }
  Texts PastStored() const { return Lines(window->LstCalendarioViejoOculto); }
  int Selected() const { return window->lstCalendario.ItemIndex(); }

  std::deque<std::optional<std::string>> answers;
  std::vector<Question> questions;
};

// --- "Añadir cita" ---

TEST_F(CommandsTest, AdditionCancelledOrEmptyWritesNothing) {
  for (const std::optional<std::string>& answer : {std::optional<std::string>{}, {""}}) {
    Add(answer);
    EXPECT_FALSE(FileExists(kAppointmentsFile));
    EXPECT_TRUE(UpcomingStored().empty());
    EXPECT_TRUE(Upcoming().empty());
  }
  // Two questions show that the dialog did open both times, so nothing was written because of the
  // answer and not because the button did nothing.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].caption, "5 marzo 2024");
  EXPECT_EQ(questions[0].prompt, Ansi("Introduzca la descripción"));
  EXPECT_EQ(questions[0].defaultText, "");
  EXPECT_TRUE(messages.empty());
}

// Descriptions are raw bytes here: "\xE1" is "á" and "\x80" is the euro sign in Windows-1252, and
// neither byte is valid UTF-8 by itself.
class AdditionAsTyped : public CommandsTest, public testing::WithParamInterface<const char*> {};

TEST_P(AdditionAsTyped, IsStoredAndShownUnchanged) {
  const std::string description = GetParam();
  Add(description);
  EXPECT_EQ(File(), "2024-03-05;" + description + "\r\n");
  EXPECT_EQ(Upcoming(), Texts{"05/03/2024 " + description});
}

// Blanks are a description, unlike the empty text, and are not trimmed. With " a;b ;c " the stored
// line has three semicolons, and only the first one separates the date from the text.
INSTANTIATE_TEST_SUITE_P(BlanksSemicolonsAndAccents, AdditionAsTyped,
                         testing::Values("   ", ";", " a;b ;c ", "\xE1rbol \x80"));

// Today is 5 March, so a line for the 4th goes straight to the past lists, yet it is still written
// to the file. The next addition writes the file without it, and the message count staying at 1
// shows that nothing is announced again.
TEST_F(CommandsTest, AdditionOnPastDayIsAnnouncedAndLeavesAtNextWrite) {
  GoTo(2024, 3, 4);
  Add("viejo");
  EXPECT_EQ(File(), "2024-03-04;viejo\r\n");
  EXPECT_EQ(PastStored(), Texts{"2024-03-04;viejo"});
  EXPECT_EQ(Past(), Texts{"04/03/2024 viejo"});
  EXPECT_TRUE(Upcoming().empty());
  ASSERT_EQ(MessageTexts(), Texts{"Hay citas caducadas"});
  // With the information icon and the window's caption, the day's date at that moment.
  EXPECT_EQ(messages[0].style, 64u);
  EXPECT_EQ(messages[0].caption, "4 marzo 2024");

  GoTo(2024, 3, 6);
  Add("nuevo");
  EXPECT_EQ(File(), "2024-03-06;nuevo\r\n");
  EXPECT_TRUE(PastStored().empty());
  EXPECT_TRUE(Past().empty());
  EXPECT_EQ(messages.size(), 1u);
}

// The new line sorts before "dentista" on the same day, so the old selection at 0 would now point
// at another appointment; hence -1. The calendar keeps its 06:00, while the file takes the date
// alone.
TEST_F(CommandsTest, AdditionLeavesNoSelectionAndKeepsCalendarAndCaption) {
  Load("2024-03-10;dentista\r\n");
  GoTo(2024, 3, 10, 0.25);
  ASSERT_EQ(Selected(), 0);
  Add("comprar pan");
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(2024, 3, 10) + 0.25);
  EXPECT_EQ(window->Caption(), "10 marzo 2024");
  EXPECT_EQ(Upcoming(), (Texts{"10/03/2024 comprar pan", "10/03/2024 dentista"}));
  EXPECT_EQ(File(), "2024-03-10;comprar pan\r\n2024-03-10;dentista\r\n");
}

// --- "Eliminar cita" ---

TEST_F(CommandsTest, DeletionTakesTheCalendarsSelectionAndWritesOnlyLater) {
  const std::string file = "2024-03-06;uno\r\n2024-03-07;dos\r\n2024-03-08;tres\r\n";
  Load(file);
  GoTo(2024, 3, 7);
  ASSERT_EQ(Selected(), 1);
  GoTo(2024, 3, 20);  // no appointment that day: the selection stays on "dos"
  ASSERT_EQ(Selected(), 1);

  window->spdEliminar.Click();
  EXPECT_EQ(Upcoming(), (Texts{"06/03/2024 uno", "08/03/2024 tres"}));
  EXPECT_EQ(UpcomingStored(), (Texts{"2024-03-06;uno", "2024-03-08;tres"}));
  EXPECT_EQ(Selected(), -1);
  // Deleting changes the lists alone; the file still has all three lines until something writes
  // it.
  EXPECT_EQ(File(), file);

  // With nothing selected, a second click must not remove another line.
  window->spdEliminar.Click();
  EXPECT_EQ(UpcomingStored(), (Texts{"2024-03-06;uno", "2024-03-08;tres"}));

  // The addition writes the whole list, and this is what finally drops "dos" from the file. The
  // new line is dated the 20th because the calendar was left there.
  Add("cuatro");
  EXPECT_EQ(File(), "2024-03-06;uno\r\n2024-03-08;tres\r\n2024-03-20;cuatro\r\n");
}

// --- Month steps and "Hoy" ---

struct MonthSteps {
  int year, month, day;
  bool forward;
  std::vector<std::pair<TDateTime, const char*>> after;  // date and caption after each step
};

// Readable names for the cases in test listings.
void PrintTo(const MonthSteps& p, std::ostream* os) {
  *os << p.day << "/" << p.month << "/" << p.year << (p.forward ? " forward" : " back");
}

// Each case clicks the same arrow once per entry in after, starting from the given day, so a case
// can check how one step builds on the one before.
class MonthStepTest : public CommandsTest, public testing::WithParamInterface<MonthSteps> {};

TEST_P(MonthStepTest, KeepsTheDayOrTakesTheMonthsLast) {
  const MonthSteps& p = GetParam();
  // The start has a time of 18:00 but the expected dates are whole days, so a month step drops the
  // time of day.
  GoTo(p.year, p.month, p.day, 0.75);
  for (const auto& [date, caption] : p.after) {
    (p.forward ? window->spdDespues : window->spdAntes).Click();
    EXPECT_EQ(window->calCalendario.CalendarDate(), date);
    EXPECT_EQ(window->Caption(), caption);
  }
  EXPECT_TRUE(messages.empty());
}

// From 31 January 2023 the first step is cut to 28 February, and the second goes to 28 March, not
// the 31st: the original day is not remembered. 31 March 2024 goes back to the 29th, as 2024 is a
// leap year. The other two cases cross the year's end in each direction.
INSTANTIATE_TEST_SUITE_P(
    Edges, MonthStepTest,
    testing::Values(MonthSteps{2023,
                               1,
                               31,
                               true,
                               {{EncodeDate(2023, 2, 28), "28 febrero 2023"},
                                {EncodeDate(2023, 3, 28), "28 marzo 2023"}}},
                    MonthSteps{2024, 3, 31, false, {{EncodeDate(2024, 2, 29), "29 febrero 2024"}}},
                    MonthSteps{2023, 12, 15, true, {{EncodeDate(2024, 1, 15), "15 enero 2024"}}},
                    MonthSteps{
                        2024, 1, 10, false, {{EncodeDate(2023, 12, 10), "10 diciembre 2023"}}}));

// Dates run from year 1 to year 9999. A step that would leave that range keeps the date as it was,
// with no error and no message.
TEST_F(CommandsTest, MonthStepsStopAtTheFirstAndLastYears) {
  GoTo(1, 1, 15);
  window->spdAntes.Click();
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(1, 1, 15));
  GoTo(9999, 12, 15);
  window->spdDespues.Click();
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(9999, 12, 15));
  EXPECT_TRUE(messages.empty());
}

// One step from 5 March lands on 5 April. The file has "b" before "a", but the list is sorted, so
// index 0 is "a".
TEST_F(CommandsTest, MonthStepSelectsTheNewDaysFirstAppointment) {
  Load("2024-04-05;b\r\n2024-04-05;a\r\n");
  window->spdDespues.Click();
  EXPECT_EQ(window->Caption(), "5 abril 2024");
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Upcoming()[0], "05/04/2024 a");
}

// The calendar already stands on today, so the date does not change on the click. Caption and
// selection are first set wrong by hand, so they come out right only if the command refreshes them
// itself.
TEST_F(CommandsTest, TodayOnTodayStillRefreshesCaptionAndSelection) {
  Load("2024-03-05;uno\r\n2024-03-05;dos\r\n2024-03-09;tres\r\n");
  window->SetCaption("otro");
  window->lstCalendario.SetItemIndex(2);
  window->spdHoy.Click();
  EXPECT_EQ(window->calCalendario.CalendarDate(), Now());
  EXPECT_EQ(window->Caption(), "5 marzo 2024");
  EXPECT_EQ(Selected(), 0);
}

// --- Picking an appointment ---

TEST_F(CommandsTest, PickedSecondAppointmentOfADayStaysSelected) {
  Load("2024-03-06;x\r\n2024-03-12;a\r\n2024-03-12;b\r\n");
  window->lstCalendario.SetItemIndex(2);
  window->lstCalendarioClick(nullptr);
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(2024, 3, 12));
  EXPECT_EQ(window->Caption(), "12 marzo 2024");
  EXPECT_EQ(Selected(), 2);
}

// --- "Modificar fecha" ---

const std::string kWithPast = "2024-03-01;pasada\r\n2024-03-10;futura\r\n";

// The first file has no past appointment; the second has one, but it is not selected. In both
// cases the command ends before it opens the dialog.
TEST_F(CommandsTest, NewDateNeedsASelectedPastAppointment) {
  for (const std::string& file : {std::string("2024-03-10;futura\r\n"), kWithPast}) {
    Load(file);
    window->spdModificarFecha.Click();
    EXPECT_EQ(File(), file);
  }
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(messages.empty());
}

// A missing answer is Cancel. error is the text that ErrorOf gives back, empty for the answers
// that are dropped silently.
struct RefusedDate {
  std::optional<std::string> answer;
  const char* error;
};

void PrintTo(const RefusedDate& p, std::ostream* os) {
  *os << (p.answer ? "\"" + *p.answer + "\"" : std::string("Cancel"));
}

class RefusedDateTest : public CommandsTest, public testing::WithParamInterface<RefusedDate> {};

TEST_P(RefusedDateTest, ChangesNothing) {
  Load(kWithPast);
  window->lstCalendarioViejo.SetItemIndex(0);
  answers.push_back(GetParam().answer);
  // The handler is called directly, so ErrorOf receives the error it raises.
  EXPECT_EQ(ErrorOf([&] { window->spdModificarFechaClick(nullptr); }), GetParam().error);

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].caption, "5 marzo 2024");
  EXPECT_EQ(questions[0].prompt, "Introduzca la nueva fecha");
  // The dialog proposes the appointment's own date, whereas its caption is the calendar's day, 5
  // March.
  EXPECT_EQ(questions[0].defaultText, "01/03/2024");
  EXPECT_EQ(File(), kWithPast);
  EXPECT_EQ(PastStored(), Texts{"2024-03-01;pasada"});
  EXPECT_EQ(Past(), Texts{"01/03/2024 pasada"});
  EXPECT_EQ(Upcoming(), Texts{"10/03/2024 futura"});
  EXPECT_TRUE(messages.empty());
}

// Today is 5 March, so 4 March is the latest date refused. Past dates are ignored without a word;
// text that is no date raises an error.
INSTANTIATE_TEST_SUITE_P(CancelEmptyPastOrNoDate, RefusedDateTest,
                         testing::Values(RefusedDate{std::nullopt, ""}, RefusedDate{"", ""},
                                         RefusedDate{"01/03/2024", ""},
                                         RefusedDate{"04/03/2024", ""},
                                         RefusedDate{"palabra", "'palabra' is not a valid date"}));

// file is the whole file after the change and shown the upcoming list, both in date order.
struct AcceptedDate {
  const char* answer;
  const char* file;
  Texts shown;
};

void PrintTo(const AcceptedDate& p, std::ostream* os) {
  *os << p.answer;
}

class AcceptedDateTest : public CommandsTest, public testing::WithParamInterface<AcceptedDate> {};

TEST_P(AcceptedDateTest, MovesTheAppointmentToUpcoming) {
  Load(kWithPast);
  window->lstCalendarioViejo.SetItemIndex(0);
  answers.push_back(GetParam().answer);
  window->spdModificarFecha.Click();
  EXPECT_EQ(File(), GetParam().file);
  EXPECT_EQ(Upcoming(), GetParam().shown);
  EXPECT_TRUE(PastStored().empty());
  EXPECT_TRUE(Past().empty());
  EXPECT_TRUE(messages.empty());
}

// Today itself counts as upcoming. Moved to the 5th, the line goes before the one of the 10th;
// moved to the 20th, it goes after it.
INSTANTIATE_TEST_SUITE_P(TodayOrLater, AcceptedDateTest,
                         testing::Values(AcceptedDate{"05/03/2024",
                                                      "2024-03-05;pasada\r\n2024-03-10;futura\r\n",
                                                      {"05/03/2024 pasada", "10/03/2024 futura"}},
                                         AcceptedDate{"20/03/2024",
                                                      "2024-03-10;futura\r\n2024-03-20;pasada\r\n",
                                                      {"10/03/2024 futura", "20/03/2024 pasada"}}));

// The description is 262 characters long, 255 times "k" and then "cortado", so the cut falls
// exactly before "cortado".
TEST_F(CommandsTest, NewDateKeepsTheFirst255CharactersOfTheDescription) {
  const std::string kept(255, 'k');
  Load("2024-03-01;" + kept + "cortado\r\n");
  window->lstCalendarioViejo.SetItemIndex(0);
  answers.push_back("05/03/2024");
  window->spdModificarFecha.Click();
  EXPECT_EQ(File(), "2024-03-05;" + kept + "\r\n");
}

// --- Showing the past appointments ---

TEST_F(CommandsTest, HeightToggleOpensOnlyFromTheCollapsedHeight) {
  // Heights of 410 and 300 open to 540, while 450 and 540 close to 410: a height above the
  // collapsed one counts as open, even if it is not the full 540.
  for (const auto& [before, after] : {std::pair{410, 540}, {540, 410}, {450, 410}, {300, 540}}) {
    window->SetHeight(before);
    window->spdVerViejo.Click();
    EXPECT_EQ(window->Height(), after) << "from " << before;
  }
}

// --- A write that fails inside an addition ---

class FailedWriteTest : public CommandsTest, public testing::WithParamInterface<FileOp> {};

// "dos" sorts between the other two lines. Left behind in the hidden list alone, it would sit at
// index 1, and deleting the visible "tres" at index 1 would remove "dos" instead. The deletion at
// the end checks exactly this.
TEST_P(FailedWriteTest, TakesTheNewLineOutSoDeletionStillHitsWhatIsShown) {
  const std::string file = "2024-03-06;uno\r\n2024-03-08;tres\r\n";
  Load(file);
  GoTo(2024, 3, 7);
  answers.push_back("dos");
  // Armed after Load, so that the failure hits the addition and not the loading. ENOSPC is 28 on
  // Linux, hence the error text.
  FailFileOperation(GetParam(), ENOSPC);
  EXPECT_EQ(ErrorOf([&] { window->spdNuevoClick(nullptr); }), "I/O error 28");
  EXPECT_EQ(UpcomingStored(), (Texts{"2024-03-06;uno", "2024-03-08;tres"}));
  EXPECT_EQ(Upcoming(), (Texts{"06/03/2024 uno", "08/03/2024 tres"}));
  EXPECT_EQ(File(), file);

  window->lstCalendario.SetItemIndex(1);
  window->spdEliminar.Click();
  EXPECT_EQ(UpcomingStored(), Texts{"2024-03-06;uno"});
  EXPECT_EQ(Upcoming(), Texts{"06/03/2024 uno"});
}

INSTANTIATE_TEST_SUITE_P(EachStepOfTheWrite, FailedWriteTest,
                         testing::Values(FileOp::Open, FileOp::Write, FileOp::Sync, FileOp::Chmod,
                                         FileOp::Close, FileOp::Rename),
                         [](const testing::TestParamInfo<FileOp>& info) {
                           std::string name = FileOpName(info.param);
                           // googletest allows no spaces in the names of parameterized tests.
                           std::erase(name, ' ');
                           return name;
                         });

// The same undo for a changed date: "2024-03-05;pasada" must not stay among the upcoming lines
// when the file could not be written.
TEST_F(CommandsTest, FailedWriteOfANewDateTakesTheNewLineOut) {
  Load(kWithPast);
  window->lstCalendarioViejo.SetItemIndex(0);
  answers.push_back("05/03/2024");
  FailFileOperation(FileOp::Write, ENOSPC);
  EXPECT_EQ(ErrorOf([&] { window->spdModificarFechaClick(nullptr); }), "I/O error 28");
  EXPECT_EQ(UpcomingStored(), Texts{"2024-03-10;futura"});
  EXPECT_EQ(Upcoming(), Texts{"10/03/2024 futura"});
  EXPECT_EQ(File(), kWithPast);
}

// The write went through and the reload failed: the file holds the new line, and whatever the
// window shows must still be what its hidden list holds, line for line. (A day has passed since
// the load, so a line has become past and the file is read back.)
TEST_F(CommandsTest, FailedReloadAfterAnAdditionKeepsTheListsInStep) {
  Load("2024-03-06;uno\r\n2024-03-08;tres\r\n");
  // Noon on 7 March makes "uno", of the 6th, a past line.
  SetClockForTesting(EncodeDate(2024, 3, 7) + 0.5);
  GoTo(2024, 3, 7);
  answers.push_back("dos");
  // The write's open of the old file, then the reload's.
  FailFileOperation(FileOp::Open, EMFILE, 2);
  EXPECT_EQ(ErrorOf([&] { window->spdNuevoClick(nullptr); }), "Too many open files");
  EXPECT_EQ(File(), "2024-03-06;uno\r\n2024-03-07;dos\r\n2024-03-08;tres\r\n");
  const Texts stored = UpcomingStored();
  const Texts shown = Upcoming();
  // The loop indexes both lists by the same position, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(shown.size(), stored.size());
  // "06/03/2024 " and "2024-03-06;" are both 11 characters long, so what follows is the
  // description in either form and can be compared directly.
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(shown[i].substr(11), stored[i].substr(11)) << "line " << i;
}

}  // namespace
