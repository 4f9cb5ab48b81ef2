// SPDX-License-Identifier: MIT
#include "caldav/SyncPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "caldav/SyncError.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StateFolder.h"

namespace {

[[noreturn]] void NoFolderFor(const char* variable) {
  throw SyncError(std::string("no se sabe dónde guardar la sincronización: ni ") + variable +
                  " ni HOME están definidos");
}

[[noreturn]] void Fail(const std::filesystem::path& file, int err) {
  throw SyncError("no se puede escribir " + file.string() + ": " + std::strerror(err));
}

}  // namespace

std::filesystem::path SyncConfigFolder() {
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && value[0] == '/')
    return std::filesystem::path(value) / "mi-tarvel";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".config" / "mi-tarvel";
  NoFolderFor("XDG_CONFIG_HOME");
}

std::filesystem::path SyncStateFolder() {
  const std::string folder = ProgramStateFolder();
  if (folder.empty()) NoFolderFor("XDG_STATE_HOME");
  return folder;
}

void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) Fail(file.parent_path(), error.value());
  ::chmod(file.parent_path().c_str(), 0700);
  try {
    ReplaceFile(file.string(), bytes, 0600);
  } catch (const Exception& written) {
    throw SyncError("no se puede escribir " + file.string() + ": " +
                    FromCp1252(written.Message()).toStdString());
  }
}

void AppendToFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) Fail(file.parent_path(), error.value());
  try {
    AppendToFile(file.string(), bytes, 0600);
  } catch (const Exception& written) {
    throw SyncError("no se puede escribir " + file.string() + ": " +
                    FromCp1252(written.Message()).toStdString());
  }
}
