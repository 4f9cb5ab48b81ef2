// SPDX-License-Identifier: MIT
#include "ui/WindowSync.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "caldav/CalendarSync.h"
#include "caldav/SecretStore.h"
#include "caldav/SyncError.h"
#include "caldav/SyncLock.h"
#include "caldav/SyncPaths.h"
#include "caldav/SyncSetup.h"
#include "platform/controls/Application.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileStamp.h"
#include "reminders/DayChangeWatch.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kSyncInterval = 5min;
constexpr auto kAfterAChange = 2s;
constexpr auto kAfterBusyWindow = 30s;
constexpr unsigned kWarningIcon = 48;        // MB_ICONWARNING
constexpr unsigned kYesNoQuestion = 4 | 32;  // MB_YESNO | MB_ICONQUESTION
constexpr int kYes = 6;                      // IDYES

// The window cannot take the sync's changes now (a command waits in a dialog): it is tried again
// soon, with no box.
class WindowBusy : public SyncError {
 public:
  WindowBusy() : SyncError("la ventana tiene un cuadro de diálogo abierto") {}
};

// Runs a routine on the window's thread and waits for it, unless the sync is given up meanwhile.
class WindowThread {
 public:
  // post: hands a routine to the window's thread, which runs it soon.
  WindowThread(std::function<void(std::function<void()>)> post,
               std::shared_ptr<std::atomic<bool>> stop)
      : post_(std::move(post)), stop_(std::move(stop)) {}

  void Run(const std::function<void()>& routine) {
    auto task = std::make_shared<std::packaged_task<void()>>(routine);
    std::future<void> done = task->get_future();
    post_([task, stop = stop_] {
      if (!stop->load()) (*task)();
    });
    while (done.wait_for(100ms) != std::future_status::ready)
      if (stop_->load()) throw SyncError("sincronización interrumpida");
    done.get();
  }

 private:
  std::function<void(std::function<void()>)> post_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

std::string Utf8(const Exception& error) {
  return FromCp1252(error.Message()).toStdString();
}

SyncError NotWritten(const Exception& error) {
  return SyncError(std::string("no se puede escribir ") + kAppointmentsFile + " (" + Utf8(error) +
                   ")");
}

// Takes out of the list one line for each of lines, the first ones found with its content, and
// returns those it found.
std::vector<std::string> TakeOut(TStrings& list, const std::vector<std::string>& lines) {
  std::unordered_map<std::string, int> left;
  for (const std::string& line : lines) ++left[line];
  std::vector<int> at;
  std::vector<std::string> taken;
  for (int i = 0; i < list.Count(); ++i) {
    const auto found = left.find(std::string(list.Get(i)));
    if (found != left.end() && found->second > 0) {
      --found->second;
      at.push_back(i);
      taken.push_back(found->first);
    }
  }
  list.Splice(at, {});
  return taken;
}

void PutIn(TStrings& list, const std::vector<std::string>& lines) {
  list.BeginUpdate();
  for (const std::string& line : lines) list.Add(line);
  list.EndUpdate();
}

// The diary's side is the window: its upcoming list, changed and written as an addition does.
class WindowSide : public DiarySide {
 public:
  explicit WindowSide(WindowThread& window) : window_(window) {}

  std::vector<std::string> Lines() override {
    window_.Run([this] {
      if (frmTarvel == nullptr || QApplication::activeModalWidget() != nullptr) throw WindowBusy();
      // A change another program made to the file joins the lists first, through the window's
      // own merged write, so the sync sends what the file holds.
      if (frmTarvel->basesDeArchivos.citas.ChangedOutside(kAppointmentsFile)) {
        try {
          GuardarCitas();
        } catch (const Exception& error) {
          throw NotWritten(error);
        }
      }
      const TStrings& upcoming = frmTarvel->lstCalendarioOculto.Items;
      lines_.clear();
      lines_.reserve(static_cast<std::size_t>(upcoming.Count()));
      for (int i = 0; i < upcoming.Count(); ++i) lines_.emplace_back(upcoming.Get(i));
    });
    return lines_;
  }

  void Change(const std::vector<std::size_t>& removed,
              const std::vector<std::string>& added) override {
    window_.Run([&] { ApplyChange(removed, added); });
  }

 private:
  // By content: the lists may have changed since Lines().
  void ApplyChange(const std::vector<std::size_t>& removed, const std::vector<std::string>& added) {
    // A command waiting in a dialog holds an index into the lists as they were.
    if (frmTarvel == nullptr || QApplication::activeModalWidget() != nullptr) throw WindowBusy();
    TStrings& upcoming = frmTarvel->lstCalendarioOculto.Items;
    std::vector<std::string> going;
    going.reserve(removed.size());
    for (const std::size_t i : removed) going.push_back(lines_[i]);
    const std::vector<std::string> taken = TakeOut(upcoming, going);
    PutIn(upcoming, added);
    try {
      GuardarCitas();
    } catch (const Exception& error) {
      // What the window shows is what is saved: the list goes back to what it was.
      TakeOut(upcoming, added);
      PutIn(upcoming, taken);
      RebuildShownAppointments();
      throw NotWritten(error);
    }
    RebuildShownAppointments();
    if (!taken.empty()) frmTarvel->lstCalendario.SetItemIndex(-1);
  }

  WindowThread& window_;
  std::vector<std::string> lines_;
};

class WindowSync {
 public:
  explicit WindowSync(SyncTransport* server) : server_(server) {
    // The two threads hand each other their word under a lock of ours, and wake each other by a
    // timer started by name: Qt's own queue orders them with futexes ThreadSanitizer cannot see.
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(0);
    QObject::connect(&startTimer_, &QTimer::timeout, &startTimer_, [this] {
      bool force = false;
      {
        const std::lock_guard lock(handOver_);
        force = std::exchange(forceHandedOver_, false);
      }
      RunSync(force);
    });
    startTimer_.moveToThread(&syncThread_);
    routineTimer_.setSingleShot(true);
    routineTimer_.setInterval(0);
    QObject::connect(&routineTimer_, &QTimer::timeout, &windowContext_, [this] {
      std::deque<std::function<void()>> routines;
      {
        const std::lock_guard lock(handOver_);
        routines.swap(routines_);
      }
      for (const auto& routine : routines) routine();
    });
    endTimer_.setSingleShot(true);
    endTimer_.setInterval(0);
    QObject::connect(&endTimer_, &QTimer::timeout, &windowContext_, [this] {
      std::optional<Outcome> outcome;
      {
        const std::lock_guard lock(handOver_);
        outcome = std::exchange(outcome_, std::nullopt);
      }
      if (outcome) Finished(outcome->failure, outcome->busy, outcome->turnedOff, outcome->held);
    });
    syncThread_.start();
    QObject::connect(&intervalTimer_, &QTimer::timeout, &windowContext_, [this] { Start(); });
    intervalTimer_.start(kSyncInterval);
    // A new day moves every recurring event's two years on by a day: its lines come at once.
    QObject::connect(&dayChange_, &DayChangeWatch::DayChanged, &windowContext_,
                     [this] { Start(); });
    soonTimer_.setSingleShot(true);
    QObject::connect(&soonTimer_, &QTimer::timeout, &windowContext_, [this] { Start(); });
    // The folder tells of a file made or replaced, the file itself of a write in place; a
    // replaced file is a new one to watch.
    const QString file = QDir::current().absoluteFilePath(QString::fromLatin1(kAppointmentsFile));
    const auto onFileChange = [this, file] {
      if (!watcher_.files().contains(file) && QFileInfo::exists(file)) watcher_.addPath(file);
      if (StampOfFile(kAppointmentsFile) != stamp_) soonTimer_.start(kAfterAChange);
    };
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &windowContext_,
                     onFileChange);
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &windowContext_, onFileChange);
    watcher_.addPath(QDir::currentPath());
    if (QFileInfo::exists(file)) watcher_.addPath(file);
    stamp_ = StampOfFile(kAppointmentsFile);
    soonTimer_.start(1s);
  }

  DayChangeWatch& DayChange() { return dayChange_; }

  ~WindowSync() {
    stop_->store(true);
    syncThread_.quit();
    syncThread_.wait();
  }

 private:
  void Start() {
    if (running_) {
      again_ = true;
      return;
    }
    running_ = true;
    again_ = false;
    {
      const std::lock_guard lock(handOver_);
      forceHandedOver_ = std::exchange(force_, false);
    }
    QMetaObject::invokeMethod(&startTimer_, "start", Qt::QueuedConnection);
  }

  // On the sync's thread.
  void RunSync(bool force) {
    std::optional<std::string> failure;
    std::size_t held = 0;
    bool busy = false, turnedOff = false;
    try {
      // Read at each sync: --sync-setup or --sync-off may have changed it meanwhile.
      const std::optional<SyncSetup> setup = LoadSyncSetup(".");
      if (!setup) {
        turnedOff = true;
        throw SyncError("sin sincronización");
      }
      const std::optional<std::string> password =
          server_ ? std::optional<std::string>("")
                  : LookUpPassword(setup->collectionUrl, setup->user, DiaryKey("."));
      if (!password)
        throw SyncError("el almacén de contraseñas no tiene la de " + setup->user +
                        ": vuelva a hacer mi-tarvel --sync-setup");
      const SyncLock syncLock(".");
      WindowThread window(
          [this](std::function<void()> routine) { PostToWindow(std::move(routine)); }, stop_);
      WindowSide side(window);
      const SyncTarget target{".",
                              QUrl(QString::fromStdString(setup->collectionUrl)),
                              QString::fromStdString(setup->user),
                              QString::fromStdString(*password),
                              QByteArray::fromStdString(setup->trustedCertificate),
                              stop_.get(),
                              force};
      if (server_)
        SyncCalendar(target, side, *server_);
      else
        SyncCalendar(target, side);
    } catch (const WindowBusy&) {
      busy = true;
    } catch (const SyncHeld& error) {
      held = error.Count();
      failure = error.what();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (stop_->load()) return;
    {
      const std::lock_guard lock(handOver_);
      outcome_ = Outcome{failure, busy, turnedOff, held};
    }
    QMetaObject::invokeMethod(&endTimer_, "start", Qt::QueuedConnection);
  }

  // On the sync's thread: a routine for the window's thread.
  void PostToWindow(std::function<void()> routine) {
    {
      const std::lock_guard lock(handOver_);
      routines_.push_back(std::move(routine));
    }
    QMetaObject::invokeMethod(&routineTimer_, "start", Qt::QueuedConnection);
  }

  struct Outcome {
    std::optional<std::string> failure;
    bool busy = false;
    bool turnedOff = false;
    std::size_t held = 0;
  };

  void Finished(const std::optional<std::string>& failure, bool busy, bool turnedOff,
                std::size_t held) {
    running_ = false;
    stamp_ = StampOfFile(kAppointmentsFile);
    if (turnedOff) {
      // The diary no longer syncs: nothing more runs until the next start.
      intervalTimer_.stop();
      soonTimer_.stop();
      watcher_.disconnect();
      return;
    }
    if (busy) {
      soonTimer_.start(kAfterBusyWindow);
    } else if (held > 0) {
      // The diary has lost every synced line: asked once, until a sync works again.
      if (!failing_) {
        failing_ = true;
        const std::string text = ToCp1252(QString::fromStdString(
            "El diario ya no tiene ninguna de las citas sincronizadas, y el servidor aún tiene " +
            std::to_string(held) +
            ". No se ha quitado nada del servidor.\n\n¿Quitarlas también del servidor?"));
        QTimer::singleShot(0, &windowContext_, [this, text] {
          if (frmTarvel &&
              Application.MessageBox(text, frmTarvel->Caption(), kYesNoQuestion) == kYes) {
            force_ = true;
            Start();
          }
        });
      }
    } else if (failure) {
      if (!failing_) {
        failing_ = true;
        const std::string text = ToCp1252(
            QString::fromStdString("No se pudo sincronizar con el servidor: " + *failure + "."));
        QTimer::singleShot(0, &windowContext_, [text] {
          if (frmTarvel) Application.MessageBox(text, frmTarvel->Caption(), kWarningIcon);
        });
      }
    } else {
      failing_ = false;
    }
    if (again_) soonTimer_.start(kAfterAChange);
  }

  QObject windowContext_;  // on the window's thread
  QThread syncThread_;
  QTimer startTimer_;    // on the sync's thread: starts a sync
  QTimer endTimer_;      // on the window's thread: a sync has ended
  QTimer routineTimer_;  // on the window's thread: a routine of the sync's waits
  std::mutex handOver_;
  bool forceHandedOver_ = false;                // under handOver_
  std::optional<Outcome> outcome_;              // under handOver_
  std::deque<std::function<void()>> routines_;  // under handOver_
  QTimer intervalTimer_;
  QTimer soonTimer_;
  QFileSystemWatcher watcher_;
  DayChangeWatch dayChange_;
  std::optional<FileStamp> stamp_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  bool running_ = false;
  bool again_ = false;
  bool failing_ = false;
  bool force_ = false;  // the next sync goes ahead past the guard: the user said so
  SyncTransport* const server_;
};

std::unique_ptr<WindowSync> windowSync;
SyncTransport* serverForTesting = nullptr;

}  // namespace

void StartWindowSync() {
  std::optional<SyncSetup> setup;
  try {
    setup = LoadSyncSetup(".");
  } catch (const SyncError&) {
    // A set-up that cannot be read is the command line's to report (--sync says why).
  }
  if (setup) windowSync = std::make_unique<WindowSync>(serverForTesting);
}

void StopWindowSync() {
  windowSync.reset();
}

void CheckWindowSyncDayForTesting() {
  if (windowSync) windowSync->DayChange().Check();
}

void SetWindowSyncServerForTesting(SyncTransport* server) {
  serverForTesting = server;
}
