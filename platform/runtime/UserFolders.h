// SPDX-License-Identifier: MIT
#pragma once
// The user's own folders, as the desktop finds them (the XDG Base Directory rules).
#include <string>

// An absolute $HOME, else the home folder the user database gives; "" when neither is known.
std::string HomeFolder();

// The base of the user's configuration: an absolute $XDG_CONFIG_HOME, else HomeFolder()/.config;
// "" when neither is known.
std::string ConfigHome();
