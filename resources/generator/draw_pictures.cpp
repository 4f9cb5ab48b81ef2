// SPDX-License-Identifier: MIT
// Draws the main window's background, the speed buttons' glyphs, the program's icon and the About
// window's portrait into the resources directory, and the icons for installation into the
// packaging directory. Each picture is read back and checked before the program reports success.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>

#include "Background.h"
#include "Glyphs.h"
#include "IcoWriter.h"
#include "Portrait.h"
#include "Preview.h"
#include "WindowIcon.h"

namespace {

// Faults found so far. Reporting one does not stop the run, so a single run lists what is wrong
// with all the pictures, and main turns a count above zero into exit status 1.
int failures = 0;

void Fail(const QString& what) {
  std::fprintf(stderr, "draw_pictures: %s\n", qPrintable(what));
  ++failures;
}

// Makes the parent directories first, because QImageWriter does not create them. The file format
// follows from the path's suffix, and a quality of -1 leaves the format's default.
void Save(const QImage& image, const QString& path, int quality = -1) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImageWriter writer(path);
  writer.setQuality(quality);
  if (!writer.write(image)) Fail(path + ": " + writer.errorString());
}

// A failed read is counted here and gives a null image. Its width and height are 0, so a size
// check that follows reports the same file again.
QImage Load(const QString& path) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) Fail(path + ": cannot be read back: " + reader.errorString());
  return image;
}

void ExpectSize(const QImage& image, const QString& path, int w, int h) {
  if (image.width() != w || image.height() != h) {
    Fail(QStringLiteral("%1: %2 x %3, not %4 x %5")
             .arg(path)
             .arg(image.width())
             .arg(image.height())
             .arg(w)
             .arg(h));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: draw_pictures RESOURCES_DIR PACKAGING_ICONS_DIR [PREVIEW.png]\n");
    return 2;
  }
  const QDir resources(QString::fromLocal8Bit(argv[1]));
  const QDir icons(QString::fromLocal8Bit(argv[2]));

  const QImage background = pictures::DrawBackground();
  const QString backgroundPath = resources.filePath("background.jpg");
  Save(background, backgroundPath, 92);
  // JPEG loses detail, so only the size is compared here, while the glyphs, saved as PNG, are
  // compared pixel by pixel.
  ExpectSize(Load(backgroundPath), backgroundPath, 504, 512);

  const std::vector<pictures::Glyph> glyphs = pictures::DrawGlyphs();
  for (const pictures::Glyph& glyph : glyphs) {
    // An empty text means no fault. A faulty glyph is still saved and read back, so its other
    // checks run too.
    if (const QString fault = pictures::CheckGlyph(glyph); !fault.isEmpty()) Fail(fault);
    const QString path = resources.filePath("glyphs/" + glyph.name + ".png");
    Save(glyph.image, path);
    const QImage back = Load(path);
    const int size = glyph.name == "acerca" ? 16 : 15;
    ExpectSize(back, path, size, size);
    // QImage's comparison takes the format into account, and the PNG reader picks its own, so the
    // picture is converted to RGB32 first. This holds only while glyph.image is RGB32 itself.
    if (back.convertToFormat(QImage::Format_RGB32) != glyph.image) Fail(path + ": changed on disk");
  }

  const QImage icon = pictures::DrawWindowIcon();
  const QString iconPath = resources.filePath("icon.png");
  Save(icon, iconPath);
  const QImage iconBack = Load(iconPath);
  ExpectSize(iconBack, iconPath, 32, 32);
  // An image without a colour table has a colour count of 0, so the first half refuses a
  // true-colour picture and the second a palette of more than 16.
  if (iconBack.colorCount() == 0 || iconBack.colorCount() > 16) Fail(iconPath + ": not 16 colours");
  // The icon theme's sizes: the 16-colour picture at its own size, the smooth one at the others,
  // and the scalable one.
  Save(icon, icons.filePath("hicolor/32x32/apps/mi-tarvel.png"));
  for (int size : {16, 22, 24, 48, 64, 128, 256}) {
    // The one argument fills both places: 48 gives hicolor/48x48/apps/mi-tarvel.png.
    const QString path =
        icons.filePath(QStringLiteral("hicolor/%1x%1/apps/mi-tarvel.png").arg(size));
    Save(pictures::DrawLargeIcon(size), path);
    ExpectSize(Load(path), path, size, size);
  }
  const QString svgPath = icons.filePath("hicolor/scalable/apps/mi-tarvel.svg");
  QDir().mkpath(QFileInfo(svgPath).path());
  QFile svg(svgPath);
  // The write may only reach QFile's buffer, so the flush is checked too: an error such as a full
  // disk can show up there first.
  if (!svg.open(QIODevice::WriteOnly) || svg.write(pictures::DrawScalableIcon()) < 0 ||
      !svg.flush())
    Fail(svgPath + ": not written");
  // The window's icon holds a few of them too, for the title bar, the task bar and the switcher.
  for (int size : {16, 24, 48, 64}) {
    const QString path = resources.filePath(QStringLiteral("icon-%1.png").arg(size));
    Save(pictures::DrawLargeIcon(size), path);
    ExpectSize(Load(path), path, size, size);
  }

  const QString icoPath = resources.filePath("icon.ico");
  if (!pictures::WriteIco16(icon, pictures::ClassicPalette(), icoPath))
    Fail(icoPath + ": not written");
  const QImage icoBack = Load(icoPath).convertToFormat(QImage::Format_ARGB32);
  const QImage iconArgb = icon.convertToFormat(QImage::Format_ARGB32);
  // If the icon could not be read, Load has already reported it, and the null image skips the
  // comparison.
  for (int y = 0; y < 32 && !icoBack.isNull(); ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb a = icoBack.pixel(x, y), b = iconArgb.pixel(x, y);
      // Fully transparent pixels match whatever colour lies under them: 0x00FFFFFF and 0x00000000
      // agree, but 0xFFFFFFFF and 0xFF000000 do not.
      if (qAlpha(a) != qAlpha(b) || (qAlpha(a) && a != b)) {
        Fail(icoPath + QStringLiteral(": pixel %1,%2 differs from icon.png").arg(x).arg(y));
        // The break leaves only the inner loop. Setting y to 32 ends the outer one, so a bad icon
        // gives one report and not up to 1024.
        y = 32;
        break;
      }
    }
  }

  const QString portraitPath = resources.filePath("portrait.png");
  Save(pictures::DrawPortrait(), portraitPath);
  const QImage portraitBack = Load(portraitPath);
  ExpectSize(portraitBack, portraitPath, 32, 32);
  // Both the writer and the reader must have kept the palette; a portrait that comes back in true
  // colour counts as a fault.
  if (portraitBack.format() != QImage::Format_Indexed8) Fail(portraitPath + ": not indexed");

  if (argc > 3) Save(pictures::ComposePreview(background, glyphs), QString::fromLocal8Bit(argv[3]));
  return failures == 0 ? 0 : 1;
}
