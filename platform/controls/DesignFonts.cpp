// SPDX-License-Identifier: MIT
#include "platform/controls/DesignFonts.h"

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <optional>
#include <string>

#include "platform/controls/StrikeLineMetrics.h"

#ifdef TARVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// The whole file, or nothing when it cannot be read. Plain system calls: the thread that reads
// the faces makes no Qt object, which would tie Qt to it.
std::optional<QByteArray> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  char block[65536];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) bytes.append(block, got);
  close(fd);
  if (got < 0) return std::nullopt;
  return bytes;
}

std::vector<QByteArray> ReadFaces() {
  std::vector<QByteArray> faces;
  for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf", "tahomabd.ttf"})
    if (std::optional<QByteArray> face = ReadFile(std::string("/usr/share/wine/fonts/") + file))
      faces.push_back(WithScreenLineMetrics(*std::move(face)));
  return faces;
}

std::future<std::vector<QByteArray>>& Pending() {
  static std::future<std::vector<QByteArray>> pending;
  return pending;
}

}  // namespace

void PrepareDesignFonts() {
  static bool started = false;
  if (started) return;
  started = true;
  Pending() = std::async(std::launch::async, [] {
#ifdef TARVEL_HAVE_FONTCONFIG
    // Reads the system's font configuration and caches once for the process; Qt's font
    // database then finds it ready. Safe to call from any thread.
    FcInit();
#endif
    return ReadFaces();
  });
}

std::vector<QByteArray> TakeDesignFonts() {
  if (Pending().valid()) return Pending().get();
  return ReadFaces();
}
