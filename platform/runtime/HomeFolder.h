// SPDX-License-Identifier: MIT
#pragma once
// The user's home folder, as the desktop finds it.
#include <string>

// An absolute $HOME, else the home folder the user database gives; "" when neither is known.
std::string HomeFolder();
