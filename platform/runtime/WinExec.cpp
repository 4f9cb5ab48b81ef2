// SPDX-License-Identifier: MIT
#include "platform/runtime/WinExec.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

#include "platform/runtime/CodePage1252.h"

namespace {

ProgramStarter& Starter() {
  static ProgramStarter starter;
  return starter;
}

constexpr unsigned kStarted = 33;      // any value above 31 means started
constexpr unsigned kFileNotFound = 2;  // the program could not be found or started

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> parts;
  std::string current;
  bool inPart = false;  // a quoted empty text is a part too
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    const bool next_is_quote = i + 1 < commandLine.size() && commandLine[i + 1] == '"';
    if (c == '\\' && next_is_quote) {
      current += '"';
      inPart = true;
      ++i;
    } else if (c == '"') {
      if (quoted && next_is_quote) {
        current += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      inPart = true;
    } else if (IsBlank(c) && !quoted) {
      if (inPart) parts.push_back(std::move(current));
      current.clear();
      inPart = false;
    } else {
      current += c;
      inPart = true;
    }
  }
  if (inPart) parts.push_back(std::move(current));
  return parts;
}

unsigned WinExec(const std::string& commandLine, int /*show: the started program decides*/) {
  const std::vector<std::string> parts = SplitCommandLine(commandLine);
  if (parts.empty()) return kFileNotFound;
  if (Starter()) {
    std::vector<std::string> utf8;
    for (const std::string& part : parts) utf8.push_back(FromCp1252(part).toStdString());
    return Starter()(utf8) ? kStarted : kFileNotFound;
  }
  QStringList arguments;
  for (std::size_t i = 1; i < parts.size(); ++i) arguments << FromCp1252(parts[i]);
  // Started directly, never through a shell, so nothing in the line is interpreted.
  return QProcess::startDetached(FromCp1252(parts.front()), arguments) ? kStarted : kFileNotFound;
}

void SetProgramStarter(ProgramStarter starter) {
  Starter() = std::move(starter);
}
