// SPDX-License-Identifier: MIT
// A notes line longer than the pieces the pane holds it in (SoftBreaks.h) is one line to the
// user: assistive tools read the file's text, each arrow press moves one character across a
// piece's end, typing there puts the character where the cursor is, and the file written back
// holds exactly the text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "book/NotesFile.h"
#include "platform/controls/ControlFont.h"
#include "platform/controls/NotesAccessible.h"
#include "platform/controls/SoftBreaks.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TMemo.h"
#include "platform/runtime/CodePage1252.h"
#include "support/ScratchDir.h"

namespace {

struct LongLine {
  const char* name;
  std::string text;
  int width = 227;  // the pane's, as the main window places it
};
void PrintTo(const LongLine& line, std::ostream* os) {
  *os << line.name;
}

std::string Words(std::size_t length) {
  std::string text;
  while (text.size() < length) text += "palabra ";
  return text.substr(0, length);
}

// What a text box tells assistive tools of a text: one character between lines.
std::string WithNewlines(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.replace(at, 2, "\n");
  return text;
}

// The notes pane, as the main window places it or narrower, loaded from a notes file of the line
// and a short one, each ended by a line break as a save writes them.
class LongNotesLine : public testing::TestWithParam<LongLine> {
 protected:
  void SetUp() override {
    form.SetClientSize(GetParam().width, 159);
    memo.SetBounds(0, 0, GetParam().width, 159);
    SetControlFont(memo, TFont{.name = "Tahoma", .pixelSize = 11});
    WriteFileBytes(kNotesFile, file);
    std::optional<std::string> read;
    CargarNotas(read, kept);
    ASSERT_TRUE(read);
    memo.SetText(*read);
    form.Show();
    Edit()->setFocus();
    memo.Widget()->grab();  // painted: the pieces' ends stand where the lines wrap
    notes = QAccessible::queryAccessibleInterface(memo.Widget());
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->textInterface(), nullptr);
  }
  QPlainTextEdit* Edit() { return static_cast<QPlainTextEdit*>(memo.Widget()); }
  QAccessibleTextInterface* Text() { return notes->textInterface(); }
  int Cursor() { return Text()->cursorPosition(); }

  // The offsets in the line where one piece ends and the next begins.
  std::vector<int> Joins() {
    std::vector<int> joins;
    int offset = 0;
    for (QTextBlock block = Edit()->document()->begin(); block.isValid(); block = block.next()) {
      if (!EndsInSoftBreak(block)) break;
      offset += static_cast<int>(block.text().size()) - 1;
      joins.push_back(offset);
    }
    return joins;
  }

  ScratchDir dir;
  const std::string file = GetParam().text + "\r\nfin\r\n";
  KeptPart kept;
  TForm form;
  TMemo memo{form};
  QAccessibleInterface* notes = nullptr;
};

TEST_P(LongNotesLine, AssistiveToolsReadTheFilesText) {
  const QString expected = FromCp1252(WithNewlines(file));
  EXPECT_EQ(notes->text(QAccessible::Value).toStdString(), expected.toStdString());
  ASSERT_EQ(Text()->characterCount(), expected.size());
  EXPECT_EQ(Text()->text(0, Text()->characterCount()).toStdString(), expected.toStdString());

  // Every place in the text, set by an assistive tool, is where the pane's cursor then is, and
  // the character after it is the text's.
  for (int at = 0; at < expected.size(); ++at) {
    Text()->setCursorPosition(at);
    ASSERT_EQ(Cursor(), at);
    ASSERT_EQ(Text()->text(at, at + 1).toStdString(), expected.mid(at, 1).toStdString())
        << "at " << at;
  }

  // The shown lines, read one after the other, are the text again.
  QString lines;
  for (int at = 0, start = 0, end = 0; at < expected.size(); at = end) {
    lines += Text()->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
    ASSERT_EQ(start, at);
    ASSERT_GT(end, at);
  }
  EXPECT_EQ(lines.toStdString(), expected.toStdString());
}

TEST_P(LongNotesLine, EachArrowPressMovesOneCharacter) {
  const int length = static_cast<int>(GetParam().text.size());
  for (int i = 1; i <= length; ++i) {
    QTest::keyClick(Edit(), Qt::Key_Right);
    ASSERT_EQ(Cursor(), i);
  }
  for (int i = length - 1; i >= 0; --i) {
    QTest::keyClick(Edit(), Qt::Key_Left);
    ASSERT_EQ(Cursor(), i);
  }
  // Selected with the arrows across every join, the line is what assistive tools are told and
  // what a copy takes.
  for (int i = 1; i <= length; ++i) QTest::keyClick(Edit(), Qt::Key_Right, Qt::ShiftModifier);
  int start = -1;
  int end = -1;
  Text()->selection(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, length);
  Edit()->copy();
  EXPECT_EQ(ToCp1252(QApplication::clipboard()->text()), GetParam().text);
}

// Counted by the keys alone: so many presses of Right from the text's start, or of Left from its
// end, and a character typed lands that many characters in, at either side of a join.
TEST_P(LongNotesLine, ArrowPressesFromEitherEndCountTheLinesCharacters) {
  const std::vector<int> joins = Joins();
  const int length = static_cast<int>(GetParam().text.size());
  std::vector<int> places = {length / 2};
  if (!joins.empty()) places = {joins.front() - 1, joins.front(), joins.front() + 1, joins.back()};
  const auto with = [this](int at, const char* typed) {
    return file.substr(0, static_cast<std::size_t>(at)) + typed +
           file.substr(static_cast<std::size_t>(at));
  };
  for (int at : places) {
    SCOPED_TRACE(at);
    QTest::keyClick(Edit(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < at; ++i) QTest::keyClick(Edit(), Qt::Key_Right);
    QTest::keyClicks(Edit(), "X");
    EXPECT_EQ(memo.Text(), with(at, "X"));
    Edit()->undo();
    // The text ends in "fin" and a line break after the line: five presses back to its end.
    QTest::keyClick(Edit(), Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 5 + length - at; ++i) QTest::keyClick(Edit(), Qt::Key_Left);
    QTest::keyClicks(Edit(), "Y");
    EXPECT_EQ(memo.Text(), with(at, "Y"));
    Edit()->undo();
  }
}

// Typed where an arrow left the cursor at a join, from either side, the character lands there;
// the file written back holds the text, byte for byte.
TEST_P(LongNotesLine, TypingAtAJoinPutsTheCharacterAtTheCursor) {
  const std::vector<int> joins = Joins();
  if (GetParam().text.size() > 2 * kPieceLength) {
    ASSERT_FALSE(joins.empty());
  }
  std::string expected = file;
  int typed = 0;
  for (int join : joins) {
    for (Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left}) {
      SCOPED_TRACE(std::to_string(join) +
                   (arrow == Qt::Key_Right ? " from before" : " from after"));
      const int at = join + typed;  // earlier characters typed move the join on
      Text()->setCursorPosition(arrow == Qt::Key_Right ? at - 1 : at + 1);
      QTest::keyClick(Edit(), arrow);
      ASSERT_EQ(Cursor(), at);
      QTest::keyClicks(Edit(), "X");
      expected.insert(static_cast<std::size_t>(at), "X");
      ++typed;
      ASSERT_EQ(memo.Text(), expected);
      EXPECT_EQ(Cursor(), at + 1);
      memo.Widget()->grab();
    }
  }
  GuardarNotas(memo.Text(), kept);
  EXPECT_EQ(ReadFileBytes(kNotesFile), expected);
}

// Beside a join the cursor moves as in the same line held as one paragraph by a plain editor of
// the same face and width: a line up or down, to the shown line's start or end, a word on or back,
// and a click anywhere on the shown lines around the join.
TEST_P(LongNotesLine, BesideAJoinTheCursorMovesAsInOneParagraph) {
  QPlainTextEdit paragraph;
  paragraph.setFrameShape(QFrame::NoFrame);
  paragraph.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  paragraph.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  paragraph.setFont(Edit()->font());
  paragraph.resize(Edit()->size());
  paragraph.setPlainText(FromCp1252(GetParam().text + "\nfin\n"));
  paragraph.show();
  const auto placeIn = [](QPlainTextEdit& edit, int at) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(at);
    edit.setTextCursor(cursor);
  };
  const int length = static_cast<int>(GetParam().text.size());
  for (std::size_t i = 0; i < Joins().size(); ++i) {
    // Shown, the piece's end moves to where the line wraps, as it does before the user sees it.
    Text()->scrollToSubstring(Joins()[i], Joins()[i] + 1);
    memo.Widget()->grab();
    if (i >= Joins().size()) break;
    const int join = Joins()[i];
    SCOPED_TRACE(join);
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Up, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::NoModifier},
          std::pair{Qt::Key_Home, Qt::NoModifier}, std::pair{Qt::Key_End, Qt::NoModifier},
          std::pair{Qt::Key_Left, Qt::ControlModifier},
          std::pair{Qt::Key_Right, Qt::ControlModifier}}) {
      for (int at = std::max(join - 80, 0); at <= std::min(join + 80, length); ++at) {
        Text()->setCursorPosition(at);
        QTest::keyClick(Edit(), key, modifiers);
        placeIn(paragraph, at);
        QTest::keyClick(&paragraph, key, modifiers);
        ASSERT_EQ(Cursor(), paragraph.textCursor().position())
            << "key " << QKeySequence(key | modifiers).toString().toStdString() << " at " << at;
      }
    }
    // Both with the join in the middle of the view, the lines around it shown.
    Text()->setCursorPosition(join);
    Edit()->centerCursor();
    placeIn(paragraph, join);
    paragraph.centerCursor();
    memo.Widget()->grab();
    const int y = Edit()->cursorRect().center().y();
    const int paragraphY = paragraph.cursorRect().center().y();
    for (int line : {-2, -1, 0, 1}) {
      for (int x = 0; x < Edit()->viewport()->width(); x += 2) {
        QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, {}, QPoint(x, y + 13 * line));
        QTest::mouseClick(paragraph.viewport(), Qt::LeftButton, {},
                          QPoint(x, paragraphY + 13 * line));
        ASSERT_EQ(Cursor(), paragraph.textCursor().position())
            << "clicked at " << x << " on the line " << line;
      }
    }
  }
}

// Beside a join the deleting keys take what they would take in the same line as one paragraph.
TEST_P(LongNotesLine, BesideAJoinTheDeletingKeysActAsInOneParagraph) {
  QPlainTextEdit paragraph;
  paragraph.setPlainText(FromCp1252(GetParam().text + "\nfin\n"));
  const int length = static_cast<int>(GetParam().text.size());
  for (int join : Joins()) {
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Backspace, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier},
          std::pair{Qt::Key_Backspace, Qt::ControlModifier},
          std::pair{Qt::Key_Delete, Qt::ControlModifier},
          std::pair{Qt::Key_K, Qt::ControlModifier}}) {
      for (int at : {join - 9, join - 1, join, join + 1, join + 9}) {
        if (at < 0 || at > length) continue;
        const std::string what = QKeySequence(key | modifiers).toString().toStdString() + " at " +
                                 std::to_string(at) + " beside " + std::to_string(join);
        Text()->setCursorPosition(at);
        QTest::keyClick(Edit(), key, modifiers);
        QTextCursor cursor(paragraph.document());
        cursor.setPosition(at);
        paragraph.setTextCursor(cursor);
        QTest::keyClick(&paragraph, key, modifiers);
        ASSERT_EQ(WithNewlines(memo.Text()), ToCp1252(paragraph.toPlainText())) << what;
        ASSERT_EQ(Cursor(), paragraph.textCursor().position()) << what;
        Edit()->undo();
        paragraph.undo();
        ASSERT_EQ(memo.Text(), file) << what << ", undone";
      }
    }
  }
}

// What the editor announces in its document's places reaches assistive tools in the line's: the
// cursor at each join, a character typed there, and nothing for a piece's end that moved.
TEST_P(LongNotesLine, AnnouncementsCountTheLinesCharacters) {
  QWidget* edit = memo.Widget();
  for (int join : Joins()) {
    SCOPED_TRACE(join);
    Text()->setCursorPosition(join);
    const int place = Edit()->textCursor().position();
    QAccessibleTextCursorEvent moved(edit, place);
    const auto caret = NotesAnnouncement(moved);
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->type(), QAccessible::TextCaretMoved);
    EXPECT_EQ(static_cast<QAccessibleTextCursorEvent&>(*caret).cursorPosition(), join);

    QTest::keyClicks(Edit(), "X");
    // Where the X stands now that the pieces' ends have followed the typing.
    QAccessibleTextInsertEvent typed(edit, Edit()->textCursor().position() - 1,
                                     QStringLiteral("X"));
    const auto insert = NotesAnnouncement(typed);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(static_cast<QAccessibleTextInsertEvent&>(*insert).changePosition(), join);
    EXPECT_EQ(static_cast<QAccessibleTextInsertEvent&>(*insert).textInserted(), "X");
    Edit()->undo();
  }
  // A piece's end is no character of the line.
  const QString pieceEnd = QString(QChar(kSoftBreak)) + QChar(u'\u2029');
  QAccessibleTextInsertEvent moved(edit, 10, pieceEnd);
  EXPECT_EQ(NotesAnnouncement(moved), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    AroundThePieceLength, LongNotesLine,
    testing::Values(LongLine{"Unbroken1023", std::string(kPieceLength - 1, 'x')},
                    LongLine{"Unbroken1024", std::string(kPieceLength, 'x')},
                    LongLine{"Unbroken1025", std::string(kPieceLength + 1, 'x')},
                    LongLine{"Unbroken1100", std::string(1100, 'x')},
                    LongLine{"Unbroken2049", std::string(2 * kPieceLength + 1, 'x')},
                    LongLine{"Unbroken5006", std::string(5006, 'x')},
                    LongLine{"Words1100", Words(1100)}, LongLine{"Words5006", Words(5006)},
                    // A width where each piece's last shown line ends in a blank at the edge.
                    LongLine{"Words1100BlankAtTheEdge", Words(1100), 215},
                    LongLine{"Words5006BlankAtTheEdge", Words(5006), 215}),
    [](const testing::TestParamInfo<LongLine>& info) { return std::string(info.param.name); });

}  // namespace
