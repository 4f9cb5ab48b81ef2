// SPDX-License-Identifier: MIT
// What assistive tools see of the windows through Qt's accessibility: the role, name and actions
// of every control, presses that run the buttons' commands, the calendar as a table of dates.
#include "platform/controls/Accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/WinExec.h"
#include "support/WindowCommands.h"

namespace {

// Qt keeps and owns the interfaces it hands out: callers must not delete them, and get null where
// it has none for the widget.
QAccessibleInterface* Of(const TControl& control) {
  return QAccessible::queryAccessibleInterface(control.Widget());
}
QAccessibleInterface* Of(const TForm& form) {
  return QAccessible::queryAccessibleInterface(form.Widget());
}
// Names are compared as code page 1252 bytes, the form that the Ansi texts in the tables below
// have. A plain UTF-8 literal with an accent would not match.
std::string NameOf(QAccessibleInterface* iface) {
  return ToCp1252(iface->text(QAccessible::Name));
}
// An object without actions may have no action interface at all, so the pointer is tested before
// it is asked for its names.
bool Pressable(QAccessibleInterface* iface) {
  QAccessibleActionInterface* actions = iface->actionInterface();
  return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}
// A failed ASSERT leaves only this function: the press is skipped and the test marked as failed,
// but the caller goes on.
void DoPress(QAccessibleInterface* iface) {
  ASSERT_TRUE(Pressable(iface));
  iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// One row of the expected tree. An empty key means that the control has no shortcut; it is read
// only for controls that can be pressed.
struct Seen {
  const char* control;
  const TControl* widget;
  QAccessible::Role role;
  std::string name;
  bool pressable;
  const char* key;  // the press action's key binding
};

void ExpectSeen(const Seen& s) {
  // The rows are checked by the same lines of code, so the trace is what tells which control
  // failed. A missing interface ends this row only.
  SCOPED_TRACE(s.control);
  QAccessibleInterface* iface = Of(*s.widget);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), s.role);
  EXPECT_EQ(NameOf(iface), s.name);
  EXPECT_EQ(Pressable(iface), s.pressable);
  if (s.pressable) {
    // No shortcut must give an empty list, not a list holding an empty text.
    EXPECT_EQ(
        iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        s.key[0] ? QStringList{QString::fromLatin1(s.key)} : QStringList{});
  }
}

// The window's accessible children, which must be exactly the controls of the table.
std::set<const QObject*> ChildrenOf(QAccessibleInterface* window) {
  // The controls are told apart by their objects and not by their names, because names repeat:
  // "Citas" belongs to both a label and a list, and "Notas" to a label and the notes pane.
  std::set<const QObject*> children;
  for (int i = 0; i < window->childCount(); ++i) {
    QAccessibleInterface* child = window->child(i);
    EXPECT_NE(child, nullptr);
    if (!child) continue;
    // child and indexOfChild must agree, since assistive tools walk the tree in both directions.
    EXPECT_EQ(window->indexOfChild(child), i);
    children.insert(child->object());
  }
  return children;
}
std::set<const QObject*> WidgetsOf(const std::vector<Seen>& table) {
  std::set<const QObject*> widgets;
  for (const Seen& s : table) widgets.insert(s.widget->Widget());
  return widgets;
}

using B = QAccessible::Role;

class AccessibilityTest : public ShownWindowTest {};

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasItsRoleNameAndActions) {
  TfrmTarvel& w = *window;
  const std::vector<Seen> table = {
      {"imgFondo", &w.imgFondo, B::Graphic, "Mi tarvel", false, ""},
      {"spdNuevo", &w.spdNuevo, B::Button, Ansi("Añadir cita"), true, "Ctrl+N"},
      {"spdEliminar", &w.spdEliminar, B::Button, "Eliminar cita", true, "Del"},
      {"spdAntes", &w.spdAntes, B::Button, "Retroceder un mes", true, "Ctrl+PgUp"},
      {"spdHoy", &w.spdHoy, B::Button, "Hoy", true, "Ctrl+T"},
      {"spdDespues", &w.spdDespues, B::Button, "Avanzar un mes", true, "Ctrl+PgDown"},
      {"spdModificarFecha", &w.spdModificarFecha, B::Button, "Modificar fecha", true, "Ctrl+M"},
      {"spdVerViejo", &w.spdVerViejo, B::Button, "Citas pasadas", true, "Ctrl+H"},
      {"Label1", &w.Label1, B::StaticText, "Notas", false, ""},
      {"Label2", &w.Label2, B::StaticText, "Citas", false, ""},
      {"Label3", &w.Label3, B::StaticText, "Citas pasadas", false, ""},
      {"Label5", &w.Label5, B::StaticText,
       Ansi(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "), false, ""},
      {"spdAcerca", &w.spdAcerca, B::Button, "Acerca de...", true, "F1"},
      {"lstCalendario", &w.lstCalendario, B::List, "Citas", false, ""},
      {"calCalendario", &w.calCalendario, B::Table, "marzo 2024", false, ""},
      {"mmoNotas", &w.mmoNotas, B::EditableText, "Notas", false, ""},
      {"lstCalendarioViejo", &w.lstCalendarioViejo, B::List, "Citas pasadas", false, ""},
  };
  for (const Seen& s : table) ExpectSeen(s);

  QAccessibleInterface* frame = Of(w);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(NameOf(frame), "10 marzo 2024");
  // The hidden lists are storage, and the blank label over the notes pane's edge is a patch of
  // colour: neither is in the tree.
  EXPECT_EQ(ChildrenOf(frame), WidgetsOf(table));
}

// The application is named as the program is, its display name left unset (the X11 platform
// would append it to every window title), and the windows are its children.
TEST_F(AccessibilityTest, TheApplicationIsMiTarvel) {
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->role(), QAccessible::Application);
  EXPECT_EQ(NameOf(app), "Mi Tarvel");
  // Qt gives the application's name when no display name is set, so the two being equal is how an
  // unset one shows.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
  bool found = false;
  for (int i = 0; i < app->childCount(); ++i) {
    QAccessibleInterface* child = app->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(app->indexOfChild(child), i);
    // Other windows may be among the children as well; it is enough that the main window is one of
    // them.
    found = found || child->object() == window->Widget();
  }
  EXPECT_TRUE(found);
}

// Every object of the tree that claims the keyboard focus, depth first.
void CollectFocused(QAccessibleInterface* iface, std::vector<std::string>& focused) {
  // A parent may give null for a child, which is passed over here so that the callers need no test
  // of their own.
  if (!iface) return;
  if (iface->state().focused) focused.push_back(NameOf(iface));
  for (int i = 0; i < iface->childCount(); ++i) CollectFocused(iface->child(i), focused);
}
// Starts at the application and not at the window, so a second claim in another window would be
// found too.
std::vector<std::string> Focused() {
  std::vector<std::string> focused;
  CollectFocused(QAccessible::queryAccessibleInterface(qApp), focused);
  return focused;
}

// One object at a time: the notes pane itself (not the area it draws in), the selected day
// (not the calendar's table), the list's line the keyboard is on (not the list, nor the lines
// another list has its marker on), the list when it has no such line.
TEST_F(AccessibilityTest, OnlyOneObjectClaimsTheFocus) {
  // Both lists get a marked line before the focus moves. A list that claimed the focus for its
  // marked line without having the keyboard would then appear as a second entry.
  window->lstCalendario.SetItemIndex(0);
  window->lstCalendarioViejo.SetItemIndex(0);
  window->mmoNotas.SetFocus();
  EXPECT_EQ(Focused(), std::vector<std::string>{"Notas"});
  // The day's name is expected and not "marzo 2024", which is the name of the table around it.
  window->calCalendario.SetFocus();
  EXPECT_EQ(Focused(), std::vector<std::string>{"10 marzo 2024"});
  window->lstCalendario.SetFocus();
  EXPECT_EQ(Focused(), std::vector<std::string>{Lines(window->lstCalendario)[0]});
  // Clearing the lines leaves the keyboard on the list. With no line left to claim the focus, the
  // list has to do it under its own name.
  window->lstCalendario.Items.Clear();
  EXPECT_EQ(Focused(), std::vector<std::string>{"Citas"});
}

// Out of the collapsed window's view, the past list and its lines are not showing, as its title
// is not; expanded, they are.
TEST_F(AccessibilityTest, ThePastListShowsOnlyInTheExpandedWindow) {
  // The first pass of the loop takes the window to be collapsed, so the starting height is checked
  // first.
  ASSERT_EQ(window->Height(), 410);
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "collapsed");
    QAccessibleInterface* list = Of(window->lstCalendarioViejo);
    // The first line is asked for its state below, so the list must have one.
    ASSERT_GE(list->childCount(), 1);
    EXPECT_EQ(list->state().offscreen, !expanded);
    EXPECT_EQ(list->child(0)->state().offscreen, !expanded);
    EXPECT_EQ(Of(window->Label3)->state().offscreen, !expanded);
    EXPECT_FALSE(Of(window->lstCalendario)->state().offscreen);
    // The click at the end of the first pass expands the window for the second.
    window->spdVerViejo.Click();
  }
}

// The About window's controls take no focus, so the window holds it itself while it is up.
TEST_F(AccessibilityTest, TheAboutWindowHoldsTheFocusWhileUp) {
  QWidget* focusedInAbout = nullptr;
  std::vector<std::string> claims;
  // Runs while Click is still inside the window's modal showing. What it finds is kept in locals
  // and checked after the window has closed.
  whileAboutUp = [&] {
    // The window system activates a window some time after it is shown, and the focus follows the
    // activation; asked too early, Qt would report none.
    EXPECT_TRUE(QTest::qWaitForWindowActive(about->Widget()));
    focusedInAbout = QApplication::focusWidget();
    claims = Focused();
  };
  window->spdAcerca.Click();
  // Makes sure that the window was shown once, so that the values below do not come from a hook
  // that was never called.
  ASSERT_EQ(aboutShowings, 1);
  EXPECT_EQ(focusedInAbout, about->Widget());
  EXPECT_EQ(claims, std::vector<std::string>{"Acerca de..."});
}

TEST_F(AccessibilityTest, TheLinksPressAsTheyAreClicked) {
  std::vector<std::vector<std::string>> started;
  // The starter refers to a local, so it is replaced again below as soon as the window has closed.
  SetProgramStarter([&started](const std::vector<std::string>& command) {
    started.push_back(command);
    return true;
  });
  bool openAfterTheAddress = false;
  bool closedByPress = false;
  whileAboutUp = [&] {
    // The order matters: pressing the address leaves the window open, and pressing the other link
    // closes it.
    DoPress(Of(about->Label2));
    openAfterTheAddress = about->Visible();
    DoPress(Of(about->Label3));
    closedByPress = !about->Visible();
  };
  window->spdAcerca.Click();
  SetProgramStarter({});
  ASSERT_EQ(aboutShowings, 1);
  EXPECT_TRUE(openAfterTheAddress);
  EXPECT_TRUE(closedByPress);
  ASSERT_EQ(started.size(), 1u);
  // Only the last part of the command is compared, because the program before it depends on the
  // platform.
  EXPECT_EQ(started[0].back(), std::string(TARVEL_WEB_ADDRESS) + "/");
}

// The parameter is an index into WindowCommands(), so a command added to that list is tested
// without a change here.
class PressRunsItsCommand : public AccessibilityTest,
                            public testing::WithParamInterface<std::size_t> {};

TEST_P(PressRunsItsCommand, AsAClickDoes) {
  const WindowCommand& command = WindowCommands()[GetParam()];
  command.arrange(*this);
  // The button is stored as a pointer to a member, which is why it can stand in a table and be
  // applied to the window of the running test.
  DoPress(Of(window.get()->*command.button));
  command.expectRan(*this);
  EXPECT_TRUE(answers.empty()) << "the input dialog was not asked";
}

INSTANTIATE_TEST_SUITE_P(EveryButton, PressRunsItsCommand,
                         testing::Range<std::size_t>(0, WindowCommands().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           // The text becomes part of the test's name, so each command's name must
                           // be unique and hold only letters, digits and underscores.
                           return std::string(WindowCommands()[info.param].name);
                         });

TEST_F(AccessibilityTest, NoPressRunsWhileAModalWindowIsUp) {
  // Every command is prepared first, so that each press would have something to act on if it did
  // run.
  for (const WindowCommand& command : WindowCommands()) command.arrange(*this);
  WindowState before;
  whileAboutUp = [&] {
    // Taken once the window is up, so that only what the presses change can make a difference.
    before = State();
    // The buttons must still offer the press action while they are blocked; DoPress fails the test
    // if one does not.
    for (const WindowCommand& command : WindowCommands())
      DoPress(Of(window.get()->*command.button));
    EXPECT_EQ(State(), before);
  };
  window->spdAcerca.Click();
  EXPECT_EQ(aboutShowings, 1);
}

TEST_F(AccessibilityTest, TheInputDialogsFieldIsNamedByItsPrompt) {
  SetInputBoxAnswerer({});  // the real dialog
  std::string fieldName;
  // Click waits inside the dialog, so the look at its field is queued first and runs in the
  // dialog's own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    // If no dialog came up, the name stays empty and the check at the end fails, with no null
    // pointer used on the way.
    auto* field = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
    if (field) fieldName = NameOf(QAccessible::queryAccessibleInterface(field));
    if (dialog) dialog->close();  // Cancel
  });
  window->spdNuevo.Click();
  EXPECT_EQ(fieldName, Ansi("Introduzca la descripción"));
}

TEST_F(AccessibilityTest, TheListsLinesReadAsShown) {
  for (const TListBox* list : {&window->lstCalendario, &window->lstCalendarioViejo}) {
    QAccessibleInterface* iface = Of(*list);
    const Texts lines = Lines(*list);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GE(iface->childCount(), 1);
    bool found = false;
    // The line is looked for among all the children, so the list may have others besides it.
    for (int i = 0; i < iface->childCount(); ++i)
      found = found || NameOf(iface->child(i)) == lines[0];
    EXPECT_TRUE(found) << lines[0];
  }
}

// --- The calendar ---

class CalendarTableTest : public AccessibilityTest {
 protected:
  QAccessibleTableInterface* Table() { return Of(window->calCalendario)->tableInterface(); }
  // Expects exactly one selected cell. With none it fails the test and returns an empty name, so
  // that first() is not called on an empty list.
  std::string SelectedName() {
    const QList<QAccessibleInterface*> cells = Table()->selectedCells();
    EXPECT_EQ(cells.size(), 1);
    return cells.isEmpty() ? "" : NameOf(cells.first());
  }
};

TEST_F(CalendarTableTest, IsAMonthUnderItsWeekdayNames) {
  QAccessibleTableInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columnCount(), 7);
  // The table keeps six rows even when fewer would do: 4 blank cells and 31 days make 35, which is
  // five full weeks, and the sixth row is still counted.
  EXPECT_EQ(table->rowCount(), 6);
  // March 2024 begins on a Friday; weeks begin on Monday.
  const std::vector<std::pair<int, std::string>> firstRow = {
      {0, ""}, {3, ""}, {4, "1 marzo 2024"}, {6, "3 marzo 2024"}};
  for (const auto& [column, name] : firstRow) {
    QAccessibleInterface* cell = table->cellAt(0, column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(NameOf(cell), name) << "column " << column;
  }
  // Counting cells from 0, row 4 and column 6 is cell 4 * 7 + 6 = 34. Less the 4 blank cells
  // before the 1st, that is day 31.
  EXPECT_EQ(NameOf(table->cellAt(4, 6)), "31 marzo 2024");
  QAccessibleTableCellInterface* friday = table->cellAt(0, 4)->tableCellInterface();
  ASSERT_NE(friday, nullptr);
  ASSERT_EQ(friday->columnHeaderCells().size(), 1);
  EXPECT_EQ(friday->columnHeaderCells().first()->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(NameOf(friday->columnHeaderCells().first()), "vie");
  EXPECT_EQ(SelectedName(), "10 marzo 2024");
}

// Asked by rows and columns, as the AT-SPI table is, the table tells the selected day's row and
// column, which cross at its cell.
TEST_F(CalendarTableTest, TellsTheSelectedDaysRowAndColumn) {
  QAccessibleTableInterface* table = Table();
  // The month's 4 leading blanks give the places: day 10 is cell 4 + 9 = 13, row 1 and column 6;
  // day 11 is cell 14, row 2 and column 0; day 1 is cell 4, row 0 and column 4.
  for (const auto& [date, row, column] :
       {std::tuple{EncodeDate(2024, 3, 10), 1, 6}, std::tuple{EncodeDate(2024, 3, 11), 2, 0},
        std::tuple{EncodeDate(2024, 3, 1), 0, 4}}) {
    window->calCalendario.SetCalendarDate(date);
    EXPECT_EQ(table->selectedRows(), QList<int>{row});
    EXPECT_EQ(table->selectedColumns(), QList<int>{column});
    EXPECT_EQ(table->selectedRowCount(), 1);
    EXPECT_EQ(table->selectedColumnCount(), 1);
    EXPECT_TRUE(table->isRowSelected(row));
    // Asks about a row that is certainly another one: row 1 when the selected day is in row 0,
    // otherwise row 0.
    EXPECT_FALSE(table->isRowSelected(row == 0 ? 1 : 0));
    EXPECT_TRUE(table->isColumnSelected(column));
    EXPECT_TRUE(table->cellAt(row, column)->tableCellInterface()->isSelected());
  }
}

TEST_F(CalendarTableTest, TheSelectedCellFollowsEveryChangeOfDateAndIsAnnounced) {
  std::vector<std::pair<QAccessible::Event, std::string>> seen;
  // The listener refers to the local list of events. This object removes it even when an ASSERT
  // ends the test early, and being declared after the list it is destroyed before it.
  struct StopListening {
    ~StopListening() { SetAnnouncementListener({}); }
  } stop;
  SetAnnouncementListener([&seen](QAccessibleEvent& event) {
    // The name is read while the event is being delivered, because the same object can have
    // another name later. Events without an interface are left out.
    QAccessibleInterface* iface = event.accessibleInterface();
    if (iface) seen.emplace_back(event.type(), NameOf(iface));
  });
  window->calCalendario.Widget()->setFocus();
  QCoreApplication::processEvents();  // the day is told once Qt has told of the calendar
  // back() needs at least one entry, so the test stops here if nothing was announced.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(QAccessible::Focus, std::string("10 marzo 2024")));

  window->spdDespues.Click();
  EXPECT_EQ(SelectedName(), "10 abril 2024");
  EXPECT_EQ(NameOf(Of(window->calCalendario)), "abril 2024");
  // The key moves the day by seven, from the 10th to the 17th, and stays within the month.
  QTest::keyClick(window->calCalendario.Widget(), Qt::Key_Down);  // a week on
  EXPECT_EQ(SelectedName(), "17 abril 2024");
  window->lstCalendario.SetItemIndex(-1);
  window->calCalendario.SetCalendarDate(EncodeDate(2024, 3, 10));
  EXPECT_EQ(SelectedName(), "10 marzo 2024");

  // Each day must have been announced twice over, as the focus and as the selection. Searching the
  // whole record leaves the order free and allows other events in between.
  for (const char* day : {"10 abril 2024", "17 abril 2024", "10 marzo 2024"}) {
    SCOPED_TRACE(day);
    EXPECT_NE(
        std::find(seen.begin(), seen.end(), std::make_pair(QAccessible::Focus, std::string(day))),
        seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::make_pair(QAccessible::Selection, std::string(day))),
              seen.end());
  }
  // Moving to another month also renames the table, and this has to be announced with the new
  // name.
  EXPECT_NE(std::find(seen.begin(), seen.end(),
                      std::make_pair(QAccessible::NameChanged, std::string("abril 2024"))),
            seen.end());
}

TEST_F(CalendarTableTest, PressingADayPicksIt) {
  // Row 2 and column 0 is cell 14, and 14 - 4 blanks + 1 gives the 11th.
  DoPress(Table()->cellAt(2, 0));  // Monday 11 March
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(2024, 3, 11));
  // The window's caption shows that the press reached the main window too, and did not only move
  // the mark in the calendar.
  EXPECT_EQ(window->Caption(), "11 marzo 2024");
}

}  // namespace
