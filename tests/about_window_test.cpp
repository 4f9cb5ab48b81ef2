// SPDX-License-Identifier: MIT
// The About window: its layout, the link, the close paths and where it reopens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/WinExec.h"
#include "support/MainWindowFixture.h"
#include "ui/frmAcercaDe.h"

// The pictures live in the program's static library, whose resource table nothing else pulls in.
static const bool kResourcesLoaded = [] {
  // Qt's macro declares a function and cannot be used inside a namespace, so it stands at file
  // scope. As a static's initialiser it runs before main, ahead of the first form that needs a
  // picture.
  Q_INIT_RESOURCE(resources);
  return true;
}();

namespace {

// The alpha byte is FF because QImage::pixel gives opaque pixels with full alpha; without it no
// comparison with a grabbed pixel would match.
constexpr QRgb kPanel = 0xFFCECFE7;

// Each test gets a new form, published through the global frmAcerca, and a program starter that
// records commands and launches nothing.
class AboutWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    frmAcerca = &form;
    // Returning true tells the caller that the program started.
    SetProgramStarter([this](const std::vector<std::string>& command) {
      started.push_back(command);
      return true;
    });
  }
  void TearDown() override {
    // The starter holds this fixture's address and frmAcerca points at its member, so both are
    // reset before the fixture is destroyed.
    SetProgramStarter({});
    frmAcerca = nullptr;
  }

  // Shows the window modally; once it is up, drive runs inside its loop and must end it.
  int ShowDriven(const std::function<void()>& drive) {
    bool driven = false;
    // ShowModal does not return until the window closes, so the work is queued beforehand. A zero
    // timer fires as soon as an event loop runs, which is the window's own.
    QTimer::singleShot(0, [&] {
      driven = true;
      EXPECT_EQ(QApplication::activeModalWidget(), form.Widget());
      drive();
      // A drive that forgets to close the window would leave ShowModal waiting for good. The test
      // is failed and the window closed, so the rest of the suite can go on.
      if (form.Visible()) {
        ADD_FAILURE() << "the window was left open";
        form.Widget()->close();
      }
    });
    const int result = form.ShowModal();
    // Catches a ShowModal that returned without running its loop, in which case none of the checks
    // in drive took place.
    EXPECT_TRUE(driven);
    EXPECT_FALSE(form.Visible());
    return result;
  }

  TfrmAcerca form;
  std::vector<std::vector<std::string>> started;
};

// Holds the control by its base type, so labels and the image fit in one table.
struct Placed {
  const char* name;
  const TControl& control;
  int left, top;
};

TEST_F(AboutWindowTest, IsLaidOutAsDesigned) {
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.Caption(), "Acerca de...");
  EXPECT_EQ(form.ClientWidth(), 264);
  EXPECT_EQ(form.ClientHeight(), 106);
  const Qt::WindowFlags flags = form.Widget()->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  for (const Placed& p :
       {Placed{"lblVersion", form.lblVersion, 64, 24}, Placed{"Label1", form.Label1, 14, 56},
        Placed{"Image1", form.Image1, 16, 16}, Placed{"Label2", form.Label2, 16, 80},
        Placed{"Label3", form.Label3, 216, 80}, Placed{"Label4", form.Label4, 136, 26}}) {
    EXPECT_EQ(p.control.Left(), p.left) << p.name;
    EXPECT_EQ(p.control.Top(), p.top) << p.name;
    // Neither a click nor the Tab key may move the keyboard focus to a control of this window.
    EXPECT_EQ(p.control.Widget()->focusPolicy(), Qt::NoFocus) << p.name;
  }
  EXPECT_EQ(form.Image1.Width(), 32);
  EXPECT_EQ(form.Image1.Height(), 32);

  EXPECT_EQ(form.lblVersion.Caption(), "Mi Tarvel");
  EXPECT_EQ(form.Label1.Caption(), TARVEL_NOTICE);
  EXPECT_EQ(form.Label2.Caption(), TARVEL_WEB_ADDRESS);
  EXPECT_EQ(form.Label3.Caption(), "cerrar");
  EXPECT_EQ(form.Label4.Caption(), "v 2.0");
  // Sized to their texts: the design's own at the design's sizes; the notice and the link, texts of
  // the build's own, on lines as tall as the design's, the link and "cerrar" sharing the bottom
  // line without overlapping.
  struct Sized {
    const char* name;
    const TLabel& label;
    int width, height;
  };
  for (const Sized& s :
       {Sized{"lblVersion", form.lblVersion, 68, 16}, Sized{"Label3", form.Label3, 35, 13},
        Sized{"Label4", form.Label4, 24, 13}}) {
    EXPECT_EQ(s.label.Width(), s.width) << s.name;
    EXPECT_EQ(s.label.Height(), s.height) << s.name;
  }
  EXPECT_EQ(form.Label1.Height(), 13);
  EXPECT_EQ(form.Label2.Height(), 13);
  EXPECT_GT(form.Label2.Width(), 0);
  EXPECT_LE(form.Label2.Left() + form.Label2.Width(), form.Label3.Left());
  EXPECT_LE(form.Label3.Left() + form.Label3.Width(), form.ClientWidth());

  struct Look {
    const char* name;
    const TLabel& label;
    int pixelSize;
    bool bold, underline;
    QColor color;
  };
  for (const Look& l : {Look{"lblVersion", form.lblVersion, 13, true, false, Qt::black},
                        Look{"Label1", form.Label1, 11, false, false, Qt::black},
                        Look{"Label2", form.Label2, 11, true, true, QColor(0, 0, 255)},
                        Look{"Label3", form.Label3, 11, true, false, Qt::black},
                        Look{"Label4", form.Label4, 11, false, false, Qt::black}}) {
    const QFont font = l.label.Widget()->font();
    EXPECT_EQ(font.pixelSize(), l.pixelSize) << l.name;
    EXPECT_EQ(font.bold(), l.bold) << l.name;
    EXPECT_EQ(font.underline(), l.underline) << l.name;
    EXPECT_EQ(l.label.Widget()->palette().color(QPalette::WindowText), l.color) << l.name;
  }
  // Label4 has no font of its own: it must follow the form's, not merely look alike.
  EXPECT_EQ(form.Label4.Widget()->font(), form.Widget()->font());
  EXPECT_EQ(form.Label2.Widget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(form.Label3.Widget()->cursor().shape(), Qt::PointingHandCursor);

  // The window and every label's own background are the panel colour.
  const QImage shot = form.Widget()->grab().toImage();
  // This point lies above every control, the highest of which starts at y = 16, so it shows the
  // window's own background.
  EXPECT_EQ(shot.pixel(200, 10), kPanel);
  // Looks at the top right pixel inside each label. For lblVersion that is x = 64 + 68 - 1 = 131,
  // y = 24.
  for (const TLabel* label : {&form.lblVersion, &form.Label1, &form.Label2, &form.Label3})
    EXPECT_EQ(shot.pixel(label->Left() + label->Width() - 1, label->Top()), kPanel)
        << label->Caption();
  // The portrait covers its 32 x 32 square.
  int portraitPixels = 0;
  for (int y = 16; y < 48; ++y)
    for (int x = 16; x < 48; ++x) portraitPixels += shot.pixel(x, y) != kPanel;
  // The portrait may contain some pixels of the panel colour, so it is enough that more than 512
  // of its 1024 pixels differ.
  EXPECT_GT(portraitPixels, 32 * 32 / 2);
}

TEST_F(AboutWindowTest, LinkStartsTheOpenerEachTimeAndStaysOpen) {
  const int result = ShowDriven([&] {
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(form.Label2.Widget(), Qt::LeftButton);
      EXPECT_TRUE(form.Visible());
      EXPECT_EQ(QApplication::activeModalWidget(), form.Widget());
    }
    // The link leaves the window open, so the drive has to close it itself.
    form.Label3Click(nullptr);
  });
  EXPECT_EQ(result, TForm::mrCancel);
#if defined(_WIN32)
  const std::string opener = "explorer.exe";
#elif defined(__APPLE__)
  const std::string opener = "open";
#else
  const std::string opener = "xdg-open";
#endif
  // A command is the program followed by its arguments. The address is passed with a slash at its
  // end that the label's caption does not have.
  const std::vector<std::string> command{opener, std::string(TARVEL_WEB_ADDRESS) + "/"};
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{command, command}));
}

TEST_F(AboutWindowTest, EveryCloseEndsTheShowingWithCancel) {
  // All the closings run on the same form, so this also shows that it can be opened again after
  // each of them.
  const std::vector<std::pair<const char*, std::function<void()>>> closings = {
      {"click on cerrar", [&] { QTest::mouseClick(form.Label3.Widget(), Qt::LeftButton); }},
      {"Label3Click", [&] { form.Label3Click(nullptr); }},
      {"Close", [&] { form.Close(); }},
      {"title bar close", [&] { form.Widget()->close(); }},
  };
  for (const auto& [name, close] : closings) EXPECT_EQ(ShowDriven(close), TForm::mrCancel) << name;
  EXPECT_TRUE(started.empty());
}

TEST_F(AboutWindowTest, EscAndEnterDoNothing) {
  ShowDriven([&] {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(form.Widget(), key);
      // Lets anything the key press posted take effect before the window is checked; a close that
      // was only queued would otherwise go unseen.
      QApplication::processEvents();
      EXPECT_TRUE(form.Visible()) << key;
    }
    form.Label3Click(nullptr);
  });
  EXPECT_TRUE(started.empty());
}

TEST_F(AboutWindowTest, CentredOnlyTheFirstTimeThenReopensWhereLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ShowDriven([&] {
    // Centred by the outer frame that the window system draws, not by the design's frame.
    const QRect frame = form.Widget()->frameGeometry();
    // The checks below mean something only with a frame around the window. ASSERT leaves just this
    // lambda, and ShowDriven then closes the window.
    ASSERT_GT(frame.width(), form.ClientWidth());
    // Whole-number division: a frame 271 wide on a screen 1280 wide starts at 1009 / 2 = 504.
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
    EXPECT_EQ(form.Left(), frame.left());
    // For a window, move places the outer frame, the same corner that Left and Top report.
    form.Widget()->move(7, 9);  // as the user drags it
    form.Close();
  });
  // Reopening twice shows a position that creeps, for instance by the frame's width at each
  // showing.
  for (int showing = 0; showing < 2; ++showing) {
    ShowDriven([&] {
      EXPECT_EQ(form.Left(), 7);
      EXPECT_EQ(form.Top(), 9);
      form.Close();
    });
  }
}

// The About button of the main window shows the window modally and returns once it is closed.
class AboutButtonTest : public MainWindowTest {};

TEST_F(AboutButtonTest, ShowsTheAboutWindowModally) {
  TfrmAcerca about;
  frmAcerca = &about;
  bool wasUp = false;
  // Click returns only after the window has closed, so the look at it is queued first and its
  // result kept for the checks below.
  QTimer::singleShot(0, [&] {
    wasUp = about.Visible() && QApplication::activeModalWidget() == about.Widget();
    about.Label3Click(nullptr);
  });
  window->spdAcerca.Click();
  EXPECT_TRUE(wasUp);
  EXPECT_FALSE(about.Visible());
  EXPECT_TRUE(messages.empty());
  // The form is a local, so the global must not point at it once the test ends.
  frmAcerca = nullptr;
}

}  // namespace
