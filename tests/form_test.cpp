// SPDX-License-Identifier: MIT
// Windows: fixed frame, geometry as the program reads and writes it, captions, modal showing and
// the application's life from creation to destruction.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/ExitSignals.h"
#include "platform/controls/TForm.h"
#include "platform/controls/WindowPlacement.h"
#include "platform/runtime/CodePage1252.h"

namespace {

TEST(Form, SingleBorderCanBeMinimisedButNeitherMaximisedNorResized) {
  TForm form;
  form.SetBorderStyle(TBorderStyle::Single);
  form.SetClientSize(504, 376);
  const QWidget* w = form.Widget();
  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w->minimumSize(), QSize(504, 376));
  EXPECT_EQ(w->maximumSize(), QSize(504, 376));
  EXPECT_EQ(form.ClientWidth(), 504);
  EXPECT_EQ(form.ClientHeight(), 376);
}

TEST(Form, DialogFrameHasOnlyACloseButton) {
  TForm form;
  form.SetBorderStyle(TBorderStyle::Dialog);
  form.SetClientSize(264, 106);
  const Qt::WindowFlags flags = form.Widget()->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.Widget()->minimumSize(), form.Widget()->maximumSize());
}

TEST(Form, OuterHeightIsClientPlus34AndSettingItNeverMovesTheWindow) {
  TForm form;
  form.SetClientSize(504, 376);
  // A place that lies wholly on the offscreen platform's 800 x 600 screen.
  form.SetLeft(149);
  form.SetTop(61);
  EXPECT_EQ(form.Height(), 410);
  form.Show();
  for (int height : {540, 410, 540}) {
    form.SetHeight(height);
    EXPECT_EQ(form.Height(), height);
    EXPECT_EQ(form.ClientHeight(), height - 34);
    EXPECT_EQ(form.ClientWidth(), 504);
    EXPECT_EQ(form.Left(), 149);
    EXPECT_EQ(form.Top(), 61);
  }
}

// The screens here: a 1280 x 1024 one with a 30-pixel panel at its foot, and to its right a
// 1920 x 1080 one. The window's frame is 510 x 410.
TEST(WindowPlacement, AWindowKeepsItsPlaceUnlessLessThanAGripOfItsTitleBarIsOnAScreen) {
  const QRect first(0, 0, 1280, 994);
  const QRect second(1280, 0, 1920, 1080);
  const QList<QRect> both{first, second};
  struct Case {
    const char* what;
    QPoint stored;
    QList<QRect> screens;
    QPoint placed;
  };
  const Case cases[] = {
      {"fits", {100, 100}, both, {100, 100}},
      {"fits on the second screen", {2000, 300}, both, {2000, 300}},
      {"the title bar fits, the rest is below the screen", {100, 900}, both, {100, 900}},
      {"the title bar touches the panel's edge", {100, 964}, both, {100, 964}},
      {"pushed against the top left corner", {-8, -4}, both, {-8, -4}},
      {"180 pixels of the title bar on the screen", {1100, 100}, {first}, {1100, 100}},
      {"a grip's width on the screen", {1248, 100}, {first}, {1248, 100}},
      {"a pixel less than a grip's width", {1249, 100}, {first}, {770, 100}},
      {"a grip's height above the panel", {100, 986}, both, {100, 986}},
      {"a pixel less than a grip's height", {100, 987}, both, {100, 584}},
      {"a grip's height at the top", {100, -22}, both, {100, -22}},
      {"a pixel less at the top", {100, -23}, both, {100, 0}},
      {"across the edge between the screens", {1000, 100}, both, {1000, 100}},
      {"wholly off, above and to the left", {-500, -500}, both, {0, 0}},
      {"wholly off, far to the right and below", {5000, 2000}, both, {2690, 670}},
      {"on a screen that is gone", {2000, 300}, {first}, {770, 300}},
      {"a screen smaller than the window", {50, 50}, {QRect(0, 0, 400, 300)}, {50, 50}},
      {"a screen smaller than the window, off it", {500, 50}, {QRect(0, 0, 400, 300)}, {0, 0}},
      {"no screen at all", {-500, -500}, {}, {-500, -500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReachablePosition(QRect(c.stored, QSize(510, 410)), 30, c.screens), c.placed);
  }
}

// Once the window manager has framed the window, on the frame drawn (506 x 397): openbox's
// title bar of 20 pixels, or one of 40, where the check before the showing took it as 30.
TEST(WindowPlacement, OnTheFrameDrawnThePlaceAskedForStandsWhenAGripOfItsTitleBarIsOnAScreen) {
  const QList<QRect> screen{QRect(0, 0, 1280, 1024)};
  struct Case {
    const char* what;
    int titleBar;
    QPoint asked, shown, placed;
  };
  const Case cases[] = {
      {"8 rows of a 20-pixel title bar", 20, {100, -12}, {100, -12}, {100, -12}},
      {"7 rows of a 20-pixel title bar", 20, {100, -13}, {100, -13}, {100, 0}},
      {"kept by the assumed title bar, none of the drawn one",
       20,
       {100, -22},
       {100, -22},
       {100, 0}},
      {"8 rows of a 40-pixel title bar, moved by the assumed one",
       40,
       {100, -32},
       {100, 0},
       {100, -32}},
      {"7 rows of a 40-pixel title bar, moved by the assumed one",
       40,
       {100, -33},
       {100, 0},
       {100, 0}},
      {"moved from a screen that is gone, stays moved", 20, {3000, 300}, {768, 300}, {768, 300}},
      {"a place that fits", 20, {300, 200}, {300, 200}, {300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceOnFrameDrawn(c.asked, c.shown, QSize(506, 397), c.titleBar, screen), c.placed);
  }
}

TEST(Form, AnUnreachableStoredPositionIsMovedOntoTheScreenBeforeTheFirstShowing) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TForm form;
  form.SetClientSize(504, 376);
  form.SetLeft(area.left() - 500);
  form.SetTop(area.top() - 500);
  form.Show();
  EXPECT_EQ(form.Left(), area.left());
  EXPECT_EQ(form.Top(), area.top());
  form.Hide();
  // Shown again, it stays where it now is; a place that fits is used exactly.
  TForm fitting;
  fitting.SetClientSize(504, 376);
  fitting.SetLeft(area.left() + 7);
  fitting.SetTop(area.top() + 9);
  fitting.Show();
  EXPECT_EQ(fitting.Left(), area.left() + 7);
  EXPECT_EQ(fitting.Top(), area.top() + 9);
}

TEST(Form, AStoredPositionIsInForceWhenTheWindowIsFirstShown) {
  TForm form;
  form.SetClientSize(504, 376);
  form.SetLeft(349);
  form.SetTop(261);
  form.SetTop(120);
  form.SetLeft(80);
  EXPECT_EQ(form.Left(), 80);
  EXPECT_EQ(form.Top(), 120);
  form.Show();
  // The frame, not the client area, stands where the position file says.
  ASSERT_NE(form.Widget()->windowHandle(), nullptr);
  EXPECT_EQ(form.Widget()->windowHandle()->framePosition(), QPoint(80, 120));
  EXPECT_EQ(form.Left(), 80);
  EXPECT_EQ(form.Top(), 120);
}

// The first showing centres the outer frame on the screen; a window larger than the screen stands
// at the screen's origin, never above or left of it.
TEST(Form, CentringCountsTheWholeFrameAndNeverLeavesTheScreensTopLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const QSize client : {QSize(264, 106), QSize(screen.width() + 100, screen.height() + 50)}) {
    SCOPED_TRACE(client.width());
    TForm form;
    form.SetBorderStyle(TBorderStyle::Dialog);
    form.SetClientSize(client.width(), client.height());
    form.SetCenteredAtFirstShow();
    form.Show();
    const QRect frame = form.Widget()->frameGeometry();
    ASSERT_GT(frame.height(), client.height()) << "the platform draws no frame";
    EXPECT_EQ(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
    EXPECT_EQ(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));
  }
}

TEST(Form, CaptionRoundTripsCodePage1252) {
  TForm form;
  for (const char* utf8 : {"5 marzo 2024", "Añadir", "Acerca de...", "€ – ñ"}) {
    form.SetCaption(Ansi(utf8));
    EXPECT_EQ(form.Widget()->windowTitle(), QString::fromUtf8(utf8));
    EXPECT_EQ(form.Caption(), Ansi(utf8));
  }
}

TEST(Form, ShowModalIsApplicationModalAndGivesCancelWhenClosed) {
  TForm form;
  form.SetBorderStyle(TBorderStyle::Dialog);
  Qt::WindowModality modality = Qt::NonModal;
  QTimer::singleShot(0, [&] {
    modality = form.Widget()->windowModality();
    form.Close();
  });
  EXPECT_EQ(form.ShowModal(), TForm::mrCancel);
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_FALSE(form.Visible());

  // The window can be shown again, and a result set by the program ends the showing with it.
  QTimer::singleShot(0, [&] { form.SetModalResult(1); });
  EXPECT_EQ(form.ShowModal(), 1);
  QTimer::singleShot(0, [&] { form.Widget()->close(); });  // the title bar's close button
  EXPECT_EQ(form.ShowModal(), TForm::mrCancel);
}

class Watched : public TForm {
 public:
  Watched() {
    OnCreate = [this] {
      created = true;
      throw std::runtime_error("File not found");
    };
    OnDestroy = [this] {
      *hiddenAtDestroy = !Visible();
      throw std::runtime_error("File access denied");
    };
  }
  bool created = false;
  bool* hiddenAtDestroy = nullptr;
};

// Every step of the application's life, in one go since the application object lives once per
// process: creation errors reported and the window still made, a termination signal that comes
// while a start-up box is up making the start end (a loop run after it closes the main window at
// once), closing the main window ending the loop, destruction with the window hidden and its
// error reported without a box, since the program is ending.
TEST(ApplicationLife, FromCreationToDestruction) {
  InstallExitSignals();
  Application.Title = "Mi tarvel";
  std::vector<std::string> reported;
  SetMessageBoxAnswerer([&](const std::string& text, const std::string& caption, unsigned) {
    // The signal comes while the box is up: it must not end anything yet.
    if (reported.empty()) std::raise(SIGTERM);
    QCoreApplication::processEvents();
    reported.push_back(caption + ": " + text);
    return 1;
  });

  Watched* main = nullptr;
  Application.CreateForm(main);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->created);
  EXPECT_EQ(Application.MainForm(), main);
  EXPECT_TRUE(main->Widget()->isHidden()) << "created hidden";
  ASSERT_EQ(reported, std::vector<std::string>{"Mi tarvel: File not found."});
  EXPECT_TRUE(Application.Ending());

  main->Show();
  bool loopRan = false;
  bool visibleInLoop = false;
  QTimer::singleShot(0, [&] {
    loopRan = true;
    visibleInLoop = main->Visible();
  });
  Application.Run();  // returns only because the signal closed the main window
  EXPECT_TRUE(loopRan);
  EXPECT_TRUE(visibleInLoop);
  EXPECT_FALSE(main->Visible());

  bool hidden = false;
  main->hiddenAtDestroy = &hidden;
  main->Show();  // destruction hides the window first, even one still on screen
  Application.DestroyForms();
  EXPECT_TRUE(hidden);
  EXPECT_EQ(Application.MainForm(), nullptr);
  EXPECT_EQ(reported, std::vector<std::string>{"Mi tarvel: File not found."});
  EXPECT_FALSE(Application.Ending());
  SetMessageBoxAnswerer({});
}

}  // namespace
