// SPDX-License-Identifier: MIT
#pragma once
// mi-tarvel --remind: the resident reminder of a diary (reminders/ResidentReminder.h) for the
// whole session, one per user and folder, without a window, without holding the diary's folder
// and without writing anything. It ends on SIGTERM, SIGHUP and SIGINT.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// folder: the diary's folder ("" for the home folder). before: how long before an appointment's
// time its reminder comes. windowArguments, raiseWindow: as for RunNotify. Returns the exit code:
// 0 also when another resident reminder runs for the folder; 1 when the folder cannot be entered.
int RunRemind(const std::string& folder, std::chrono::minutes before,
              const std::vector<std::string>& windowArguments,
              const std::function<bool(const std::string& folder)>& raiseWindow);
