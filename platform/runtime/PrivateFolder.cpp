// SPDX-License-Identifier: MIT
#include "platform/runtime/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/runtime/FileCalls.h"

void MakePrivateFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) file_calls::Fail(errno);
    if (slash == std::string::npos) break;
  }
}
