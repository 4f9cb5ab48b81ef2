// SPDX-License-Identifier: MIT
// The default error report and the application's message box: what the user reads, under which
// caption, with which icon and buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

// One call to the message box, as the program asked for it. The style is a sum of numbers that
// choose the icon and the buttons.
struct Shown {
  std::string text;
  std::string caption;
  unsigned style;
};

class ErrorReportTest : public testing::Test {
 protected:
  void SetUp() override {
    Application.Title = "Mi tarvel";
    // The function put here stands in for the real box and keeps a pointer to this fixture.
    // TearDown must take it away again, both because the fixture is about to be destroyed and
    // because the RealMessageBox tests need a box on the screen.
    SetMessageBoxAnswerer(
        [this](const std::string& text, const std::string& caption, unsigned style) {
          // 1 is the answer for the OK button.
          shown.push_back({text, caption, style});
          return 1;
        });
  }
  void TearDown() override { SetMessageBoxAnswerer({}); }

  std::vector<Shown> shown;
};

// The last character decides by its code. The full stop is 46, so the digit 5 (53) and letters get
// one added, while a closing bracket (41), a comma (44), a dash (45), a blank (32) and a quote
// (39) don't. A message that already ends in a full stop doesn't get a second, and an empty one
// stays empty.
TEST_F(ErrorReportTest, AFullStopFollowsOnlyACharacterAboveTheFullStop) {
  struct Case {
    std::string message;
    std::string reported;
  };
  const std::vector<Case> cases = {
      {"File not found", "File not found."},
      {"I/O error 5", "I/O error 5."},
      {"'' is not a valid integer value", "'' is not a valid integer value."},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"abc.", "abc."},
      {"x)", "x)"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"a ", "a "},
      {"'x'", "'x'"},
      // A letter of the upper half of the code page is a letter too.
      {Ansi("canción"), Ansi("canción.")},
      {"", ""},
  };
  for (const Case& c : cases) {
    shown.clear();
    Application.Guard([&] { throw EConvertError(c.message); });
    // The loop must stop here if nothing was shown, since the checks below read the first entry.
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].text, c.reported) << c.message;
    EXPECT_EQ(shown[0].caption, "Mi tarvel");
    EXPECT_EQ(shown[0].style, 16u) << "stop icon, one OK button";
  }
}

TEST_F(ErrorReportTest, AQuotedValueWithNulsReachesTheReportWhole) {
  using namespace std::string_literals;
  // The s suffix keeps the three NULs in the string. Anywhere the message is handled as plain C
  // text it would end at the first NUL, leaving just the opening quote.
  const std::string line = "\0\0\0"s;
  Application.Guard([&] { throw EConvertError("'" + line + "' is not a valid date"); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "'\0\0\0' is not a valid date."s);
}

TEST_F(ErrorReportTest, GuardReportsWhateverIsThrownAndCarriesOn) {
  bool after = false;
  Application.Guard([] { throw EInOutError(5, "File access denied"); });
  Application.Guard([] { throw 42; });
  // A call that raises nothing runs to its end and adds no report, so the count below stays at 2.
  Application.Guard([&] { after = true; });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "File access denied.");
  // Something that is no error object still tells the user that something failed.
  EXPECT_EQ(shown[1].text, "Unknown error.");
  EXPECT_TRUE(after);
}

// Here the report itself raises an error while the first one is being handled. Guard must hold
// that one back too, or it would reach the caller.
TEST_F(ErrorReportTest, AFailingReportDoesNotEscapeTheGuard) {
  SetMessageBoxAnswerer([](const std::string&, const std::string&, unsigned) -> int {
    throw std::runtime_error("no box");
  });
  EXPECT_NO_THROW(Application.Guard([] { throw std::runtime_error("File not found"); }));
}

// A real box, read and answered by a timer that fires inside the box's own loop.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
  bool hasParent = true;
  int result = -1;
};

BoxSeen ShowAndPress(const std::function<int()>& show, const QString& press) {
  BoxSeen seen;
  // The timer must be set before show() is called, because show() doesn't return until the box is
  // closed. For the same reason the reference to seen is still valid when the timer fires.
  QTimer::singleShot(0, [&seen, press] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.modality = box->windowModality();
      seen.hasParent = box->parentWidget() != nullptr;
      QAbstractButton* toPress = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        seen.buttons << b->text();
        if (b->text() == press) toPress = b;
      }
      if (toPress)
        toPress->click();
      else
        box->close();
    }
  });
  seen.result = show();
  return seen;
}

TEST(RealMessageBox, TheErrorReportIsAStopBoxWithOneOkButtonModalToAllWindows) {
  Application.Title = "Mi tarvel";
  const BoxSeen seen = ShowAndPress(
      [] {
        Application.ShowException(EInOutError(2, "File not found"));
        return 0;
      },
      "OK");
  EXPECT_EQ(seen.text, "File not found.");
  EXPECT_EQ(seen.title, "Mi tarvel");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QStringList{"OK"});
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_FALSE(seen.hasParent) << "no window of the program exists yet";
}

TEST(RealMessageBox, ControlCharactersInTheTextAreShownVisibly) {
  using namespace std::string_literals;
  struct Case {
    std::string message;
    const char* shownUtf8;
  };
  // A control character below 32 is shown as the symbol at U+2400 plus its code, so a tab (9)
  // becomes U+2409, and 127 has its own symbol, U+2421. Bytes 81 and 9D have no character in code
  // page 1252 and appear as hex in angle brackets, while E9 is an ordinary é.
  const std::vector<Case> cases = {
      {"'\0\0' is not a valid date"s, "'\u2400\u2400' is not a valid date."},
      {"'a\tb\x1a' is not a valid integer value", "'a\u2409b\u241a' is not a valid integer value."},
      {"'\r\n\x7f' is not a valid date", "'\u240d\u240a\u2421' is not a valid date."},
      {"'\x81\x9d\xe9' is not a valid date", "'<81><9D>\u00e9' is not a valid date."},
  };
  Application.Title = "Mi tarvel";
  for (const Case& c : cases) {
    const BoxSeen seen = ShowAndPress(
        [&] {
          Application.ShowException(EConvertError(c.message));
          return 0;
        },
        "OK");
    EXPECT_EQ(seen.text, QString::fromUtf8(c.shownUtf8));
  }
}

TEST(RealMessageBox, OkCancelWithTheInformationIconReturnsTheButtonPressed) {
  // 1 asks for OK and Cancel, and 64 for the information icon. 64 alone, as below, gives a single
  // OK button. Cancel answers 2 and OK answers 1.
  const BoxSeen cancel = ShowAndPress(
      [] { return Application.MessageBox("Hay citas caducadas", "", 1 + 64); }, "Cancel");
  EXPECT_EQ(cancel.buttons, (QStringList{"OK", "Cancel"}));
  EXPECT_EQ(cancel.icon, QMessageBox::Information);
  EXPECT_EQ(cancel.result, 2);
  EXPECT_TRUE(cancel.title.trimmed().isEmpty()) << "an empty caption stays empty";

  const BoxSeen ok =
      ShowAndPress([] { return Application.MessageBox("", Ansi("Añadir"), 64); }, "OK");
  EXPECT_EQ(ok.result, 1);
  EXPECT_EQ(ok.text, "");
  EXPECT_EQ(ok.title, QString::fromUtf8("Añadir"));
  EXPECT_EQ(ok.buttons, QStringList{"OK"});
}

// The window manager cuts a title that its title bar cannot hold; the box is made wide enough for
// its caption in a bold title face and room for the title bar's buttons.
TEST(RealMessageBox, IsAtLeastAsWideAsItsCaptionNeeds) {
  QFont title(QStringLiteral("Sans"));
  title.setPixelSize(13);
  title.setBold(true);
  const QString longCaption = QStringLiteral("20 Diciembre 2026, ").repeated(3);
  for (const QString& caption : {QStringLiteral("20 Diciembre 2026"), longCaption}) {
    SCOPED_TRACE(caption.toStdString());
    // Stays 0 if the timer finds no visible box, which fails the check below.
    int width = 0;
    QTimer::singleShot(0, [&width] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        width = box->width();
        box->close();
      }
    });
    // The text is kept very short so that it can't make the box wide by itself; the width has to
    // come from the caption.
    Application.MessageBox("Ya", ToCp1252(caption), 64);
    // Three title buttons and the window's icon take at least 16 pixels each.
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(caption) + 4 * 16);
  }
}

}  // namespace
