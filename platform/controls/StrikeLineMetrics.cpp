// SPDX-License-Identifier: MIT
#include "platform/controls/StrikeLineMetrics.h"

#include <cstdint>
#include <optional>

namespace {

// Patches the line ascent and descent of bitmap strikes directly in a font file's bytes.
// WithScreenLineMetrics locates three tables through FindTable, takes the scale and the Windows
// metrics from "head" and "OS/2", and writes the scaled results into the strike records of "EBLC".
// Read does no bounds check, so the length checks must come before it.
struct Table {
  std::uint32_t offset;
  std::uint32_t length;
};

std::uint32_t Read(const QByteArray& data, std::uint32_t at, int bytes) {
  std::uint32_t value = 0;
  // Font files are big-endian: the bytes 08 00 give 2048.
  for (int i = 0; i < bytes; ++i)
    value = (value << 8) | static_cast<unsigned char>(data[static_cast<qsizetype>(at) + i]);
  return value;
}

// The table directory of a single-face TrueType or OpenType file.
std::optional<Table> FindTable(const QByteArray& data, const char (&tag)[5]) {
  if (data.size() < 12) return std::nullopt;
  const std::uint32_t count = Read(data, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = 12 + 16 * i;
    if (entry + 16 > static_cast<std::uint32_t>(data.size())) return std::nullopt;
    if (data.mid(entry, 4) != QByteArray(tag, 4)) continue;
    const Table table{Read(data, entry + 8, 4), Read(data, entry + 12, 4)};
    // Subtracting instead of adding offset and length keeps a huge length from wrapping round 32
    // bits and passing.
    if (table.offset > static_cast<std::uint32_t>(data.size()) ||
        table.length > static_cast<std::uint32_t>(data.size()) - table.offset)
      return std::nullopt;
    return table;
  }
  return std::nullopt;
}

}  // namespace

QByteArray WithScreenLineMetrics(QByteArray face) {
  const std::optional<Table> head = FindTable(face, "head");
  const std::optional<Table> os2 = FindTable(face, "OS/2");
  const std::optional<Table> eblc = FindTable(face, "EBLC");
  // The least lengths cover the last bytes read: 18 + 2 in head, 76 + 2 in OS/2, and the 8 bytes
  // before EBLC's first record.
  if (!head || !os2 || !eblc || head->length < 20 || os2->length < 78 || eblc->length < 8)
    return face;
  const std::uint32_t unitsPerEm = Read(face, head->offset + 18, 2);
  const std::uint32_t winAscent = Read(face, os2->offset + 74, 2);
  const std::uint32_t winDescent = Read(face, os2->offset + 76, 2);
  if (unitsPerEm == 0) return face;

  // Each strike's record is 48 bytes; its horizontal line metrics start at byte 16 (ascender,
  // descender as signed bytes) and its size in pixels per em stands at byte 44.
  const std::uint32_t strikes = Read(face, eblc->offset + 4, 4);
  // Dividing avoids an overflow of 48 * strikes.
  if (strikes > (eblc->length - 8) / 48) return face;
  const auto scaled = [unitsPerEm](std::uint32_t units, std::uint32_t ppem) {
    // Rounds to the nearest pixel: 2400 units at 11 ppem and 2048 units per em give (52800 + 2048)
    // / 4096 = 13.
    return static_cast<int>((2 * units * ppem + unitsPerEm) / (2 * unitsPerEm));
  };
  for (std::uint32_t i = 0; i < strikes; ++i) {
    const std::uint32_t record = eblc->offset + 8 + 48 * i;
    const std::uint32_t ppem = Read(face, record + 44, 1);
    const int ascent = scaled(winAscent, ppem);
    const int descent = scaled(winDescent, ppem);
    // Both must fit a signed byte, the descent as a negative number; a strike that does not fit
    // keeps its metrics.
    if (ascent > 127 || descent > 128) continue;
    face[record + 16] = static_cast<char>(ascent);
    face[record + 17] = static_cast<char>(-descent);
  }
  return face;
}
