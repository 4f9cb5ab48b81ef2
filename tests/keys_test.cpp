// SPDX-License-Identifier: MIT
// The window's keys: each runs its button's command wherever the focus is, none while a modal
// window is up, Delete only in the upcoming list, and the focus always where the user sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <string>
#include <tuple>
#include <vector>

#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "support/WindowCommands.h"

namespace {

enum class Focus { Notes, Calendar, List };

const char* NameOf(Focus focus) {
  switch (focus) {
    case Focus::Notes:
      return "Notas";
    case Focus::Calendar:
      return "Calendario";
    case Focus::List:
      return "Citas";
  }
  return "";
}

class KeysTest : public ShownWindowTest {
 protected:
  QWidget* WidgetOf(Focus focus) {
    switch (focus) {
      case Focus::Notes:
        return window->mmoNotas.Widget();
      case Focus::Calendar:
        return window->calCalendario.Widget();
      case Focus::List:
        return window->lstCalendario.Widget();
    }
    return nullptr;
  }
  void FocusOn(Focus focus) {
    WidgetOf(focus)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), WidgetOf(focus)) << NameOf(focus);
  }
  // Presses the key where the focus is, or in the given widget.
  static void Press(const char* key, QWidget* where = QApplication::focusWidget()) {
    const QKeyCombination k = QKeySequence(QString::fromLatin1(key))[0];
    QTest::keyClick(where, k.key(), k.keyboardModifiers());
  }
};

struct KeyAt {
  std::size_t command;
  Focus focus;
};

// The keys that the notes pane keeps for editing, as a text box does.
bool EditsInTheNotes(const WindowCommand& command) {
  return std::string(command.key) == "Ctrl+H" || std::string(command.key) == "Ctrl+M";
}

// Every window-wide key in the notes (but those it keeps), the calendar and the list; Delete in
// the list.
std::vector<KeyAt> KeysAndFocuses() {
  std::vector<KeyAt> cases;
  for (std::size_t i = 0; i < WindowCommands().size(); ++i)
    for (Focus focus : {Focus::Notes, Focus::Calendar, Focus::List}) {
      const WindowCommand& command = WindowCommands()[i];
      if (command.onlyInList && focus != Focus::List) continue;
      if (EditsInTheNotes(command) && focus == Focus::Notes) continue;
      cases.push_back({i, focus});
    }
  return cases;
}

class KeyRunsItsCommand : public KeysTest, public testing::WithParamInterface<KeyAt> {};

TEST_P(KeyRunsItsCommand, WhereverTheFocusIs) {
  const WindowCommand& command = WindowCommands()[GetParam().command];
  const Focus focus = GetParam().focus;
  command.arrange(*this);
  FocusOn(focus);
  Press(command.key);
  command.expectRan(*this);
  EXPECT_TRUE(answers.empty()) << "the input dialog was not asked";
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKeyInNotesCalendarAndList, KeyRunsItsCommand,
                         testing::ValuesIn(KeysAndFocuses()),
                         [](const testing::TestParamInfo<KeyAt>& info) {
                           return std::string(WindowCommands()[info.param.command].name) + "_" +
                                  NameOf(info.param.focus);
                         });

// A key's command fails as its button's does: the default error report shows why.
TEST_F(KeysTest, AnErrorOfAKeysCommandGoesToTheErrorReport) {
  answers.push_back(Ansi("mañana"));
  FocusOn(Focus::Calendar);
  const WindowState before = State();
  Press("Ctrl+M");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, Ansi("'mañana' is not a valid date."));
  EXPECT_EQ(messages[0].style, 16u);  // the stop icon, OK
  EXPECT_EQ(Past(), before.past);
  EXPECT_EQ(Upcoming(), before.upcoming);
}

TEST_F(KeysTest, DeleteInTheNotesDeletesACharacterAndElsewhereOutsideTheListNothing) {
  const WindowState before = State();
  window->mmoNotas.SetText("abc");
  FocusOn(Focus::Notes);
  auto* notes = static_cast<QPlainTextEdit*>(window->mmoNotas.Widget());
  notes->moveCursor(QTextCursor::Start);
  Press("Del");
  EXPECT_EQ(window->mmoNotas.Text(), "bc");
  EXPECT_EQ(State(), before);

  FocusOn(Focus::Calendar);
  Press("Del");
  EXPECT_EQ(State(), before);
}

// Every key, at every focusable control of the main window, while a modal window is up.
class WhileModal : public KeysTest {
 protected:
  void PressEveryKeyEverywhere() {
    for (const WindowCommand& command : WindowCommands())
      for (Focus focus : {Focus::Notes, Focus::Calendar, Focus::List})
        Press(command.key, WidgetOf(focus));
  }
};

TEST_F(WhileModal, TheAboutWindowUpRefusesEveryKey) {
  // Refused or not, the keys find their answers, so a key that ran would show in the state.
  for (const WindowCommand& command : WindowCommands()) command.arrange(*this);
  const std::size_t answersBefore = answers.size();
  window->lstCalendario.SetItemIndex(0);
  WindowState before;
  whileAboutUp = [&] {
    before = State();
    PressEveryKeyEverywhere();
    EXPECT_EQ(State(), before);
    // Also when the window manager lets the main window take the focus under the modal one.
    window->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    FocusOn(Focus::List);
    PressEveryKeyEverywhere();
    EXPECT_EQ(State(), before);
  };
  window->spdAcerca.Click();
  ASSERT_EQ(aboutShowings, 1);
  EXPECT_EQ(answers.size(), answersBefore);
}

TEST_F(WhileModal, TheInputDialogUpRefusesEveryKey) {
  SetInputBoxAnswerer({});  // the real dialog
  window->lstCalendario.SetItemIndex(0);
  const WindowState before = State();
  int dialogs = 0;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    ++dialogs;
    // A second dialog would run a loop of its own inside a key press: close it there.
    QTimer stray;
    QObject::connect(&stray, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != dialog) {
        ++dialogs;
        modal->close();
      }
    });
    stray.start(0);
    PressEveryKeyEverywhere();
    window->Widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    FocusOn(Focus::List);
    PressEveryKeyEverywhere();
    stray.stop();
    QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Escape);
  });
  FocusOn(Focus::Notes);
  Press("Ctrl+N");
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(aboutShowings, 0);
  EXPECT_EQ(State(), before);
}

// In the notes pane Ctrl+H deletes back and Ctrl+M starts a new line, also at the end of a
// piece of a long line, and the window's commands on those keys do not run.
TEST_F(KeysTest, TheNotesKeepCtrlHAndCtrlMForEditing) {
  const WindowState before = State();
  const std::string longLine(3000, 'x');
  for (const auto& [text, key, edited] :
       {std::tuple{std::string("abc"), "Ctrl+H", std::string("ab")},
        std::tuple{std::string("abc"), "Ctrl+M", std::string("abc\r\n")},
        std::tuple{longLine, "Ctrl+H", std::string(2999, 'x')}}) {
    SCOPED_TRACE(key);
    window->mmoNotas.SetText(text);
    FocusOn(Focus::Notes);
    static_cast<QPlainTextEdit*>(window->mmoNotas.Widget())->moveCursor(QTextCursor::End);
    Press(key);
    EXPECT_EQ(window->mmoNotas.Text(), edited);
    EXPECT_EQ(State(), before);
  }
}

// The past list lies below the collapsed window's bottom edge: Tab and Shift+Tab pass over it
// there and leave the height alone; opened by Ctrl+H, it is one of the stops, and closing the
// window takes the focus back to the upcoming list.
TEST_F(KeysTest, TabPassesOverThePastListOutOfView) {
  ASSERT_EQ(window->Height(), 410);
  FocusOn(Focus::List);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->mmoNotas.Widget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), window->lstCalendario.Widget());
  EXPECT_EQ(window->Height(), 410);

  Press("Ctrl+H");
  ASSERT_EQ(window->Height(), 540);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->lstCalendarioViejo.Widget());
  Press("Ctrl+H");
  EXPECT_EQ(window->Height(), 410);
  EXPECT_EQ(QApplication::focusWidget(), window->lstCalendario.Widget());
}

}  // namespace
