// SPDX-License-Identifier: MIT
// The month calendar: where the days stand, how the grid looks, how its date is set, stepped and
// picked by the user.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeySequence>
#include <QTest>
#include <array>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/MonthGrid.h"
#include "platform/controls/MonthLayout.h"
#include "platform/controls/TCalendar.h"
#include "platform/controls/TForm.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/FormatSettings.h"

using namespace std::chrono;

namespace {

TDateTime DateOf(int y, unsigned m, unsigned d) {
  return YmdToDate(year{y} / month{m} / day{d});
}

// A month as a printed calendar shows it: its six day rows, "." for a blank cell.
struct MonthCase {
  year_month month;
  int startOfWeek;
  std::array<const char*, 6> rows;
};
void PrintTo(const MonthCase& c, std::ostream* os) {
  *os << static_cast<int>(c.month.year()) << "-" << static_cast<unsigned>(c.month.month())
      << " from weekday " << c.startOfWeek;
}

class MonthLayoutTest : public testing::TestWithParam<MonthCase> {};

TEST_P(MonthLayoutTest, DaysStandAsInAPrintedCalendar) {
  const MonthCase& c = GetParam();
  for (int col = 0; col < kGridColumns; ++col)
    EXPECT_EQ(DayInCell(c.month, c.startOfWeek, 0, col), 0) << "the header row";
  for (int row = 1; row < kGridRows; ++row) {
    std::string shown;
    for (int col = 0; col < kGridColumns; ++col) {
      const int day = DayInCell(c.month, c.startOfWeek, row, col);
      if (col > 0) shown += ' ';
      shown += day == 0 ? "." : std::to_string(day);
      if (day != 0) {
        EXPECT_EQ(CellOfDay(c.month, c.startOfWeek, day), (GridCell{row, col})) << day;
      }
    }
    EXPECT_EQ(shown, c.rows[row - 1]) << "day row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthLayoutTest,
    testing::Values(
        // January 2024 begins on a Monday: its 1st opens the first day row.
        MonthCase{2024y / January,
                  1,
                  {"1 2 3 4 5 6 7", "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                   "22 23 24 25 26 27 28", "29 30 31 . . . .", ". . . . . . ."}},
        // September 2024 begins on a Sunday and has 30 days: the 30th opens the sixth row.
        MonthCase{2024y / September,
                  1,
                  {". . . . . . 1", "2 3 4 5 6 7 8", "9 10 11 12 13 14 15", "16 17 18 19 20 21 22",
                   "23 24 25 26 27 28 29", "30 . . . . . ."}},
        // 31-day months that begin on a Sunday or a Saturday use all six day rows.
        MonthCase{2024y / December,
                  1,
                  {". . . . . . 1", "2 3 4 5 6 7 8", "9 10 11 12 13 14 15", "16 17 18 19 20 21 22",
                   "23 24 25 26 27 28 29", "30 31 . . . . ."}},
        MonthCase{2022y / October,
                  1,
                  {". . . . . 1 2", "3 4 5 6 7 8 9", "10 11 12 13 14 15 16", "17 18 19 20 21 22 23",
                   "24 25 26 27 28 29 30", "31 . . . . . ."}},
        // February of a common year that begins on a Monday fills exactly four rows.
        MonthCase{2021y / February,
                  1,
                  {"1 2 3 4 5 6 7", "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                   "22 23 24 25 26 27 28", ". . . . . . .", ". . . . . . ."}},
        // Weeks from Sunday put a Sunday 1st in the first column.
        MonthCase{2024y / September,
                  0,
                  {"1 2 3 4 5 6 7", "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                   "22 23 24 25 26 27 28", "29 30 . . . . .", ". . . . . . ."}}));

class CalendarTest : public testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(504, 376);
    calendar.SetBounds(26, 12, 231, 153);
    calendar.SetStartOfWeek(1);
    calendar.SetCalendarDate(DateOf(2024, 9, 15) + 0.25);
    calendar.OnChange = [this] { ++changes; };
  }
  void TearDown() override { FormatSettings = savedSettings; }

  MonthGrid& Grid() { return *static_cast<MonthGrid*>(calendar.Widget()); }
  QPoint CentreOf(int row, int col) { return Grid().CellRect(row, col).center(); }
  void ShowForm() {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  }

  const TFormatSettings savedSettings = FormatSettings;
  TForm form;
  TCalendar calendar{form};
  int changes = 0;
};

TEST_F(CalendarTest, HeaderReadsTheLocaleDayNamesFromTheWeeksFirstDay) {
  FormatSettings.ShortDayNames = {"dom", "lun", "mar", Ansi("mié"), "jue", "vie", Ansi("sáb")};
  const QStringList fromMonday{"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
  for (int col = 0; col < kGridColumns; ++col) EXPECT_EQ(Grid().CellText(0, col), fromMonday[col]);

  calendar.SetStartOfWeek(0);
  EXPECT_EQ(Grid().CellText(0, 0), "dom");
  EXPECT_EQ(Grid().CellText(1, 0), "1");  // the Sunday 1st moves to the first column
  EXPECT_EQ(Grid().CellText(1, 6), "7");
}

TEST_F(CalendarTest, DrawsTheGridInItsColours) {
  EXPECT_EQ(CellSizeFor(231, 153, 1), (GridCellSize{32, 21}));
  const QImage image = Grid().grab().toImage();
  ASSERT_EQ(image.size(), QSize(231, 153));
  const QPalette& colours = Grid().palette();
  const QColor panel(206, 207, 231), silver(192, 192, 192), black(0, 0, 0);

  // The 15th stands in row 3, column 6 (x 198..229, y 66..86): highlighted, though unfocused,
  // with its number in the highlight-text colour.
  ASSERT_FALSE(Grid().hasFocus());
  EXPECT_EQ(image.pixelColor(198, 66), colours.color(QPalette::Highlight));
  EXPECT_EQ(image.pixelColor(229, 86), colours.color(QPalette::Highlight));
  bool numberDrawn = false;
  for (int x = 198; x <= 229; ++x) {
    for (int y = 66; y <= 86; ++y) {
      numberDrawn |= image.pixelColor(x, y) == colours.color(QPalette::HighlightedText);
    }
  }
  EXPECT_TRUE(numberDrawn);

  EXPECT_EQ(image.pixelColor(0, 0), colours.color(QPalette::Button));  // header cell
  EXPECT_EQ(image.pixelColor(10, 21), black);                          // under the header
  EXPECT_EQ(image.pixelColor(32, 5), black);                           // between header cells
  EXPECT_EQ(image.pixelColor(32, 30), silver);                         // between day cells
  EXPECT_EQ(image.pixelColor(10, 43), silver);                         // between day rows
  // The spare column right of the last one is the last column's line: black beside the header
  // ("dom"), silver beside the days.
  for (int y : {0, 10, 21}) EXPECT_EQ(image.pixelColor(230, y), black) << "y " << y;
  for (int y : {22, 50, 152}) EXPECT_EQ(image.pixelColor(230, y), silver) << "y " << y;
  EXPECT_EQ(image.pixelColor(229, 10), colours.color(QPalette::Button));  // "dom" itself
  EXPECT_EQ(image.pixelColor(229, 152), panel);                           // the last row's cell
  EXPECT_EQ(image.pixelColor(0, 22), panel);    // a blank cell before the 1st, no 3-D edge
  EXPECT_EQ(image.pixelColor(15, 32), panel);   // ... blank in the middle too
  EXPECT_EQ(image.pixelColor(80, 140), panel);  // a blank cell after the 30th
}

TEST_F(CalendarTest, FocusAddsADottedRectangleOnTheSelectedCell) {
  ShowForm();
  EXPECT_EQ(Grid().focusPolicy(), Qt::StrongFocus);
  Grid().setFocus();
  ASSERT_TRUE(Grid().hasFocus());
  const QImage image = Grid().grab().toImage();
  const QPalette& colours = Grid().palette();
  EXPECT_EQ(image.pixelColor(198, 66), colours.color(QPalette::HighlightedText));
  EXPECT_EQ(image.pixelColor(199, 66), colours.color(QPalette::Highlight));
  EXPECT_EQ(image.pixelColor(200, 66), colours.color(QPalette::HighlightedText));
}

TEST_F(CalendarTest, SettingTheDateStoresItAndRaisesOnChangeOnceInside) {
  TDateTime seen = 0;
  calendar.OnChange = [&] {
    ++changes;
    seen = calendar.CalendarDate();
  };
  const TDateTime withTime = DateOf(2023, 3, 8) + 0.75;
  calendar.SetCalendarDate(withTime);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seen, withTime);
  EXPECT_EQ(calendar.CalendarDate(), withTime);
  EXPECT_EQ(Grid().CellText(1, 2), "1");  // March 2023 is shown: it begins on a Wednesday

  calendar.SetCalendarDate(withTime);
  EXPECT_EQ(changes, 2);

  // An error of the handler belongs to whoever set the date.
  calendar.OnChange = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(calendar.SetCalendarDate(DateOf(2023, 3, 9)), std::runtime_error);
  EXPECT_EQ(calendar.CalendarDate(), DateOf(2023, 3, 9));
}

struct StepCase {
  TDateTime from;
  bool forward;
  TDateTime to;
  int changes;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.from << (c.forward ? " forward" : " back");
}

class MonthStepTest : public CalendarTest, public testing::WithParamInterface<StepCase> {};

TEST_P(MonthStepTest, KeepsTheDayOrTakesTheMonthsLast) {
  const StepCase& c = GetParam();
  calendar.SetCalendarDate(c.from);
  changes = 0;
  c.forward ? calendar.NextMonth() : calendar.PrevMonth();
  EXPECT_EQ(calendar.CalendarDate(), c.to);
  EXPECT_EQ(changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MonthStepTest,
    testing::Values(StepCase{DateOf(2023, 1, 31) + 0.5, true, DateOf(2023, 2, 28), 1},
                    StepCase{DateOf(2023, 2, 28), true, DateOf(2023, 3, 28), 1},
                    StepCase{DateOf(2024, 3, 31), false, DateOf(2024, 2, 29), 1},
                    StepCase{DateOf(2023, 12, 15), true, DateOf(2024, 1, 15), 1},
                    StepCase{DateOf(2024, 1, 10), false, DateOf(2023, 12, 10), 1},
                    // No step leaves the years 1 to 9999.
                    StepCase{DateOf(1, 1, 20) + 0.5, false, DateOf(1, 1, 20) + 0.5, 0},
                    StepCase{DateOf(9999, 12, 5), true, DateOf(9999, 12, 5), 0}));

TEST_F(CalendarTest, ReleasingTheMouseOnADayPicksIt) {
  ShowForm();
  const QPoint the20th = CentreOf(4, 4);
  QTest::mousePress(&Grid(), Qt::LeftButton, {}, the20th);
  EXPECT_EQ(changes, 0);  // the press alone picks nothing
  QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, the20th);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(calendar.CalendarDate(), DateOf(2024, 9, 20));
}

// The day under the release counts, wherever the press was: on another day, on a blank cell or
// on the weekday names.
TEST_F(CalendarTest, APressDraggedToAnotherDayPicksTheDayUnderTheRelease) {
  ShowForm();
  const struct {
    QPoint press, release;
    unsigned day;
  } drags[] = {
      {CentreOf(4, 0), CentreOf(4, 1), 17},  // Monday 16th to Tuesday 17th
      {CentreOf(1, 0), CentreOf(2, 2), 4},   // a blank cell before the 1st to the 4th
      {CentreOf(0, 3), CentreOf(5, 0), 23},  // the weekday names to the 23rd
  };
  int expectedChanges = 0;
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.day);
    QTest::mousePress(&Grid(), Qt::LeftButton, {}, drag.press);
    QTest::mouseMove(&Grid(), drag.release);
    QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, drag.release);
    EXPECT_EQ(changes, ++expectedChanges);
    EXPECT_EQ(calendar.CalendarDate(), DateOf(2024, 9, drag.day));
  }
}

TEST_F(CalendarTest, PicksNothingOffADayOrOnTheSelectedOne) {
  ShowForm();
  const struct {
    QPoint press, release;
  } misses[] = {
      {CentreOf(4, 0), CentreOf(0, 1)},  // a press on a day released on the weekday names
      {CentreOf(1, 0), CentreOf(1, 0)},  // a blank cell before the 1st
      {CentreOf(6, 3), CentreOf(6, 3)},  // a blank cell after the 30th
      {CentreOf(0, 3), CentreOf(0, 3)},  // the weekday names
      {CentreOf(3, 6), CentreOf(3, 6)},  // the 15th, already selected
      {CentreOf(4, 0), CentreOf(3, 6)},  // a press on a day released on the selected one
  };
  for (const auto& miss : misses) {
    QTest::mousePress(&Grid(), Qt::LeftButton, {}, miss.press);
    QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, miss.release);
  }
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(calendar.CalendarDate(), DateOf(2024, 9, 15) + 0.25);
}

TEST_F(CalendarTest, AnErrorOfAPickGoesToTheErrorReport) {
  ShowForm();
  std::string reported;
  SetMessageBoxAnswerer([&](const std::string& text, const std::string&, unsigned) {
    reported = text;
    return 1;
  });
  calendar.OnChange = [] { throw std::runtime_error("handler failed"); };
  QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CentreOf(4, 4));  // the 20th
  SetMessageBoxAnswerer({});
  EXPECT_NE(reported.find("handler failed"), std::string::npos);
  EXPECT_EQ(calendar.CalendarDate(), DateOf(2024, 9, 20));
}

struct KeyCase {
  unsigned fromDay;
  Qt::Key key;
  unsigned toDay;  // fromDay: the move would leave September
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "day " << c.fromDay << " key " << QKeySequence(c.key).toString().toStdString();
}

class ArrowKeyTest : public CalendarTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ArrowKeyTest, MovesByDayOrWeekWithinTheMonth) {
  const KeyCase& c = GetParam();
  calendar.SetCalendarDate(DateOf(2024, 9, c.fromDay) + 0.25);
  changes = 0;
  QTest::keyClick(&Grid(), c.key);
  const bool moves = c.toDay != c.fromDay;
  EXPECT_EQ(changes, moves ? 1 : 0);
  EXPECT_EQ(calendar.CalendarDate(),
            moves ? DateOf(2024, 9, c.toDay) : DateOf(2024, 9, c.fromDay) + 0.25);
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowKeyTest,
                         testing::Values(KeyCase{15, Qt::Key_Right, 16},
                                         KeyCase{15, Qt::Key_Left, 14},
                                         KeyCase{15, Qt::Key_Down, 22}, KeyCase{15, Qt::Key_Up, 8},
                                         KeyCase{1, Qt::Key_Left, 1},
                                         KeyCase{30, Qt::Key_Right, 30}, KeyCase{7, Qt::Key_Up, 7},
                                         KeyCase{24, Qt::Key_Down, 24}));

}  // namespace
