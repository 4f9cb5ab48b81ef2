// SPDX-License-Identifier: MIT
#include "platform/controls/Look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QRawFont>
#include <QStyleFactory>
#include <QToolTip>
#include <algorithm>

#include "platform/controls/DesignFonts.h"

namespace {

// Free faces of the design's fonts (DesignFonts.h).
void RegisterDesignFonts() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (const QByteArray& face : TakeDesignFonts()) QFontDatabase::addApplicationFontFromData(face);
}

// Outline faces that stand in for a design face on a dense screen, where the face's bitmaps no
// longer apply: MS Sans Serif has bitmaps only, and fonts-wine's bold Tahoma has the regular
// outlines under its bold advance widths, so it draws thin and spread out. The stand-ins are of the
// same kind of design, their size set so that texts keep their width within a few per cent.
struct OutlineStandIn {
  const char* face;
  bool boldOnly;
  const char* standIn;
  int sizeNumerator;
  int sizeDenominator;
};
constexpr OutlineStandIn kOutlineStandIns[] = {
    {"MS Sans Serif", false, "Liberation Sans", 1, 1},
    {"Tahoma", true, "DejaVu Sans", 10, 11},
};

// More than one device pixel per pixel on some screen (QT_SCALE_FACTOR, a dense screen).
bool DenseScreen() {
  return qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
}

QPalette LightPalette() {
  QPalette p;
  const QColor face(240, 240, 240);
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, face);
    p.setColor(g, QPalette::WindowText, black);
    p.setColor(g, QPalette::Base, white);
    p.setColor(g, QPalette::AlternateBase, QColor(245, 245, 245));
    p.setColor(g, QPalette::Text, black);
    p.setColor(g, QPalette::Button, face);
    p.setColor(g, QPalette::ButtonText, black);
    p.setColor(g, QPalette::BrightText, white);
    p.setColor(g, QPalette::Light, white);
    p.setColor(g, QPalette::Midlight, QColor(227, 227, 227));
    p.setColor(g, QPalette::Mid, QColor(160, 160, 160));
    p.setColor(g, QPalette::Dark, QColor(105, 105, 105));
    p.setColor(g, QPalette::Shadow, black);
    p.setColor(g, QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(g, QPalette::HighlightedText, white);
    p.setColor(g, QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(g, QPalette::ToolTipText, black);
    p.setColor(g, QPalette::PlaceholderText, QColor(120, 120, 120));
    p.setColor(g, QPalette::Link, QColor(0, 0, 255));
    p.setColor(g, QPalette::LinkVisited, QColor(128, 0, 128));
  }
  p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 120, 215));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, white);
  const QColor grey(120, 120, 120);
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, r, grey);
  p.setColor(QPalette::Disabled, QPalette::Window, face);
  p.setColor(QPalette::Disabled, QPalette::Base, face);
  p.setColor(QPalette::Disabled, QPalette::Button, face);
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0, 120, 215));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, white);
  return p;
}

// The design face, or DejaVu Sans where it is not installed; always its pixel size.
QFont FaceOf(const TFont& font) {
  RegisterDesignFonts();
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPixelSize(font.pixelSize);
  qfont.setBold(font.bold);
  qfont.setUnderline(font.underline);
  if (QFontInfo(qfont).family().compare(qfont.family(), Qt::CaseInsensitive) != 0)
    qfont.setFamily(QStringLiteral("DejaVu Sans"));
  return qfont;
}

}  // namespace

QFont OnePixelFontOf(const TFont& font) {
  QFont qfont = FaceOf(font);
  // The faces' own bitmaps where they have them, with the advance widths that go with those
  // bitmaps (full hinting), black on the background without grey edges.
  qfont.setStyleStrategy(QFont::NoAntialias);
  qfont.setHintingPreference(QFont::PreferFullHinting);
  // fonts-wine's bold Tahoma has bold bitmaps from 9 to 12 pixels only; at other sizes the
  // regular face's bitmaps, made bold, read as bold where the bold face's would not.
  const bool boldBitmaps = font.pixelSize >= 9 && font.pixelSize <= 12;
  if (font.bold && !boldBitmaps &&
      qfont.family().compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
    qfont.setStyleName(QStringLiteral("Regular"));
  return qfont;
}

QFont FontOf(const TFont& font) {
  if (!DenseScreen()) return OnePixelFontOf(font);
  QFont qfont = FaceOf(font);
  for (const OutlineStandIn& s : kOutlineStandIns) {
    if (qfont.family().compare(QLatin1String(s.face), Qt::CaseInsensitive) != 0) continue;
    if (s.boldOnly && !font.bold) continue;
    qfont.setFamily(QString::fromLatin1(s.standIn));
    qfont.setPixelSize(std::max(
        1, (font.pixelSize * s.sizeNumerator + s.sizeDenominator / 2) / s.sizeDenominator));
    if (QFontInfo(qfont).family().compare(qfont.family(), Qt::CaseInsensitive) != 0)
      qfont.setFamily(QStringLiteral("DejaVu Sans"));
    break;
  }
  return qfont;
}

DesignTextMetrics DesignMetricsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const DesignTextMetrics qtMetrics{metrics.ascent(), metrics.descent()};
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  const QByteArray head = raw.fontTable("head");
  if (os2.size() < 78 || head.size() < 20) return qtMetrics;
  auto u16 = [](const QByteArray& table, int offset) {
    return (static_cast<unsigned char>(table[offset]) << 8) |
           static_cast<unsigned char>(table[offset + 1]);
  };
  const int unitsPerEm = u16(head, 18);  // head.unitsPerEm
  const int winAscent = u16(os2, 74);    // OS/2.usWinAscent
  const int winDescent = u16(os2, 76);   // OS/2.usWinDescent
  // The size of the face as drawn, which is the strike's where the face is drawn from one: a
  // request of 11 pixels of MS Sans Serif gets its 13-pixel strike, whose em is the whole line.
  const double pixels = raw.pixelSize();
  if (unitsPerEm <= 0 || winAscent <= 0 || pixels <= 0) return qtMetrics;
  const auto scaled = [&](int units) {
    return static_cast<int>(units * pixels / unitsPerEm + 0.5);
  };
  return {scaled(winAscent), scaled(winDescent)};
}

QColor ColorOf(unsigned rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void InstallLook() {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  QApplication::setPalette(LightPalette());
  QToolTip::setPalette(LightPalette());
  QApplication::setFont(FontOf(TFont{}));
}
