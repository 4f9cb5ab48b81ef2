// SPDX-License-Identifier: MIT
// The controls the windows are built from: labels, speed buttons and their glyphs, the notes
// memo, and starting another program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/Look.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TMemo.h"
#include "platform/controls/TSpeedButton.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/WinExec.h"
#include "support/ScratchDir.h"

namespace {

// Colours here are 0xRRGGBB numbers: further down, a font colour of 0x0000FF is expected to paint
// blue.
const TFont kTahomaBold{.name = "Tahoma", .pixelSize = 11, .bold = true, .color = 0x215DC6};

TEST(Label, SizesItselfToItsTextUnlessAutoSizeIsOff) {
  TForm form;
  TLabel label(form);
  label.SetFont(kTahomaBold);
  label.SetCaption("Notas");
  // Measured with the same font the label was given, so the expected width holds whichever font
  // the machine puts in Tahoma's place. The height does not follow the font: it is the fixed 13
  // checked below.
  const QFontMetrics metrics(FontOf(kTahomaBold));
  EXPECT_EQ(label.Width(), metrics.horizontalAdvance("Notas"));
  EXPECT_EQ(label.Height(), 13) << "the design's line height for 11 pixels";

  label.SetCaption("Citas pasadas");
  EXPECT_EQ(label.Width(), metrics.horizontalAdvance("Citas pasadas"));

  // AutoSize goes off before the bounds and the new caption are set. Left on, the caption would
  // resize the label to its text and the 366 by 16 box would be lost.
  label.SetAutoSize(false);
  label.SetBounds(128, 482, 366, 16);
  // Ansi turns the UTF-8 literal into code page 1252 bytes, where "á" is one byte. The blanks at
  // both ends belong to the caption and must survive.
  label.SetCaption(Ansi(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "));
  EXPECT_EQ(label.Width(), 366);
  EXPECT_EQ(label.Height(), 16);
  EXPECT_EQ(label.Caption(),
            Ansi(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "));
}

TEST(Label, PaintsItsOwnBackgroundAndTextColour) {
  TForm form;
  // The form is green so that a white pixel can only have come from the label's own background.
  form.SetColor(0x00FF00);
  TLabel label(form);
  label.SetFont(TFont{.name = "Tahoma", .pixelSize = 11, .color = 0x0000FF});
  label.SetColor(0xFFFFFF);
  label.SetAutoSize(false);
  label.SetCaption("WWWW");
  label.SetBounds(0, 0, 60, 20);
  const QImage image = form.Widget()->grab().toImage();
  // The label covers x 0 to 59 and y 0 to 19, so (58, 18) lies just inside its lower right corner,
  // out of reach of the text.
  EXPECT_EQ(image.pixelColor(58, 18), QColor(255, 255, 255)) << "beyond the text: background";
  bool textSeen = false;
  // Which pixels a letter covers depends on the font and its smoothing, so one clearly blue pixel
  // near the top left is enough. The red limit rules out the white background, whose blue is 255
  // too.
  for (int y = 0; y < 14 && !textSeen; ++y)
    for (int x = 0; x < 30 && !textSeen; ++x)
      textSeen = image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 100;
  EXPECT_TRUE(textSeen) << "text drawn in the font's colour from the top left";
}

TEST(Label, ReactsToTheMouseOnlyWithAClickHandler) {
  std::vector<std::string> reported;
  // Takes the place of the message box: it keeps the text and answers at once, so the test needs
  // no user.
  SetMessageBoxAnswerer([&](const std::string& text, const std::string&, unsigned) {
    reported.push_back(text);
    return 1;
  });
  TForm form;
  TLabel label(form);
  label.SetCaption("cerrar");
  form.Show();
  QTest::mouseClick(label.Widget(), Qt::LeftButton);  // no handler: nothing happens

  int clicks = 0;
  // The handler counts before it throws, so the test can tell "ran and failed" from "did not run".
  label.OnClick = [&] {
    ++clicks;
    throw std::runtime_error("File not found");
  };
  // The exception must be caught before it reaches Qt's event delivery. It comes out as a message
  // instead, with a full stop added: "File not found" is reported as "File not found.".
  QTest::mouseClick(label.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(reported, std::vector<std::string>{"File not found."}) << "reported, not thrown";
  // The answerer refers to the local vector, so it must be taken away before the vector goes out
  // of scope.
  SetMessageBoxAnswerer({});
}

TEST(SpeedButton, NeverTakesTheFocusAndShowsAHintOnlyWhenItHasOne) {
  TForm form;
  TSpeedButton button(form);
  button.SetBounds(27, 168, 25, 25);
  EXPECT_EQ(button.Widget()->focusPolicy(), Qt::NoFocus);

  // The hint is given in code page 1252 and Qt's tool tip is Unicode, so the "ñ" checks the
  // conversion between them.
  button.SetHint(Ansi("Añadir cita"));
  EXPECT_EQ(button.Widget()->toolTip(), QString::fromUtf8("Añadir cita"));
  // An empty hint must also remove the tool tip set before it.
  button.SetHint("");
  EXPECT_TRUE(button.Widget()->toolTip().isEmpty());
}

TEST(SpeedButton, ClicksOnReleaseInsideTheButton) {
  TForm form;
  form.SetClientSize(100, 100);
  TSpeedButton button(form);
  button.SetBounds(10, 10, 25, 25);
  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  form.Show();

  // With no position given, QTest clicks the middle of the widget, so press and release are both
  // inside.
  QTest::mouseClick(button.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  // Pressed, then released after the mouse has left the button: no click.
  QTest::mousePress(button.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  // Positions are relative to the button, which is 25 pixels wide and high, so (60, 60) is well
  // outside. The count stays at the 1 of the first click.
  QTest::mouseRelease(button.Widget(), Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(QApplication::focusWidget() == button.Widget(), false);
}

// A glyph drawn on a button over a green window. Its lower-left pixel is blue: every blue pixel
// must show the window, every other colour must stay, the top-left one included.
TEST(SpeedButton, TheLowerLeftPixelsColourOfTheGlyphIsTransparent) {
  // The glyph is saved under a bare file name and loaded from this folder, so the test relies on
  // ScratchDir making its folder the current one. It must therefore stand before the save.
  ScratchDir dir;
  const QColor blue(0, 113, 214);
  const QColor red(255, 0, 0);
  const QColor white(255, 255, 255);
  // This format has no alpha channel, so any transparency seen later comes from the button's
  // colour rule and not from the file.
  QImage glyph(5, 5, QImage::Format_RGB32);
  glyph.fill(red);
  glyph.setPixelColor(0, 4, blue);  // lower left
  glyph.setPixelColor(2, 2, blue);  // the same colour inside the picture
  glyph.setPixelColor(0, 0, white);
  // PNG loses nothing, which lets the checks below compare colours exactly.
  ASSERT_TRUE(glyph.save("glyph.png"));

  TForm form;
  form.SetClientSize(25, 25);
  form.SetColor(0x00FF00);
  TSpeedButton button(form);
  button.SetBounds(0, 0, 25, 25);
  button.SetGlyph((dir.Path() / "glyph.png").string());
  const QImage shown = form.Widget()->grab().toImage();

  // This gives 10, so the glyph covers pixels 10 to 14 both ways. Its lower-left pixel (0, 4)
  // lands on (10, 14) and the blue one inside on (12, 12).
  const int offset = (25 - 5) / 2;  // centred
  const QColor green(0, 255, 0);
  EXPECT_EQ(shown.pixelColor(offset + 0, offset + 4), green);
  EXPECT_EQ(shown.pixelColor(offset + 2, offset + 2), green);
  EXPECT_EQ(shown.pixelColor(offset + 0, offset + 0), white);
  EXPECT_EQ(shown.pixelColor(offset + 1, offset + 1), red);
  // The lower right corner keeps its red: it is the lower left pixel that picks the transparent
  // colour.
  EXPECT_EQ(shown.pixelColor(offset + 4, offset + 4), red);
  EXPECT_EQ(shown.pixelColor(1, 1), green) << "no frame while the mouse is elsewhere";
}

// Under the mouse a thin raised frame: one pixel, light on the top and left, shadow on the bottom
// and right; sunken (the other way round) while pressed; nothing inside the frame.
TEST(SpeedButton, HoverFrameIsOnePixelRaisedAndSunkenWhilePressed) {
  TForm form;
  form.SetClientSize(25, 25);
  form.SetColor(0x00FF00);
  TSpeedButton button(form);
  button.SetBounds(0, 0, 25, 25);
  form.Show();
  // Both colours are read from the button's palette, so the test holds under any style that tells
  // them apart. If they were equal, raised and sunken would look the same, hence the ASSERT_NE.
  const QColor light = button.Widget()->palette().color(QPalette::Light);
  const QColor shadow = button.Widget()->palette().color(QPalette::Mid);
  const QColor green(0, 255, 0);
  ASSERT_NE(light, shadow);

  // The enter event is sent by hand, so the hover state does not depend on where the real mouse
  // pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(button.Widget(), &enter);
  struct Edge {
    const char* name;
    QPoint at;
    bool lightWhenRaised;
  };
  // Four edge middles and the two corners where both sides share a colour. The top right and
  // bottom left corners, where light meets shadow, are not checked.
  const std::vector<Edge> edges = {{"top", {12, 0}, true},      {"left", {0, 12}, true},
                                   {"bottom", {12, 24}, false}, {"right", {24, 12}, false},
                                   {"top left", {0, 0}, true},  {"bottom right", {24, 24}, false}};
  const QImage raised = button.Widget()->grab().toImage();
  for (const Edge& e : edges)
    EXPECT_EQ(raised.pixelColor(e.at), e.lightWhenRaised ? light : shadow) << e.name;
  // Points one pixel in from the border: a frame two pixels thick, or a filled button face, would
  // show here.
  for (const QPoint inside : {QPoint(1, 1), QPoint(23, 23), QPoint(12, 1), QPoint(1, 12)})
    EXPECT_EQ(raised.pixelColor(inside), green) << inside.x() << ", " << inside.y();

  // The button stays pressed while the picture is taken, because the sunken frame lasts only that
  // long. The release at the end closes the press.
  QTest::mousePress(button.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  const QImage sunken = button.Widget()->grab().toImage();
  for (const Edge& e : edges)
    EXPECT_EQ(sunken.pixelColor(e.at), e.lightWhenRaised ? shadow : light) << e.name;
  EXPECT_EQ(sunken.pixelColor(1, 1), green);
  QTest::mouseRelease(button.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// A picture smaller than its control: drawn once at its own size from the top-left corner.
TEST(Image, DrawsThePictureAtItsOwnSizeFromTheTopLeft) {
  ScratchDir dir;
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  ASSERT_TRUE(picture.save("picture.png"));

  TForm form;
  form.SetClientSize(20, 20);
  form.SetColor(0x00FF00);
  TImage image(form);
  image.SetBounds(0, 0, 20, 20);
  image.LoadPicture((dir.Path() / "picture.png").string());
  // The whole form is grabbed, so the pixels the picture leaves uncovered show the form's green.
  const QImage shown = form.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
  // The picture is 4 by 3, so (3, 2) is its last pixel and (4, 2) the first one to its right.
  EXPECT_EQ(shown.pixelColor(3, 2), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(4, 2), QColor(0, 255, 0)) << "not stretched";
  // Centred, the picture would cover x 8 to 11 and y 8 to 10, which includes (10, 10).
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 255, 0)) << "not centred";
  // Loading leaves the bounds alone while AutoSize has not been switched on.
  EXPECT_EQ(image.Width(), 20);

  // Switched on after the picture was loaded, AutoSize must take effect at once and not wait for
  // the next load.
  image.SetAutoSize(true);
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 3);
}

// The cast is unchecked: it holds as long as the memo's widget is a QPlainTextEdit. The memo keeps
// the widget, so the pointer must not outlive it.
QPlainTextEdit* EditOf(TMemo& memo) {
  return static_cast<QPlainTextEdit*>(memo.Widget());
}

// Types each character as a key of its own, as a keyboard layout with those keys would.
void Type(QWidget* target, const QString& text) {
  // Going by code point keeps a character such as U+1F600, two UTF-16 units, in one key event.
  // Sent as two halves, it could turn into two question marks.
  for (const char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    // The key code says nothing here; the character travels in the event's text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
}

TEST(Memo, TextHasCrLfBetweenLinesAndNothingElseChanged) {
  TForm form;
  TMemo memo(form);
  // Covers no text, a last line with and without its line end, and line ends alone. The last entry
  // has bytes 0x81 and 0x8D, to which code page 1252 gives no character, and they must come back
  // as well. Qt's toPlainText turns no-break spaces into plain ones, so the memo cannot simply
  // hand on its result.
  const std::vector<std::string> texts = {
      "",
      "uno",
      "uno\r\ndos\r\n",
      "\r\n\r\n",
      Ansi("café\u00A0con\tleche\r\n  sangría  "),  // a no-break space stays one
      std::string("\x80\x81\x8D\x9F\xFF", 5),
  };
  // One memo takes all the texts in turn, so anything left over from the text before would show
  // too.
  for (const std::string& text : texts) {
    memo.SetText(text);
    EXPECT_EQ(memo.Text(), text);
  }

  memo.Clear();
  EXPECT_EQ(memo.Text(), "");
  // AppendLine ends its line with CR LF even when the line is empty: three calls, three line ends.
  for (const std::string& line : {std::string("primera"), std::string(""), Ansi("a\u00A0ñ")})
    memo.AppendLine(line);
  EXPECT_EQ(memo.Text(), "primera\r\n\r\n" + Ansi("a\u00A0ñ") + "\r\n");
}

TEST(Memo, EnterAndShiftEnterStartANewLine) {
  TForm form;
  TMemo memo(form);
  form.Show();
  QPlainTextEdit* edit = EditOf(memo);
  QTest::keyClicks(edit, "a");
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "b");
  // Qt's own editor answers Shift+Enter with a line separator inside the same paragraph. The memo
  // must store it as the same CR LF that Enter gives.
  QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(edit, "c");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc");
}

// A character code page 1252 lacks shows as "?" where it was typed or pasted, and the notes
// hold that "?": nothing goes without a sign.
TEST(Memo, ShowsCharactersOutsideCodePage1252AsQuestionMarksWhereverTheyComeFrom) {
  TForm form;
  TMemo memo(form);
  form.Show();
  QPlainTextEdit* edit = EditOf(memo);

  // Two characters outside the code page give two "?", the euro sign is in it and stays, and the
  // emoji gives a single "?" although it is two UTF-16 units.
  Type(edit, QString::fromUtf8("x\u65E5\u672Cy\u20AC\U0001F600z"));
  // The pane is checked as well as the stored text: the user must see the replacement at once, not
  // at the next load.
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("x??y\u20AC?z"));
  EXPECT_EQ(memo.Text(), Ansi("x??y€?z"));

  memo.Clear();
  // Pasting goes another way than typing. The long dash and "ñ" are in code page 1252 and stay;
  // the tick and the emoji become one "?" each.
  QApplication::clipboard()->setText(QString::fromUtf8("Dentista ✓ 10h — ñ 😀"));
  edit->paste();
  EXPECT_EQ(memo.Text(), Ansi("Dentista ? 10h — ñ ?"));

  // A committed input-method text too.
  memo.Clear();
  // An input method delivers its text in an event of its own, without key presses, so a filter on
  // keys alone would miss it.
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("\u65E5\u672C\u00F1"));
  QApplication::sendEvent(edit, &composed);
  EXPECT_EQ(memo.Text(), Ansi("??ñ"));

  // A Ctrl-Z at the start of a line would end the notes file there for the next load.
  memo.Clear();
  // Both Ctrl-Z characters are dropped, not shown as "?", the one at the end of a line included.
  // The literal is split because "d" is a hex digit and would otherwise be read as part of \x1A.
  QApplication::clipboard()->setText(
      QString::fromUtf8("uno\n\x1A"
                        "dos\ntres\x1A"));
  edit->paste();
  EXPECT_EQ(memo.Text(), "uno\r\ndos\r\ntres");
}

// A line with no blanks is laid out in a time that grows with the square of its length: the
// pane holds a long line in pieces of at most 1024 characters, and gives back the same bytes.
constexpr int kPiece = 1024;

// Measures in UTF-16 units. A piece that is followed by another carries one extra character
// marking the join, which is why the checks allow kPiece + 1.
int LongestBlock(QPlainTextEdit* edit) {
  int longest = 0;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
    longest = std::max(longest, static_cast<int>(b.text().size()));
  return longest;
}

TEST(Memo, ALongLineIsHeldInPiecesAndComesBackByteForByte) {
  TForm form;
  TMemo memo(form);
  // Eight characters at a time until 5000 are reached: a line that needs several pieces but has
  // blanks to break at.
  const std::string blanks = [] {
    std::string text;
    while (text.size() < 5000) text += "palabra ";
    return text;
  }();
  // Lengths just below, at and above one piece, then 3089 characters, then an exact multiple whose
  // last cut would meet the line end. The last text, 3 MiB with no blank, also shows that the time
  // stays bearable.
  const std::vector<std::string> texts = {
      std::string(kPiece - 1, 'x'),
      std::string(kPiece, 'x'),
      std::string(kPiece + 1, 'x'),
      std::string(3 * kPiece + 17, 'x') + "\r\ncorta\r\n" + std::string(2 * kPiece, 'y') + "\r\n",
      blanks + "\r\n" + blanks,
      "\r\n" + std::string(kPiece, 'x') + "\r\n\r\n",
      std::string(3 << 20, 'z'),
  };
  for (const std::string& text : texts) {
    // The start of the text is enough to name the case; the longest would put 3 MiB into the
    // trace.
    SCOPED_TRACE(text.substr(0, 40));
    memo.SetText(text);
    EXPECT_EQ(memo.Text(), text);
    EXPECT_LE(LongestBlock(EditOf(memo)), kPiece + 1);
  }
  memo.Clear();
  // Appending must cut long lines just as SetText does.
  memo.AppendLine(std::string(5 * kPiece, 'x'));
  EXPECT_EQ(memo.Text(), std::string(5 * kPiece, 'x') + "\r\n");
  EXPECT_LE(LongestBlock(EditOf(memo)), kPiece + 1);
}

// Two pieces of one line, "aaa...abbb...b" (kPiece of each), whose join the shown pane has moved
// to where the line wraps: n characters stand before it.
TEST(Memo, EditsWhereTwoPiecesMeetChangeOnlyWhatTheUserChanged) {
  TForm form;
  TMemo memo(form);
  form.Show();
  QPlainTextEdit* edit = EditOf(memo);
  const std::string ab = std::string(kPiece, 'a') + std::string(kPiece, 'b');
  // Puts the memo back to the two fresh pieces and returns n, the first block's length without the
  // join's mark. An edit can move the join, so this runs again before each case.
  const auto shownPieces = [&] {
    memo.SetText(ab);
    memo.Widget()->grab();  // painted: the join stands where the line wraps
    return static_cast<int>(edit->document()->begin().text().size()) - 1;
  };
  // The wrap depends on the font and the pane's width, so n is measured. The limits after it make
  // sure the first block is a real piece and not the whole line.
  const int n = shownPieces();
  ASSERT_GT(n, kPiece / 2);
  ASSERT_LT(n, static_cast<int>(ab.size()));
  // With n = 1000, position 1000 is before the join's mark, 1001 after it at the block's end, and
  // 1002 at the start of the next block. In the notes all three are the same place.
  const int endOfFirst = n;         // after the first piece's last character
  const int startOfSecond = n + 2;  // before the second piece's first character
  // The expected texts are cut from the plain string, which knows no pieces, so a join that leaks
  // into the notes cannot hide.
  const auto with = [&](int at, const std::string& typed) {
    return ab.substr(0, at) + typed + ab.substr(at);
  };
  const auto without = [&](int at, int count) { return ab.substr(0, at) + ab.substr(at + count); };
  // One edit: where the cursor or selection is put, the keys then sent, and the notes expected
  // afterwards. A selection runs from the anchor at from to the cursor at to.
  struct Case {
    const char* what;
    int from;  // cursor; a selection from here to `to` when to >= 0
    int to;
    std::function<void()> keys;
    std::string text;
  };
  // Returns an action to run later, once the case has placed its cursor. The key and modifiers are
  // copied because the action outlives this call.
  const auto key = [edit](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [edit, k, m] { QTest::keyClick(edit, k, m); };
  };
  // The action keeps the pointer, not a copy of the text, so it must be given literals.
  const auto type = [edit](const char* t) { return [edit, t] { QTest::keyClicks(edit, t); }; };
  // Both sides of the join must behave alike. With n = 1000, Backspace on either side removes
  // character 999 and Delete removes character 1000, never just the mark. Without blanks the whole
  // line is one word, so Ctrl+Backspace clears all before the join and Ctrl+Delete all after it.
  const std::vector<Case> cases = {
      {"typing at the first piece's end", endOfFirst, -1, type("X"), with(n, "X")},
      {"typing at the second piece's start", startOfSecond, -1, type("X"), with(n, "X")},
      {"Backspace at the first piece's end", endOfFirst, -1, key(Qt::Key_Backspace),
       without(n - 1, 1)},
      {"Backspace at the second piece's start", startOfSecond, -1, key(Qt::Key_Backspace),
       without(n - 1, 1)},
      {"Delete at the first piece's end", endOfFirst, -1, key(Qt::Key_Delete), without(n, 1)},
      {"Delete at the second piece's start", startOfSecond, -1, key(Qt::Key_Delete), without(n, 1)},
      {"Enter at the first piece's end", endOfFirst, -1, key(Qt::Key_Return), with(n, "\r\n")},
      {"Enter at the second piece's start", startOfSecond, -1, key(Qt::Key_Return),
       with(n, "\r\n")},
      {"Right arrow over the join, then typing", endOfFirst, -1,
       [&] {
         // One press must pass the join and one visible character, so the X lands at n + 1.
         // Stopping behind the mark would look to the user like a key that did nothing.
         QTest::keyClick(edit, Qt::Key_Right);
         QTest::keyClicks(edit, "X");
       },
       with(n + 1, "X")},
      {"typing where a click after the first piece's last character puts the cursor",
       endOfFirst + 1, -1, type("X"), with(n, "X")},
      {"a selection across the join, deleted", endOfFirst - 1, startOfSecond + 1,
       key(Qt::Key_Delete), without(n - 1, 2)},
      {"a selection up to the first piece's end, typed over", 5, endOfFirst, type("X"),
       ab.substr(0, 5) + "X" + ab.substr(n)},
      {"Ctrl+Backspace at the second piece's start", startOfSecond, -1,
       key(Qt::Key_Backspace, Qt::ControlModifier), ab.substr(n)},
      {"Ctrl+Delete at the first piece's end", endOfFirst, -1,
       key(Qt::Key_Delete, Qt::ControlModifier), ab.substr(0, n)},
      {"typing, then undoing it", endOfFirst, -1,
       [&] {
         // A single undo takes back both letters and leaves the two pieces joined as before.
         QTest::keyClicks(edit, "XY");
         edit->undo();
       },
       ab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases' positions and expected texts were worked out from the first n, so they mean
    // nothing if the join now stands elsewhere.
    ASSERT_EQ(shownPieces(), n);
    QTextCursor cursor(edit->document());
    cursor.setPosition(c.from);
    if (c.to >= 0) cursor.setPosition(c.to, QTextCursor::KeepAnchor);
    // A QTextCursor is a copy: the editor's own cursor does not move until it is set.
    edit->setTextCursor(cursor);
    c.keys();
    EXPECT_EQ(memo.Text(), c.text);
  }

  shownPieces();
  QTextCursor cursor(edit->document());
  // The selection holds two characters on each side of the join plus the mark and the block end.
  // The clipboard must get the four characters alone, with no line break.
  cursor.setPosition(endOfFirst - 2);
  cursor.setPosition(startOfSecond + 2, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  edit->copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ab.substr(n - 2, 4));
}

TEST(Memo, PastingAMegabyteWithoutBlanksKeepsItWhole) {
  TForm form;
  TMemo memo(form);
  form.Show();
  QPlainTextEdit* edit = EditOf(memo);
  memo.SetText("inicio fin");
  QTextCursor cursor(edit->document());
  // Position 7 is right after "inicio ", so the paste splits the line before "fin".
  cursor.setPosition(7);
  edit->setTextCursor(cursor);
  const std::string pasted(1 << 20, 'x');
  QApplication::clipboard()->setText(QString::fromStdString(pasted));
  edit->paste();
  EXPECT_EQ(memo.Text(), "inicio " + pasted + "fin");
  // The first piece also holds what stood before the cursor.
  EXPECT_LE(LongestBlock(edit), kPiece + 1 + 7);
}

TEST(WinExec, SplitsTheCommandLineAtBlanksWithQuotesGrouping) {
  struct Case {
    std::string line;
    std::vector<std::string> parts;
  };
  // A quote switches grouping on or off without ending the part, so a"b c"d is one part. Inside
  // quotes a doubled quote stands for one, and a backslash before a quote makes it plain text. A
  // pair of quotes with nothing between is an empty argument, while a blank line has no parts at
  // all.
  const std::vector<Case> cases = {
      {"xdg-open \"www.example.org/mitarvel/\"", {"xdg-open", "www.example.org/mitarvel/"}},
      {"  a   b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a\\\"b", {"a\"b"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.parts) << c.line;
}

TEST(WinExec, StartsTheProgramWithoutAShellAndTellsStartedFromNotFound) {
  std::vector<std::vector<std::string>> started;
  bool starts = true;
  // Records the call and starts nothing. It reads the flag through a reference, so changing the
  // flag below changes what later calls report.
  SetProgramStarter([&](const std::vector<std::string>& programAndArguments) {
    started.push_back(programAndArguments);
    return starts;
  });
  // WinExec reports success with a value above 31 and a missing file with 2. The command goes in
  // as code page 1252, but the program must receive its arguments in UTF-8.
  EXPECT_EQ(WinExec(Ansi("xdg-open \"www.example.org/año/\""), SW_SHOWNORMAL), 33u);
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", "www.example.org/año/"}}));
  starts = false;
  EXPECT_EQ(WinExec("missing-program", SW_SHOWNORMAL), 2u);
  // Emptied first, so that a call to the starter for the empty command would be noticed.
  started.clear();
  EXPECT_EQ(WinExec("", SW_SHOWNORMAL), 2u);
  EXPECT_TRUE(started.empty()) << "nothing to start";
  // Removes the starter, which refers to locals of this test. The last check then goes through the
  // real way of starting programs and must still report 2.
  SetProgramStarter({});

  EXPECT_EQ(WinExec("/nonexistent/mi-tarvel-no-such-program arg", SW_SHOWNORMAL), 2u);
}

}  // namespace
