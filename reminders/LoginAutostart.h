// SPDX-License-Identifier: MIT
#pragma once
// The notification at log-in: the package's autostart entry (in /etc/xdg/autostart) runs
// "mi-tarvel --notify"; a user switches it off by the autostart specification's own means, an
// entry of the same name with Hidden=true in the user's autostart folder, and on again by
// removing that entry.
#include <string>

inline constexpr const char* kAutostartEntryName = "mi-tarvel-notify.desktop";

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
std::string UserAutostartFolder();

// mi-tarvel --notify-at-login=yes|no. Says what it did on standard output, an error on standard
// error; returns the exit code.
int SetNotifyAtLogin(bool on);
