// SPDX-License-Identifier: MIT
#include "caldav/TerminalInput.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Reads one line from standard input for both questions, less a carriage return at its end; an
// empty line is an answer, unlike the end of the input. ReadPassword turns the terminal's echo off
// around that read.
std::optional<std::string> ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> ReadPassword(const std::string& prompt) {
  if (!::isatty(STDIN_FILENO)) return ReadLine();
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  termios saved{};
  const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Still echoes the Enter key, so later output starts on a new line.
    silent.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::optional<std::string> line = ReadLine();
  // Also reached at the end of the input: the setting belongs to the terminal and would outlast
  // the program.
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return line;
}

std::optional<std::string> ReadAnswer(const std::string& prompt) {
  if (::isatty(STDIN_FILENO)) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
  }
  return ReadLine();
}
