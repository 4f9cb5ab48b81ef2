// SPDX-License-Identifier: MIT
// The list box on screen: what counts as the user's click, the selection, the rows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TListBox.h"
#include "platform/runtime/Exceptions.h"

namespace {

class ShownListBox : public testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(300, 200);
    box.SetBounds(10, 10, 200, 132);
    for (int i = 0; i < 100; ++i) box.Items.Add("05/03/2024 cita " + std::to_string(i));
    box.OnClick = [this] { clicks.push_back(box.ItemIndex()); };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  }

  QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(box.Widget()); }
  QModelIndex Row(int row) const { return View()->model()->index(row, 0); }
  void ClickRow(int row) {
    View()->scrollTo(Row(row));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                      View()->visualRect(Row(row)).center());
  }

  TForm form;
  TListBox box{form};
  std::vector<int> clicks;
};

TEST_F(ShownListBox, SelectionByTheProgramRaisesNoClick) {
  EXPECT_EQ(box.ItemIndex(), -1);
  box.SetItemIndex(90);
  EXPECT_EQ(box.ItemIndex(), 90);
  EXPECT_TRUE(View()->viewport()->rect().contains(View()->visualRect(Row(90)).center()));
  box.SetItemIndex(-1);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ShownListBox, EveryMouseClickOnALineAndEveryKeyMoveRaisesClick) {
  ClickRow(3);
  ClickRow(3);  // the line already selected
  box.SetItemIndex(5);
  QTest::keyClick(View(), Qt::Key_Down);
  QTest::keyClick(View(), Qt::Key_Up);
  QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, View()->visualRect(Row(7)).center());
  EXPECT_EQ(box.ItemIndex(), 5);
  EXPECT_EQ(clicks, (std::vector<int>{3, 3, 6, 5}));
  // Ctrl+click keeps the line selected, as a single-selection list box does.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    View()->visualRect(Row(5)).center());
  EXPECT_EQ(box.ItemIndex(), 5);
}

// With no line selected, Down and Up select the first line, wherever Qt's current row was left,
// and raise the click as a keyboard move does.
TEST_F(ShownListBox, AnArrowWithNoSelectionSelectsTheFirstLine) {
  struct Case {
    const char* name;
    Qt::Key key;
    int selectedBefore;  // then cleared by the program
  };
  for (const Case& c :
       {Case{"Down, never selected", Qt::Key_Down, -1}, Case{"Up, never selected", Qt::Key_Up, -1},
        Case{"Down after line 5 was deselected", Qt::Key_Down, 5},
        Case{"Up after line 5 was deselected", Qt::Key_Up, 5}}) {
    SCOPED_TRACE(c.name);
    box.SetItemIndex(c.selectedBefore);
    box.SetItemIndex(-1);
    clicks.clear();
    // Taking the focus makes the first line Qt's current row, without selecting it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(View(), &focusIn);
    QTest::keyClick(View(), c.key);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(clicks, std::vector<int>{0});
  }
}

TEST_F(ShownListBox, EmptyingOrRemovingTheSelectedLineLeavesNoSelection) {
  box.SetItemIndex(4);
  box.Items.Delete(1);  // another line: the selection stays on its line
  EXPECT_EQ(box.ItemIndex(), 3);
  box.Items.Delete(3);
  EXPECT_EQ(box.ItemIndex(), -1);

  box.SetItemIndex(2);
  box.Items.BeginUpdate();
  box.Items.Add("05/03/2024 otra");
  box.Items.EndUpdate();
  EXPECT_EQ(box.ItemIndex(), -1);

  box.SetItemIndex(2);
  box.Items.Clear();
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(View()->model()->rowCount(), 0);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ShownListBox, RowsAreThirteenPixelsAndShowTheLinesText) {
  box.Items.Add(
      "05/03/2024 M\xE9"
      "dico");
  EXPECT_EQ(View()->visualRect(Row(0)).height(), 13);
  // A line takes the whole width: a click right of its text still hits it.
  EXPECT_EQ(View()->indexAt(QPoint(View()->viewport()->width() - 2, 20)), Row(1));
  EXPECT_EQ(View()->visualRect(Row(1)).top() - View()->visualRect(Row(0)).top(), 13);
  EXPECT_EQ(Row(100).data().toString(), QString::fromUtf8("05/03/2024 Médico"));
  EXPECT_FALSE(View()->model()->index(101, 0).data().isValid());
}

// Drawn as a list box is: the selected line a flat bar of the highlight colour with white text,
// and the line that has the focus framed by a dotted rectangle (every other pixel of its border
// inverted), on the selected line and on one that is not, with nothing else over its text.
TEST_F(ShownListBox, TheSelectedLineIsAFlatHighlightAndTheFocusADottedFrame) {
  const QColor highlight = View()->palette().color(QPalette::Highlight);
  const QColor panel = View()->palette().color(QPalette::Base);
  const auto inverted = [](QColor c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
  };
  struct Line {
    const char* name;
    int row;
    QColor fill, text;
  };
  box.SetItemIndex(0);
  View()->setFocus();
  ASSERT_TRUE(View()->hasFocus());
  for (const Line& line : {Line{"selected", 0, highlight, Qt::white},
                           Line{"current, not selected", 1, panel, Qt::black}}) {
    SCOPED_TRACE(line.name);
    if (line.row == 1) {
      View()->selectionModel()->clearSelection();
      View()->selectionModel()->setCurrentIndex(Row(1), QItemSelectionModel::NoUpdate);
      ASSERT_EQ(box.ItemIndex(), -1);
    }
    const QImage shot = View()->viewport()->grab().toImage();
    const QRect r = View()->visualRect(Row(line.row));
    int textPixels = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor seen = shot.pixelColor(x, y);
        const bool border = x == r.left() || x == r.right() || y == r.top() || y == r.bottom();
        if (border) {
          const QColor expected = (x + y) % 2 == 0 ? inverted(line.fill) : line.fill;
          ASSERT_EQ(seen, expected) << "border at " << x << "," << y;
        } else if (seen == line.text) {
          ++textPixels;
        } else {
          ASSERT_EQ(seen, line.fill) << "inside at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(textPixels, 20);
  }
}

TEST_F(ShownListBox, TheRowsOnScreenFollowEveryAdditionAndDeletion) {
  // 132 pixels show ten whole rows: the last line scrolled to the bottom is the tenth row.
  box.SetItemIndex(99);
  QApplication::processEvents();
  auto bottomRow = [&] { return View()->indexAt(QPoint(5, 9 * 13 + 6)).row(); };
  EXPECT_EQ(bottomRow(), 99);
  box.Items.Delete(99);
  QApplication::processEvents();
  EXPECT_EQ(bottomRow(), 98);  // no empty row below the last line
  box.Items.Add("05/03/2024 nueva");
  View()->scrollTo(Row(99));
  EXPECT_EQ(bottomRow(), 99);
  EXPECT_EQ(Row(99).data().toString(), QString("05/03/2024 nueva"));
  View()->scrollTo(Row(0));
  EXPECT_EQ(View()->indexAt(QPoint(5, 6)).row(), 0);
  EXPECT_EQ(View()->visualRect(Row(3)).top(), 3 * 13);
}

TEST_F(ShownListBox, AnErrorOfTheClickHandlerGoesToTheErrorReport) {
  std::string reported;
  SetMessageBoxAnswerer([&](const std::string& text, const std::string&, unsigned) {
    reported = text;
    return 1;
  });
  box.OnClick = [] { throw Exception("No va"); };
  ClickRow(2);
  SetMessageBoxAnswerer(nullptr);
  EXPECT_EQ(reported, "No va.");
}

TEST(HiddenListBox, ScrollsToTheLineSelectedBeforeItWasShown) {
  TForm form;
  TListBox box{form};
  form.SetClientSize(300, 200);
  box.SetBounds(10, 10, 200, 132);
  for (int i = 0; i < 100; ++i) box.Items.Add("linea " + std::to_string(i));
  box.SetItemIndex(80);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  QApplication::processEvents();
  auto* view = static_cast<QAbstractItemView*>(box.Widget());
  EXPECT_TRUE(
      view->viewport()->rect().contains(view->visualRect(view->model()->index(80, 0)).center()));
}

}  // namespace
