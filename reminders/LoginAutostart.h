// SPDX-License-Identifier: MIT
#pragma once
// The reminders of a session: the package's autostart entry (in /etc/xdg/autostart) runs the
// resident reminder, "mi-tarvel --remind"; a user switches it off the way XDG autostart
// provides, Hidden=true in an entry of the same name in the user's autostart
// folder, and on again by taking that key away (and the entry, when it holds nothing else).
#include <optional>
#include <string>

inline constexpr const char* kAutostartEntryName = "mi-tarvel-notify.desktop";

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
std::string UserAutostartFolder();

// mi-tarvel --notify-at-login=yes|no [--remind-before=MIN]. Says what it did on standard
// output, an error on standard error; returns the exit code. remindBefore (with yes) is kept in
// the user's entry, whose Exec gets that option and nothing else changed.
int SetNotifyAtLogin(bool on, std::optional<int> remindBefore = std::nullopt);
