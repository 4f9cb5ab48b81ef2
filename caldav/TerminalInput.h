// SPDX-License-Identifier: MIT
#pragma once
// What the set-up asks on the terminal: a password without echo, an answer with it. When
// standard input is no terminal (a script, a test), each is one line read from it, without a
// prompt's echo trouble. The prompt goes to standard error, so standard output stays the
// command's own.
#include <optional>
#include <string>

// nullopt at the end of the input.
std::optional<std::string> ReadPassword(const std::string& prompt);
std::optional<std::string> ReadAnswer(const std::string& prompt);
