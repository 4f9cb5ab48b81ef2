// SPDX-License-Identifier: MIT
#include "caldav/SyncPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "caldav/SyncError.h"

namespace {

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/')
    return std::filesystem::path(value) / "mi-tarvel";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / fallbackUnderHome / "mi-tarvel";
  throw SyncError(std::string("no se sabe dónde guardar la sincronización: ni ") + variable +
                  " ni HOME están definidos");
}

[[noreturn]] void Fail(const std::filesystem::path& file, int err) {
  throw SyncError("no se puede escribir " + file.string() + ": " + std::strerror(err));
}

}  // namespace

std::string DiaryKey(const std::filesystem::path& diaryFolder) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(diaryFolder, error);
  if (error) canonical = std::filesystem::absolute(diaryFolder);
  const std::string text = canonical.string();
  const QByteArray hash = QCryptographicHash::hash(
      QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
  return hash.left(10).toHex().toStdString();
}

std::filesystem::path SyncConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path SyncStateFolder() {
  return XdgFolder("XDG_STATE_HOME", ".local/state");
}

void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) Fail(file.parent_path(), error.value());
  ::chmod(file.parent_path().c_str(), 0700);
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail(file, errno);
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(file, err);
  };
  ::fchmod(fd, 0600);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    Fail(file, errno);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    Fail(file, err);
  }
}
