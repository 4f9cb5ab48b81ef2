// SPDX-License-Identifier: MIT
#include "platform/runtime/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string HomeFolder() {
  // A relative HOME counts as unset.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  // The entry belongs to the system library, so its path is returned as a copy.
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
    return user->pw_dir;
  return "";
}

std::string ConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return config;
  const std::string home = HomeFolder();
  // Without this check an unknown home would give "/.config".
  return home.empty() ? "" : home + "/.config";
}
