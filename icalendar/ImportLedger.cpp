// SPDX-License-Identifier: MIT
#include "icalendar/ImportLedger.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/PrivateFolder.h"
#include "platform/runtime/StateFolder.h"
#include "platform/runtime/TextFile.h"

namespace {

// One field of a record line: its tabs, line breaks and other control bytes written as escapes,
// so every field stays on its line whatever bytes it holds.
void AppendField(std::string& out, const std::string& field) {
  for (char c : field) {
    // Unsigned, or bytes from 0x80 up could compare as negative and be escaped as controls; they
    // are written as they are.
    const auto byte = static_cast<unsigned char>(c);
    // Doubled so that a backslash of the field is not read back as the start of an escape.
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes AppendField. An unescaped tab starts a new field, so three tabs give four fields and an
// empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
      fields.back() += '\\';
      // Passes over the second backslash, which would otherwise start an escape with an x09 after
      // it.
      ++i;
    } else if (c == '\\' && i + 3 < line.size() && line[i + 1] == 'x' &&
               HexDigit(line[i + 2]) >= 0 && HexDigit(line[i + 3]) >= 0) {
      fields.back() += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
      i += 3;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::string ImportLedger::FileOfCurrentFolder() {
  const std::string folder = ProgramStateFolder();
  if (folder.empty()) return "";
  return folder + "/imports-" + DiaryKey(".");
}

ImportLedger ImportLedger::Load(const std::string& file) {
  ImportLedger ledger;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code error;
    // A file that exists but does not open must not pass for an empty record, since a later Save
    // would write over what it holds.
    if (file.empty() || !std::filesystem::exists(file, error)) return ledger;
    throw CalendarError("no se puede leer el registro de importaciones " + file);
  }
  std::string line;
  while (std::getline(in, line)) {
    // Save ends lines with CR LF and getline takes only the LF. A CR inside a field is written
    // \x0D, so just the line ending is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields = Fields(line);
    if (fields.size() < 2) continue;
    LedgerEntry entry;
    try {
      entry.sequence = std::stol(fields[1]);
    } catch (const std::exception&) {
      // A SEQUENCE that is no number, or too large for a long, drops this line only.
      continue;
    }
    entry.lines.assign(std::make_move_iterator(fields.begin() + 2),
                       std::make_move_iterator(fields.end()));
    // Of two lines with one UID the later one stands.
    ledger.entries[fields[0]] = std::move(entry);
  }
  // The loop also ends on a read error; without this check a partly read record would be returned
  // as whole.
  if (in.bad()) throw CalendarError("no se puede leer el registro de importaciones " + file);
  return ledger;
}

void ImportLedger::Save(const std::string& file) const {
  const auto slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) MakePrivateFolders(file.substr(0, slash));
  std::string text;
  for (const auto& [uid, entry] : entries) {
    AppendField(text, uid);
    text += '\t';
    text += std::to_string(entry.sequence);
    for (const std::string& line : entry.lines) {
      text += '\t';
      AppendField(text, line);
    }
    text += "\r\n";
  }
  TextFile out(file);
  out.Rewrite();
  out.Write(text);
  out.Close();
  // Only the user may read what the diary's invitations were (its folder is the user's alone).
  ::chmod(file.c_str(), 0600);
}
