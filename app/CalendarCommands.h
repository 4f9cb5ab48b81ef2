// SPDX-License-Identifier: MIT
#pragma once
// The calendar options of the command line, run on the current folder's diary. Each returns the
// process's exit code and writes its messages itself.
#include <string>

// --export FILE|-: the diary as an iCalendar file, or on standard output for "-".
int ExportCalendar(const std::string& file);
// --import FILE: the file's events added to the diary; the counts on standard output.
int ImportCalendar(const std::string& file);
// A calendar file given alone (the desktop's "Open with"): imported as --import does, the result
// in a message box.
int OpenCalendar(const std::string& file, int& argc, char** argv);
