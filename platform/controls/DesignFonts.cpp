// SPDX-License-Identifier: MIT
#include "platform/controls/DesignFonts.h"

#include <QFile>
#include <QString>
#include <future>

#include "platform/controls/StrikeLineMetrics.h"

#ifdef TARVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

std::vector<QByteArray> ReadFaces() {
  std::vector<QByteArray> faces;
  for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf", "tahomabd.ttf"}) {
    QFile face(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file));
    if (face.open(QIODevice::ReadOnly)) faces.push_back(WithScreenLineMetrics(face.readAll()));
  }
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
