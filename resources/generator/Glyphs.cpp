// SPDX-License-Identifier: MIT
#include "Glyphs.h"

#include <QColor>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Colours.h"

namespace pictures {
namespace {

using Rows = std::vector<std::string>;
using Legend = std::map<char, QRgb>;

// Pixel maps: one character a pixel; '.' is the field blue.
QImage FromRows(const Rows& rows, const Legend& legend) {
  // The first row sets the width, so there must be a first row and no later one may be shorter.
  QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
               QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const char key = rows[y][x];
      // '.' is handled before the lookup and needs no legend entry; any other letter missing there
      // makes at() throw std::out_of_range.
      image.setPixel(x, y, key == '.' ? kFieldBlue : legend.at(key));
    }
  }
  return image;
}

QRgb Mix(QRgb a, QRgb b, double t) {
  // Callers pass shares outside 0 to 1 and rely on this clamp: 0 or less gives a, 1 or more gives
  // b.
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * t));
  };
  return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
              channel(qBlue(a), qBlue(b)));
}

struct ButtonColours {
  QRgb rim;
  QRgb light;  // top left, where the light falls
  QRgb dark;   // bottom right
};

// A round button: a pixel belongs to it when its centre lies inside the circle, so its edge against
// the transparent colour is hard. Inside, the shading and a glint are smooth. 'X' in the symbol map
// is white, 's' its shadow.
QImage RoundButton(const Rows& symbol, const ButtonColours& colours) {
  // The row count serves as width and height, so a symbol must be square.
  const int size = static_cast<int>(symbol.size());
  const double centre = size / 2.0;
  // For 15 rows the centre is 7.5 and the radius 6.95. The middle pixel of the left column is 7
  // away, so the outermost rows and columns stay field blue.
  const double radius = centre - 0.55;
  QImage image(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - centre;
      const double dy = y + 0.5 - centre;
      const double d = std::hypot(dx, dy);
      QRgb colour = kFieldBlue;
      // A step to a side neighbour adds at most 1 to d, so the rim always separates the shaded
      // disc from the field.
      if (d <= radius - 1.0) {
        colour = Mix(colours.light, colours.dark, 0.5 + (dx + dy) / (2.6 * radius));
        const double glint = std::hypot(dx + radius * 0.42, dy + radius * 0.48);
        // The glint is 55% white at its middle, up and left of the centre, and fades out at 0.55 *
        // 3.2 = 1.76 pixels; beyond that the share is negative and Mix leaves the colour alone.
        colour = Mix(colour, qRgb(255, 255, 255), 0.55 - glint / 3.2);
      } else if (d <= radius) {
        colour = colours.rim;
      }
      // The symbol is painted last and without a look at d, so it would also cover the rim or the
      // field if it reached them.
      if (symbol[y][x] == 'X') colour = qRgb(255, 255, 255);
      if (symbol[y][x] == 's') colour = Mix(colour, colours.rim, 0.7);
      image.setPixel(x, y, colour);
    }
  }
  return image;
}

// Where a symbol pixel has no white neighbour to its lower right, it casts a shadow there.
Rows WithShadow(Rows rows) {
  const Rows plain = rows;
  for (size_t y = 0; y + 1 < rows.size(); ++y) {
    for (size_t x = 0; x + 1 < rows[y].size(); ++x) {
      // In kLeftArrow the X at column 11 of row 7 has '.' at column 12 of row 8, which becomes
      // 's'; the X at column 3 has an X there and casts nothing.
      if (plain[y][x] == 'X' && plain[y + 1][x + 1] != 'X') rows[y + 1][x + 1] = 's';
    }
  }
  return rows;
}

// Apply this before WithShadow: mirrored afterwards, the shadows would fall to the lower left,
// against the light of RoundButton.
Rows Mirrored(Rows rows) {
  for (std::string& row : rows) std::reverse(row.begin(), row.end());
  return rows;
}

const Legend kPaper{{'k', qRgb(0, 0, 0)},
                    {'w', qRgb(255, 255, 255)},
                    {'f', qRgb(198, 198, 198)},
                    {'l', qRgb(128, 176, 255)}};

// The black outline is closed and holds no '.', which CheckGlyph would report as a hole.
QImage Nuevo() {
  return FromRows(
      {
          "...............",
          "..kkkkkkkk.....",
          "..kwwwwwwkk....",
          "..kwwwwwwkfk...",
          "..kwllllwkffk..",
          "..kwwwwwwkkkkk.",
          "..kwllllllllwk.",
          "..kwwwwwwwwwwk.",
          "..kwllllllllwk.",
          "..kwwwwwwwwwwk.",
          "..kwllllllllwk.",
          "..kwwwwwwwwwwk.",
          "..kwllllllwwwk.",
          "..kkkkkkkkkkkk.",
          "...............",
      },
      kPaper);
}

// A thick cross in two reds: each pixel's distance to the diagonals decides, so the strokes stay
// hard-edged against the transparent colour.
QImage Eliminar() {
  constexpr int kSize = 15;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  auto toSegment = [](double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    // t is the foot of the perpendicular along the segment; clamping it measures from the nearer
    // end beyond either tip, which rounds the strokes. The two ends must differ, or this divides
    // by zero.
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d = std::min(toSegment(px, py, 3.5, 3.5, 11.5, 11.5),
                                toSegment(px, py, 11.5, 3.5, 3.5, 11.5));
      QRgb colour = kFieldBlue;
      // Away from the tips, a centre one pixel beside a diagonal is 0.71 away and gets the bright
      // core, two or three pixels (1.41, 2.12) the dark edge, four (2.83) the field.
      if (d <= 1.25) {
        colour = Mix(qRgb(255, 70, 60), qRgb(200, 0, 0), (px + py) / (2.0 * kSize));
      } else if (d <= 2.2) {
        colour = qRgb(128, 0, 0);
      }
      image.setPixel(x, y, colour);
    }
  }
  return image;
}

// The arrow spans columns 3 to 11 of 15, so its mirror image covers the same columns and both
// buttons are centred alike.
const Rows kLeftArrow{
    "...............", "...............", "...............", ".......X.......", "......XX.......",
    ".....XXX.......", "....XXXXXXXX...", "...XXXXXXXXX...", "....XXXXXXXX...", ".....XXX.......",
    "......XX.......", ".......X.......", "...............", "...............", "...............",
};

constexpr ButtonColours kGreen{qRgb(0, 92, 0), qRgb(120, 230, 110), qRgb(0, 140, 20)};
constexpr ButtonColours kBlue{qRgb(0, 36, 128), qRgb(120, 170, 255), qRgb(10, 60, 200)};

// The lower-left pixel is 'F', so here the frame is the transparent colour and '.' is an ordinary
// blue.
QImage VerViejo() {
  return FromRows(
      {
          "..........ggggg",
          "...........gggg",
          "FFFFFFFFFFFFggg",
          "FTTTTTTTTTTgFgg",
          "FTTTTTTTTTggF.g",
          "FwwwwwwwwggwF..",
          "FwwwwwwwggwwF..",
          "FwwwwwwggwwwF..",
          "FwwwwwggwwwwF..",
          "FwnnnnnnwwwwF..",
          "FwnccccnwwwwF..",
          "FwnccccnwwwwF..",
          "FwnnnnnnwwwwF..",
          "FwwwwwwwwwwwF..",
          "FFFFFFFFFFFFF..",
      },
      {{'F', kViewerFrame},
       {'T', qRgb(0, 48, 160)},
       {'w', qRgb(255, 255, 255)},
       {'n', qRgb(0, 48, 160)},
       {'c', qRgb(200, 216, 240)},
       {'g', qRgb(0, 168, 0)}});
}

// Sixteen rows make this button one pixel larger than the arrows and let the four-pixel top stroke
// sit exactly in the middle.
const Rows kQuestionMark{
    "................", "................", "................", "......XXXX......",
    ".....XX..XX.....", ".........XX.....", "........XX......", ".......XX.......",
    ".......XX.......", "................", ".......XX.......", ".......XX.......",
    "................", "................", "................", "................",
};

}  // namespace

// CheckGlyph recognises "verviejo" by name; renamed only here, that glyph would fail its corner
// test.
std::vector<Glyph> DrawGlyphs() {
  return {
      {"nuevo", Nuevo()},
      {"eliminar", Eliminar()},
      {"antes", RoundButton(WithShadow(kLeftArrow), kGreen)},
      {"despues", RoundButton(WithShadow(Mirrored(kLeftArrow)), kGreen)},
      {"verviejo", VerViejo()},
      {"acerca", RoundButton(WithShadow(kQuestionMark), kBlue)},
  };
}

// Returns an empty string for a glyph that passes, otherwise the first fault found: corner colour,
// then holes, then fraying. The image must not be empty.
QString CheckGlyph(const Glyph& glyph) {
  const QImage& image = glyph.image;
  const QRgb transparent = image.pixel(0, image.height() - 1);
  const QRgb expected = glyph.name == "verviejo" ? kViewerFrame : kFieldBlue;
  if (transparent != expected)
    return glyph.name + ": lower-left pixel is not the transparent colour";
  // Transparent pixels must all reach the border through one another; the past-appointments glyph
  // is exempt because its transparent frame is drawn on purpose.
  if (glyph.name != "verviejo") {
    QImage reached(image.size(), QImage::Format_Mono);
    // A new QImage has undefined content, so the marks must be cleared before the fill reads them.
    reached.fill(0);
    // Flood fill from the whole border. Corners are queued twice, which is harmless because a
    // marked pixel is skipped.
    std::vector<QPoint> todo;
    for (int x = 0; x < image.width(); ++x)
      todo.insert(todo.end(), {{x, 0}, {x, image.height() - 1}});
    for (int y = 0; y < image.height(); ++y)
      todo.insert(todo.end(), {{0, y}, {image.width() - 1, y}});
    while (!todo.empty()) {
      const QPoint at = todo.back();
      todo.pop_back();
      // The bounds test comes first because neighbours are queued unchecked; the mark lets each
      // pixel spread only once, so the loop ends.
      if (!image.valid(at) || reached.pixelIndex(at) || image.pixel(at) != transparent) continue;
      reached.setPixel(at, 1);
      // Only side neighbours connect: a transparent pixel touching the others just at a corner
      // counts as a hole.
      todo.insert(todo.end(),
                  {at + QPoint(1, 0), at - QPoint(1, 0), at + QPoint(0, 1), at - QPoint(0, 1)});
    }
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == transparent && !reached.pixelIndex(x, y)) {
          return glyph.name + QStringLiteral(": pixel %1,%2 is a hole").arg(x).arg(y);
        }
      }
    }
  }
  // Near means different, yet less than 24 apart in all three channels. Against field blue (115,
  // 142, 231), the colour (120, 170, 255) is 5, 28 and 24 away and so not near.
  auto near = [transparent](QRgb c) {
    return c != transparent && std::abs(qRed(c) - qRed(transparent)) < 24 &&
           std::abs(qGreen(c) - qGreen(transparent)) < 24 &&
           std::abs(qBlue(c) - qBlue(transparent)) < 24;
  };
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // This test covers "verviejo" too, measured against its frame colour. Near colours are
      // allowed as long as no side neighbour is transparent.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (!image.valid(x + dx, y + dy)) continue;
        if (image.pixel(x + dx, y + dy) == transparent && near(c)) {
          return glyph.name +
                 QStringLiteral(": pixel %1,%2 frays into the transparent colour").arg(x).arg(y);
        }
      }
    }
  }
  return {};
}

}  // namespace pictures
