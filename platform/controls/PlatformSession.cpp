#include "platform/controls/PlatformSession.h"

#include <malloc.h>

#include <QApplication>
#include <QEvent>
#include <cstdlib>

#include "platform/controls/Application.h"
#include "platform/controls/ExitSignals.h"
#include "platform/controls/Look.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// The lists of a large diary are big blocks that grow and are made anew at every reload. Kept in
// the heap instead of in mappings of their own, their pages are not handed back to the system
// and faulted in again each time.
void KeepLargeBlocksInTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

// Wayland gives a program no say over where its window stands; the stored position needs xcb.
void PreferXcb() {
  if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

std::function<void()>& LocaleChangeHandler() {
  static std::function<void()> handler;
  return handler;
}

class LocaleWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::LocaleChange) {
      GetFormatSettings();
      if (LocaleChangeHandler()) Application.Guard(LocaleChangeHandler());
    }
    return false;
  }
};

}  // namespace

// The resources live in a static library, so the linker keeps them only when they are named.
void InitResources() {
  Q_INIT_RESOURCE(resources);
}

void SetLocaleChangeHandler(std::function<void()> handler) {
  LocaleChangeHandler() = std::move(handler);
}

void WatchLocaleChanges() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new LocaleWatcher(qApp));
}

TPlatformSession::TPlatformSession(int& argc, char** argv) {
  KeepLargeBlocksInTheHeap();
  PreferXcb();
  app_ = std::make_unique<QApplication>(argc, argv);
  InitResources();
  InstallLook();
  InstallExitSignals();
  GetFormatSettings();
  WatchLocaleChanges();
}

TPlatformSession::~TPlatformSession() = default;
