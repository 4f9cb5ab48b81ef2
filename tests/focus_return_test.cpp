// SPDX-License-Identifier: MIT
// Once a modal box, the input dialog or the About window has gone, the control that had the focus
// has it again, in the active window, so the user types on where they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/controls/Application.h"
#include "platform/controls/InputBox.h"
#include "support/MainWindowFixture.h"
#include "ui/frmAcercaDe.h"

namespace {

class FocusReturnTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    frmAcerca = &about;
    // Real boxes, closed by the test once they are up.
    SetMessageBoxAnswerer({});
    window->Show();
  }
  void TearDown() override {
    frmAcerca = nullptr;
    MainWindowTest::TearDown();
  }

  TfrmAcerca about;
};

TEST_F(FocusReturnTest, TheControlThatHadTheFocusHasItAgain) {
  struct Piece {
    const char* name;
    std::function<void()> show;
  };
  const Piece pieces[] = {
      {"a message box", [] { Application.MessageBox("Hay citas caducadas", "", 64); }},
      {"the input dialog", [] { InputBox("Mi tarvel", "Nueva cita:", ""); }},
      {"the About window", [this] { window->spdAcerca.Click(); }},
  };
  // Not the first control in tab order, which a window gives the focus to of its own accord.
  QWidget* const list = window->lstCalendario.Widget();
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    window->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QWidget* modal = nullptr;
    QTimer::singleShot(0, [&] {
      modal = QApplication::activeModalWidget();
      if (!modal) return;
      // The piece took the activation and the focus while it was up.
      EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
      EXPECT_NE(QApplication::focusWidget(), list);
      modal->close();
    });
    piece.show();
    ASSERT_NE(modal, nullptr) << "nothing modal came up";
    EXPECT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    EXPECT_EQ(QApplication::focusWidget(), list);
  }
}

}  // namespace
