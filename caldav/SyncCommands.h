// SPDX-License-Identifier: MIT
#pragma once
// The command line's sync options, for the diary of the current folder. Each returns the exit
// code; a failure is one line on standard error.
#include <string>

int RunSyncSetup(const std::string& url, const std::string& user);  // --sync-setup URL USER
int RunSync(bool force);                                            // --sync [--force]
int RunSyncOff();                                                   // --sync-off
