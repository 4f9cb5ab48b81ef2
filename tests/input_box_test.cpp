// SPDX-License-Identifier: MIT
// The real input dialog, offscreen, driven from inside its own modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "platform/controls/InputBox.h"

namespace {

// Types text as the keyboard would, one character per key press.
void Type(QLineEdit& field, const QString& text) {
  // Walks code points, not UTF-16 units, so U+1F600 arrives as one key press holding both
  // surrogates instead of two presses with half a character each.
  for (const char32_t c : text.toUcs4()) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
    QApplication::sendEvent(&field, &press);
  }
}

// Matches the label exactly and gives nullptr when no button has it.
QPushButton* Button(QDialog& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Shows the dialog and, once it is up, hands it to drive, which must end it.
std::string Ask(const std::function<void(QDialog&, QLineEdit&)>& drive,
                const std::string& defaultText = "01/03/2024", const std::string& caption = "T",
                const std::string& prompt = "P") {
  bool driven = false;
  // Queued before InputBox blocks; the dialog's own event loop then runs it. The captured
  // references stay valid meanwhile because Ask is still waiting inside InputBox.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* field = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
    if (!field) {
      ADD_FAILURE() << "no modal dialog with a field";
      // Without this the modal loop would go on and InputBox would not return, so a missing field
      // would hang the test instead of failing it.
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    driven = true;
    drive(*dialog, *field);
  });
  const std::string answer = InputBox(caption, prompt, defaultText);
  // Catches an InputBox that returns without its dialog having been driven, whose answer would
  // prove nothing.
  EXPECT_TRUE(driven);
  return answer;
}

TEST(InputBoxTest, OpensCentredModalWithTheDefaultWhollySelected) {
  const std::string answer = Ask(
      [](QDialog& dialog, QLineEdit& field) {
        // The caption goes in as the single byte ED and must show as U+00ED. Its literal is split
        // below because a \x escape would take the "a" after it as one more hexadecimal digit.
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("D\u00EDa 5"));
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        ASSERT_NE(dialog.findChild<QLabel*>(), nullptr);
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(),
                  QString::fromUtf8("Introduzca la descripci\u00F3n"));
        EXPECT_EQ(field.maxLength(), 255);
        EXPECT_EQ(field.text(), "01/03/2024");
        EXPECT_EQ(field.selectedText(), "01/03/2024");
        QPushButton* ok = Button(dialog, "OK");
        QPushButton* cancel = Button(dialog, "Cancel");
        ASSERT_TRUE(ok && cancel);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());

        // Centred by its outer frame, not by its client area.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect box = dialog.frameGeometry();
        // With no frame, the outer and client rectangles would coincide and the checks below could
        // not tell which of them was centred.
        ASSERT_GT(box.height(), dialog.height()) << "the platform draws no frame";
        EXPECT_EQ(box.left() - screen.left(), (screen.width() - box.width()) / 2);
        EXPECT_EQ(box.top() - screen.top(), (screen.height() - box.height()) / 2);
        ok->click();
      },
      "01/03/2024",
      "D\xED"
      "a 5",
      "Introduzca la descripci\xF3n");
  EXPECT_EQ(answer, "01/03/2024");
}

// One way to end the dialog; accepted says whether the answer is the field's text or the default.
struct Ending {
  const char* name;
  std::function<void(QDialog&, QLineEdit&)> end;
  bool accepted;
};

TEST(InputBoxTest, OkAndEnterGiveTheFieldCancelEscAndCloseTheDefault) {
  const std::vector<Ending> endings = {
      {"OK", [](QDialog& d, QLineEdit&) { Button(d, "OK")->click(); }, true},
      {"Enter", [](QDialog&, QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Return); }, true},
      {"Cancel", [](QDialog& d, QLineEdit&) { Button(d, "Cancel")->click(); }, false},
      {"Esc", [](QDialog&, QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
      {"close", [](QDialog& d, QLineEdit&) { d.close(); }, false},
  };
  for (const Ending& e : endings) {
    const std::string answer = Ask([&](QDialog& dialog, QLineEdit& field) {
      // Typing replaces the selected default; blanks stay as typed.
      Type(field, QString::fromUtf8("  a\u00F1o \u20AC "));
      e.end(dialog, field);
    });
    // The eight typed characters come back as eight bytes, F1 and 80 being single bytes of code
    // page 1252; in UTF-8 they would be eleven.
    EXPECT_EQ(answer, e.accepted ? "  a\xF1o \x80 " : "01/03/2024") << e.name;
  }
}

// Line breaks, NUL and Ctrl-Z are left out; a character code page 1252 lacks shows as "?" where
// it was typed or pasted, and the answer holds that "?".
TEST(InputBoxTest, FieldKeepsToWhatOneLineOfTheFileCanHold) {
  const std::string answer = Ask(
      [](QDialog& dialog, QLineEdit& field) {
        field.insert("a\nb");
        EXPECT_EQ(field.text(), "ab");

        QString pasted = QString::fromUtf8("c\r\nd\u65E5\u672Ce");
        pasted += QChar(u'\0');
        pasted += QChar(0x1A);
        pasted += QString::fromUtf8("f\U0001F600g");
        QGuiApplication::clipboard()->setText(pasted);
        field.paste();
        // The break, the NUL and the 1A vanish, while U+65E5, U+672C and U+1F600 give one "?"
        // each, the last although it is two UTF-16 units. That makes ten characters, with the
        // cursor after them.
        EXPECT_EQ(field.text(), "abcd??ef?g");
        EXPECT_EQ(field.cursorPosition(), 10);

        field.setCursorPosition(1);
        Type(field, QString::fromUtf8("\U0001F600\u00F1"));
        EXPECT_EQ(field.text(), QString::fromUtf8("a?\u00F1bcd??ef?g"));
        // From position 1, two characters typed in mid-text leave the cursor at 3; replacing the
        // text without restoring the cursor would move it elsewhere.
        EXPECT_EQ(field.cursorPosition(), 3);
        Button(dialog, "OK")->click();
      },
      "");
  EXPECT_EQ(answer,
            "a?\xF1"
            "bcd??ef?g");

  const std::string longest = Ask(
      [](QDialog& dialog, QLineEdit& field) {
        field.setText(QString(300, u'x'));
        // The limit holds for text set by code as well: 300 characters are cut to 255.
        EXPECT_EQ(field.text().size(), 255);
        Button(dialog, "OK")->click();
      },
      "");
  EXPECT_EQ(longest, std::string(255, 'x'));
}

// A scripted answer stands for what a person typed, so it meets the field's rules too.
TEST(InputBoxTest, ScriptedAnswersFollowTheFieldsRules) {
  // Returning nullopt plays the part of a cancelled dialog, so InputBox must give back the
  // default.
  SetInputBoxAnswerer([](const std::string&, const std::string&, const std::string& def) {
    return def == "cancel" ? std::nullopt
                           : std::optional<std::string>("a\r\nb" + std::string(300, 'x'));
  });
  EXPECT_EQ(InputBox("T", "P", "cancel"), "cancel");
  // The breaks go before the cut: "ab" and 253 x make 255. Cutting first would spend two places on
  // CR and LF and leave only 251 x.
  EXPECT_EQ(InputBox("T", "P", ""), "ab" + std::string(253, 'x'));
  // The answerer serves call after call, so one left in place would also answer for later tests in
  // this process.
  SetInputBoxAnswerer({});
}

}  // namespace
