#include "platform/PlatformSession.h"

#include <QApplication>
#include <QEvent>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/ExitSignals.h"
#include "platform/FormatSettings.h"
#include "platform/Look.h"

namespace {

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
  PreferXcb();
  app_ = std::make_unique<QApplication>(argc, argv);
  InitResources();
  InstallLook();
  InstallExitSignals();
  GetFormatSettings();
  WatchLocaleChanges();
}

TPlatformSession::~TPlatformSession() = default;
