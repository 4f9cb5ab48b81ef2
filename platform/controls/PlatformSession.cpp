// SPDX-License-Identifier: MIT
#include "platform/controls/PlatformSession.h"

#include <QApplication>
#include <QEvent>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Application.h"
#include "platform/controls/DesignFonts.h"
#include "platform/controls/ExitSignals.h"
#include "platform/controls/Look.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/QtMainThread.h"
#include "platform/runtime/engine/Engine.h"

namespace {

bool NamesAPlatform(const char* argument) {
  return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
}

}  // namespace

// Wayland gives a program no say over where its window stands; the stored position needs xcb.
// The choice goes to Qt as its own argument and never into the environment, so the programs the
// window starts (the web opener and the browser it starts) run on the user's platform.
std::vector<std::string> PlatformArguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  const bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                      std::any_of(argv, argv + argc, NamesAPlatform);
  if (!chosen && argc > 0 && !qEnvironmentVariableIsEmpty("DISPLAY"))
    arguments.insert(arguments.begin() + 1, {"-platform", "xcb"});
  return arguments;
}

namespace {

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
#ifdef TARVEL_HAVE_PICTURE_PIXELS
  Q_INIT_RESOURCE(pixels);
#endif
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

void SetDesktopFileName(const std::string& applicationId) {
  QGuiApplication::setDesktopFileName(QString::fromStdString(applicationId));
}

TPlatformSession::TPlatformSession(int& argc, char** argv,
                                   const std::function<void()>& applicationMade)
    : arguments_(PlatformArguments(argc, argv)) {
  CurrentEngine().PrepareHeapForLargeLists();
  // Before any thread that may use Qt starts.
  ClaimQtMainThread();
  // What the look and the first window wait for is made while Qt starts.
  PrepareDesignFonts();
  // Qt keeps the count and the list for the life of the application and takes out what it reads.
  // Each argument remembers where it stood in the caller's list (-1: added after the name).
  const int added = static_cast<int>(arguments_.size()) - argc;
  for (int k = 0; k < static_cast<int>(arguments_.size()); ++k) {
    argv_.push_back(arguments_[k].data());
    origins_.push_back(k == 0 ? 0 : k <= added ? -1 : k - added);
  }
  argc_ = static_cast<int>(arguments_.size());
  argv_.push_back(nullptr);
  app_ = std::make_unique<QApplication>(argc_, argv_.data());
  // Before an assistive tool can ask for the application by its name.
  InstallAccessibility();
  if (applicationMade) applicationMade();
  HandBackWhatQtLeft(argc, argv);
  InitResources();
  InstallLook();
  InstallExitSignals();
  GetFormatSettings();
  WatchLocaleChanges();
}

TPlatformSession::~TPlatformSession() = default;

// The caller's list loses Qt's arguments, as when Qt reads it directly; what was added for Qt is
// never handed back.
void TPlatformSession::HandBackWhatQtLeft(int& argc, char** argv) const {
  int kept = 0;
  for (int i = 0; i < argc_; ++i)
    for (std::size_t k = 0; k < arguments_.size(); ++k)
      if (argv_[i] == arguments_[k].data() && origins_[k] >= 0) argv[kept++] = argv[origins_[k]];
  argc = kept;
  argv[kept] = nullptr;
}
