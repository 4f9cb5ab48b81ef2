// SPDX-License-Identifier: MIT
#pragma once
// Starting another program from a command line, detached and without a shell.
#include <functional>
#include <string>
#include <vector>

// Splits a command line into program and arguments: blanks separate them, double quotes group
// (a quote inside quotes is written "" or \").
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program of the command line detached; returns at once. Gives back a value above 31
// when the program was started, as the desktop's starter does, and reports nothing.
unsigned WinExec(const std::string& commandLine, int show);
inline constexpr int SW_SHOWNORMAL = 1;

// Test seam: receives program and arguments (UTF-8) instead of starting them; returns whether it
// "started". Empty function: start for real.
using ProgramStarter = std::function<bool(const std::vector<std::string>& programAndArguments)>;
void SetProgramStarter(ProgramStarter starter);
