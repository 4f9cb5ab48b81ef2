// SPDX-License-Identifier: MIT
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"

// Gives fuzz targets a private folder with a fixed clock and formats, whole-file reads and writes,
// and a plain line split to compare readers with; a failed setup or write aborts through Found.
void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  char pattern[] = "/tmp/tarvel-fuzz-XXXXXX";
  // mkdtemp fills in the X's inside pattern itself, so the setenv below passes on the real folder
  // name.
  if (!mkdtemp(pattern) || chdir(pattern) != 0) Found("cannot make a scratch folder");
  // In-place copies, should a write ever take that way, stay in the scratch folder too.
  setenv("XDG_STATE_HOME", pattern, 1);
  entered = true;
}

void EnterScratchDiary() {
  EnterScratchFolder();
  SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
  FormatSettings.DateSeparator = '/';
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  SetCollationLocale("es_ES");
}

void WriteWholeFile(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Found(std::string("cannot write ") + name);
}

// A file that cannot be opened reads as an empty string, without a call to Found.
std::string ReadWholeFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ReferenceRead ReadByTheRules(std::string_view bytes) {
  ReferenceRead read;
  std::size_t at = 0;
  // Byte 26 is tested only where a line starts; further along it stays in the text.
  while (at < bytes.size() && bytes[at] != 26) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string text;
    for (std::size_t i = at; i < end; ++i)
      if (bytes[i] != '\r') text += bytes[i];
    read.lines.push_back({at, std::move(text)});
    // Offsets count the dropped CRs: "a\r\nb" gives "a" at 0, "b" at 3 and end 4. A final LF adds
    // no empty line.
    at = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  read.end = at;
  return read;
}

void Found(const std::string& what) {
  std::fprintf(stderr, "FOUND: %s\n", what.c_str());
  std::abort();
}
