// SPDX-License-Identifier: MIT
// The look, pixel for pixel: the main window collapsed and expanded and the About window, with
// fixed data on a fixed day, against committed reference pictures. Run with QT_SCALE_FACTOR=2 it
// compares the pictures of a dense screen. scripts/reference-pictures.sh writes new references
// (TARVEL_WRITE_REFERENCES=1) after a change of look that is meant.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/controls/TForm.h"
#include "platform/controls/TLabel.h"
#include "support/MainWindowFixture.h"
#include "ui/frmAcercaDe.h"

namespace {

const QString kReferenceDir = QStringLiteral(TARVEL_REFERENCE_DIR);
const QString kDifferencesDir = QStringLiteral(TARVEL_DIFFERENCES_DIR);

bool WritingReferences() {
  const char* value = std::getenv("TARVEL_WRITE_REFERENCES");
  return value && std::string(value) == "1";
}

// "main-window" at one device pixel per pixel, "main-window@2x" at two.
QString PictureName(const QString& base) {
  const qreal ratio = qGuiApp->devicePixelRatio();
  if (ratio == 1.0) return base + QStringLiteral(".png");
  return base + QStringLiteral("@%1x.png").arg(ratio);
}

QImage Shot(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the picture differs from its reference: how many pixels, their bounding box and the
// first few of them, with the difference picture (differing pixels red over a faded copy of the
// reference) and the picture itself written beside the build for a look.
std::string Differences(const QString& name, const QImage& reference, const QImage& shot) {
  std::ostringstream out;
  if (reference.size() != shot.size()) {
    out << name.toStdString() << ": reference is " << reference.width() << " x "
        << reference.height() << ", the window " << shot.width() << " x " << shot.height();
  }
  const int width = std::min(reference.width(), shot.width());
  const int height = std::min(reference.height(), shot.height());
  QImage difference = reference.copy(0, 0, width, height);
  {
    QPainter fade(&difference);
    fade.fillRect(difference.rect(), QColor(255, 255, 255, 200));
  }
  int count = 0;
  QRect box;
  std::ostringstream first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb want = reference.pixel(x, y);
      const QRgb got = shot.pixel(x, y);
      if (want == got) continue;
      if (count < 10) {
        first << "\n  (" << x << ", " << y << ") reference " << QColor(want).name().toStdString()
              << ", window " << QColor(got).name().toStdString();
      }
      ++count;
      box |= QRect(x, y, 1, 1);
      difference.setPixel(x, y, qRgb(255, 0, 0));
    }
  }
  if (count == 0 && reference.size() == shot.size()) return {};
  QDir().mkpath(kDifferencesDir);
  const QString stem = kDifferencesDir + QLatin1Char('/') + name.chopped(4);
  difference.save(stem + QStringLiteral("-difference.png"));
  shot.save(stem + QStringLiteral("-window.png"));
  if (count > 0) {
    out << name.toStdString() << ": " << count << " pixels differ within " << box.width() << " x "
        << box.height() << " at (" << box.left() << ", " << box.top() << ")" << first.str();
  }
  out << "\n  written: " << stem.toStdString() << "-difference.png and -window.png";
  return out.str();
}

void Compare(const QString& base, QWidget& widget) {
  const QString name = PictureName(base);
  const QImage shot = Shot(widget);
  const QString path = kReferenceDir + QLatin1Char('/') + name;
  if (WritingReferences()) {
    ASSERT_TRUE(QDir().mkpath(kReferenceDir));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    std::printf("wrote %s\n", qPrintable(path));
    return;
  }
  const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << "no reference picture " << path.toStdString()
                                   << " (scripts/reference-pictures.sh writes it)";
  const std::string differences = Differences(name, reference, shot);
  EXPECT_TRUE(differences.empty()) << differences;
}

// A diary on 5 March 2024: one past appointment, a day with two, notes of three lines.
class LookTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WriteFileBytes("Calendario.ddt",
                   "2024-03-01;Recoger las gafas\r\n"
                   "2024-03-05;Dentista a las 5\r\n"
                   "2024-03-05;Llamar a Pepe\r\n"
                   "2024-03-07;Reuni\xf3n de vecinos\r\n"
                   "2024-03-12;M\xe9"
                   "dico de cabecera\r\n"
                   "2024-03-30;Cumplea\xf1os de Ana\r\n"
                   "2024-04-22;Renovar el pasaporte\r\n");
    WriteFileBytes(
        "Tarvel.ddt",
        "Llevar el coche al taller\r\nComprar regalo para Ana\r\nLlamar al fontanero\r\n");
    CargarDatos();
  }
};

TEST_F(LookTest, MainWindowCollapsedAndExpandedMatchTheirReferences) {
  ASSERT_EQ(window->lstCalendarioViejo.Items.Count(), 1);
  Compare(QStringLiteral("main-window"), *window->Widget());
  window->spdVerViejo.Click();
  ASSERT_EQ(window->ClientHeight(), 506);
  Compare(QStringLiteral("main-window-expanded"), *window->Widget());
}

TEST_F(LookTest, AboutWindowMatchesItsReference) {
  TfrmAcerca about;
  Compare(QStringLiteral("about-window"), *about.Widget());
}

// The labels sized to their texts keep the design's sizes on a dense screen too, where other
// faces stand in: the windows scale evenly. The notice and the link, the build's own texts, keep
// their heights and at least their widths at one pixel per pixel (155 and 167 in fonts-wine's
// Tahoma), wider where the face that stands in draws them wider: a text is never cut.
TEST_F(LookTest, TextSizedLabelsKeepTheDesignSizesAtEveryRatio) {
  TfrmAcerca about;
  struct Sized {
    const char* name;
    const TLabel& label;
    int width, height;
  };
  for (const Sized& s :
       {Sized{"Label1", window->Label1, 32, 13}, Sized{"Label2", window->Label2, 28, 13},
        Sized{"Label3", window->Label3, 78, 13}, Sized{"lblVersion", about.lblVersion, 68, 16},
        Sized{"Label3 of the About window", about.Label3, 35, 13},
        Sized{"Label4 of the About window", about.Label4, 24, 13}}) {
    EXPECT_EQ(s.label.Width(), s.width) << s.name;
    EXPECT_EQ(s.label.Height(), s.height) << s.name;
  }
  for (const Sized& s : {Sized{"Label1 of the About window", about.Label1, 155, 13},
                         Sized{"Label2 of the About window", about.Label2, 167, 13}}) {
    EXPECT_GE(s.label.Width(), s.width) << s.name;
    EXPECT_GE(s.label.Width(), s.label.Widget()->fontMetrics().horizontalAdvance(
                                   QString::fromLatin1(s.label.Caption())))
        << s.name;
    EXPECT_EQ(s.label.Height(), s.height) << s.name;
  }
}

}  // namespace
