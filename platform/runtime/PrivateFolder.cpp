// SPDX-License-Identifier: MIT
#include "platform/runtime/PrivateFolder.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/FileCalls.h"

// Makes a path one folder at a time from the top, and on ENOTDIR looks for the file in the way to
// name it in the error.
void MakePrivateFolders(const std::string& folder) {
  // The search starts past the root's slash: /a/b gives /a, then, with no slash left, the whole
  // path.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      // A file where a folder should be (XDG_STATE_HOME naming a file): the reason names it.
      if (errno == ENOTDIR) {
        std::string parent = part;
        // Climbs to the nearest part that exists and is no folder: from /a/f/x, with f a file, it
        // stops at /a/f.
        for (struct stat st{};;) {
          parent = parent.substr(0, parent.rfind('/'));
          if (parent.empty() || (::stat(parent.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))) break;
        }
        if (!parent.empty())
          throw EInOutError(3, Ansi("«") +
                                   ToCp1252(QFile::decodeName(QByteArray::fromStdString(parent))) +
                                   Ansi("» no es una carpeta"));
      }
      file_calls::Fail(errno);
    }
    if (slash == std::string::npos) break;
  }
}
