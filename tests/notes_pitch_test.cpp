// SPDX-License-Identifier: MIT
// A notes line longer than a piece (SoftBreaks.h) reads as one paragraph: it wraps where the
// whole line would, never early at a piece's end, and its lines stand 13 pixels apart like every
// other line of the pane, with no gap where one piece meets the next, also on a screen of two
// device pixels per pixel (the suite runs there too).
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/Look.h"
#include "platform/controls/SoftBreaks.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TMemo.h"
#include "platform/runtime/CodePage1252.h"

namespace {

struct LongLine {
  const char* name;
  std::string text;
};
void PrintTo(const LongLine& line, std::ostream* os) {
  *os << line.name;
}

std::string Words(std::size_t length) {
  std::string text;
  while (text.size() < length) text += "palabra ";
  return text.substr(0, length);
}

class NotesPitch : public testing::TestWithParam<LongLine> {
 protected:
  void SetUp() override {
    form.SetClientSize(227, 480);
    memo.SetBounds(0, 0, 227, 480);
    memo.Widget()->setFont(FontOf(TFont{.name = "Tahoma", .pixelSize = 11}));
    memo.SetText(GetParam().text + "\r\nH");
    form.Show();
    shot = memo.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QPlainTextEdit* Edit() { return static_cast<QPlainTextEdit*>(memo.Widget()); }

  TForm form;
  TMemo memo{form};
  QImage shot;
};

// Where each shown line of the long line starts, counted in the line's own characters.
std::vector<int> ShownLineStarts(QPlainTextEdit* edit) {
  std::vector<int> starts;
  int offset = 0;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    edit->document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
      starts.push_back(offset + layout->lineAt(i).textStart());
    if (!EndsInSoftBreak(block)) break;
    offset += static_cast<int>(block.text().size()) - 1;  // the soft break is not the line's
  }
  return starts;
}

// Where the lines of the whole line start when it is laid out as one paragraph of the pane.
std::vector<int> ParagraphLineStarts(QPlainTextEdit* edit, const std::string& text) {
  const QTextLayout* first = edit->document()->begin().layout();
  if (!first || first->lineCount() == 0) return {};
  QTextLayout whole(FromCp1252(text), edit->document()->defaultFont());
  whole.setTextOption(edit->document()->defaultTextOption());
  std::vector<int> starts;
  whole.beginLayout();
  for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
    line.setLineWidth(first->lineAt(0).width());
    starts.push_back(line.textStart());
  }
  whole.endLayout();
  return starts;
}

TEST_P(NotesPitch, WrapsWhereTheWholeLineWouldAndNeverAtAPiecesEnd) {
  EXPECT_EQ(ShownLineStarts(Edit()), ParagraphLineStarts(Edit(), GetParam().text));
  EXPECT_EQ(memo.Text(), GetParam().text + "\r\nH");
}

// Typing near a piece's start moves the piece ends after it as the lines re-wrap; one undo and one
// redo give back each text, and the pieces still read as one paragraph.
TEST_P(NotesPitch, AfterTypingUndoAndRedoTheLineStillWrapsAsOneParagraph) {
  const std::string& text = GetParam().text;
  const std::string typed = text.substr(0, 30) + "un poco de texto " + text.substr(30);
  QTextCursor cursor(Edit()->document());
  cursor.setPosition(30);
  Edit()->setTextCursor(cursor);
  QTest::keyClicks(Edit(), "un poco de texto ");
  for (const auto& [step, expected] :
       {std::pair{"typed", typed}, std::pair{"undone", text}, std::pair{"redone", typed}}) {
    SCOPED_TRACE(step);
    // What was typed in one go is one step.
    if (std::string(step) == "undone") Edit()->undo();
    if (std::string(step) == "redone") Edit()->redo();
    memo.Widget()->grab();
    EXPECT_EQ(memo.Text(), expected + "\r\nH");
    EXPECT_EQ(ShownLineStarts(Edit()), ParagraphLineStarts(Edit(), expected));
  }
}

// Where a line of ink begins, from the top of the pane's picture: the pane's left, where every
// line of these texts has ink.
std::vector<int> InkLineTops(const QImage& shot, QRgb background) {
  const int ratio = static_cast<int>(shot.devicePixelRatio());
  std::vector<int> tops;
  bool inLine = false;
  for (int y = 0; y < shot.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < 24 * ratio; ++x) ink |= shot.pixel(x, y) != background;
    if (ink && !inLine) tops.push_back(y);
    inLine = ink;
  }
  return tops;
}

// The pitch between each line and the next, but for the text's last line.
void ExpectThirteenPixelsApart(const QImage& shot, QRgb background) {
  const int pitch = 13 * static_cast<int>(shot.devicePixelRatio());
  const std::vector<int> tops = InkLineTops(shot, background);
  ASSERT_GE(tops.size(), 20u);
  for (std::size_t i = 1; i + 1 < tops.size(); ++i)
    EXPECT_EQ(tops[i] - tops[i - 1], pitch) << "line " << i;
}

TEST_P(NotesPitch, ItsLinesStandThirteenPixelsApart) {
  ExpectThirteenPixelsApart(shot, Edit()->palette().color(QPalette::Base).rgb());
}

// A piece that ends in a blank where the line meets the pane's edge: the blank hangs past the
// edge, and the piece's end must not take a line of its own. Which widths bring a blank there
// depends on the face, so the pane takes each width around the window's.
TEST(NotesPitchAtEveryWidth, APieceEndingInABlankAtTheEdgeLeavesNoGap) {
  for (int width = 200; width <= 260; ++width) {
    SCOPED_TRACE("width " + std::to_string(width));
    TForm form;
    form.SetClientSize(width, 480);
    TMemo memo(form);
    memo.SetBounds(0, 0, width, 480);
    memo.Widget()->setFont(FontOf(TFont{.name = "Tahoma", .pixelSize = 11}));
    memo.SetText(Words(5006));
    form.Show();
    const QImage shot = memo.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ExpectThirteenPixelsApart(shot, memo.Widget()->palette().color(QPalette::Base).rgb());
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(LongLines, NotesPitch,
                         testing::Values(LongLine{"Words1025", Words(1025)},
                                         LongLine{"Words2000", Words(2000)},
                                         LongLine{"Unbroken1100", std::string(1100, 'x')}),
                         [](const testing::TestParamInfo<LongLine>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
