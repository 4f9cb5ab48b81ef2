// SPDX-License-Identifier: MIT
#include "book/AppointmentFileScan.h"

#include <optional>
#include <string_view>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "book/KeptPart.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/LineReader.h"
#include "platform/runtime/LineScan.h"

namespace {

// What a merge keeps of a line of the file: its hash, once its date was read as a load reads it
// (a bad date stops the lines there). The lines of a day mostly stand together: a key that was
// just read is not read again.
LineValue HashOfCheckedLine() {
  return [lastKey = std::optional<std::string>()](std::string_view line) mutable {
    if (line.size() < kKeyLength || !lastKey || line.compare(0, kKeyLength, *lastKey) != 0) {
      DayOfStoredLine(line);
      if (line.size() >= kKeyLength) lastKey = line.substr(0, kKeyLength);
    }
    return LineHash(line);
  };
}

}  // namespace

void ScanAppointmentFile(TextFile& archivo, const std::string& nombre, FileAppointments& leidas) {
  ScannedLines lines;
  lines.values.swap(leidas.hashes);
  lines.starts.swap(leidas.inicios);
  const ScanEnd fin = ScanLines(archivo, nombre, lines, HashOfCheckedLine);
  leidas.hashes.swap(lines.values);
  leidas.inicios.swap(lines.starts);
  if (fin.error || fin.ctrlZ) {
    // The line that stops a load, or a byte 26, and all after it are kept, as a load keeps them;
    // when even that cannot be read, the write fails and the file stays as it is.
    KeptPart resto;
    resto.KeepFrom(nombre, fin.offset);
    if (!resto.bytes) {
      if (fin.error) std::rethrow_exception(fin.error);
      resto.bytes = ReadFileBytesFrom(nombre, fin.offset);
    }
    leidas.resto = std::move(resto.bytes);
  }
}

std::string LineOfFile(TextFile& archivo, const FileAppointments& leidas, std::size_t i) {
  // The file is still open: just the line's bytes are read again, and taken by the same rules.
  const std::uint64_t desde = leidas.inicios[i];
  archivo.SeekLine(desde);
  std::string bytes(static_cast<std::size_t>(leidas.inicios[i + 1] - desde), '\0');
  std::size_t leido = 0;
  while (leido < bytes.size()) {
    const std::size_t n = archivo.ReadBytes(bytes.data() + leido, bytes.size() - leido);
    if (n == 0) break;
    leido += n;
  }
  bytes.resize(leido);
  std::string copia;
  return std::string(LineReader::LineOf(bytes, copia));
}
