// SPDX-License-Identifier: MIT
#include "platform/runtime/StateFolder.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <cstdlib>

#include "platform/runtime/UserFolders.h"

std::string ProgramStateFolder() {
  std::string base;
  // An unset, empty or relative value fails the test for a leading slash, so the home folder
  // decides instead.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    base = state;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/mi-tarvel";
}

std::string DiaryKey(const std::filesystem::path& diaryFolder) {
  std::error_code error;
  // Symbolic links are resolved, so two paths to one folder give the same key.
  std::filesystem::path canonical = std::filesystem::canonical(diaryFolder, error);
  if (error) canonical = std::filesystem::absolute(diaryFolder);
  const std::string text = canonical.string();
  const QByteArray hash = QCryptographicHash::hash(
      QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
  // The first 10 of the hash's 32 bytes make 20 hex digits; another length would change every
  // diary's key.
  return hash.left(10).toHex().toStdString();
}
