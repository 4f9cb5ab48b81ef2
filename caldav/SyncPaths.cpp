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
#include "platform/runtime/UserFolders.h"

namespace {

// Finds the folders the sync writes to and wraps the shared file writer, turning an empty folder
// name, a system error or the writer's Exception into a SyncError. Both write functions make the
// file's folder first and then hand the bytes on with mode 0600.
[[noreturn]] void NoFolderFor(const char* variable) {
  throw SyncError(std::string("no se sabe dónde guardar la sincronización: ni ") + variable +
                  " ni HOME están definidos");
}

// err must be an errno value for strerror; on POSIX the error codes of create_directories carry
// one.
[[noreturn]] void Fail(const std::filesystem::path& file, int err) {
  throw SyncError("no se puede escribir " + file.string() + ": " + std::strerror(err));
}

}  // namespace

std::filesystem::path SyncConfigFolder() {
  const std::string config = ConfigHome();
  // An empty name has to stop here: joined to it, the path would be relative to the current
  // folder.
  if (config.empty()) NoFolderFor("XDG_CONFIG_HOME");
  return std::filesystem::path(config) / "mi-tarvel";
}

std::filesystem::path SyncStateFolder() {
  const std::string folder = ProgramStateFolder();
  if (folder.empty()) NoFolderFor("XDG_STATE_HOME");
  return folder;
}

void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // A folder that is already there gives no error, so this stops only when it could not be made.
  if (error) Fail(file.parent_path(), error.value());
  ::chmod(file.parent_path().c_str(), 0700);
  try {
    ReplaceFile(file.string(), bytes, 0600);
  } catch (const Exception& written) {
    throw SyncError("no se puede escribir " + file.string() + ": " +
                    FromCp1252(written.Message()).toStdString());
  }
}

// Unlike WriteFileAtomically, this leaves the folder's mode as it finds it.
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
