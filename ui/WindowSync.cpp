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

constexpr auto kCadaCuanto = 5min;
constexpr auto kTrasCambio = 2s;
constexpr auto kTrasOcupado = 30s;
constexpr unsigned kIconoDeAviso = 48;      // MB_ICONWARNING
constexpr unsigned kPreguntaSiNo = 4 | 32;  // MB_YESNO | MB_ICONQUESTION
constexpr int kSi = 6;                      // IDYES

// The window cannot take the sync's changes now (a command waits in a dialog): it is tried again
// soon, with no box.
class VentanaOcupada : public SyncError {
 public:
  VentanaOcupada() : SyncError("la ventana tiene un cuadro de diálogo abierto") {}
};

// Runs a routine on the window's thread and waits for it, unless the sync is given up meanwhile.
class HiloDeLaVentana {
 public:
  // encargar: hands a routine to the window's thread, which runs it soon.
  HiloDeLaVentana(std::function<void(std::function<void()>)> encargar,
                  std::shared_ptr<std::atomic<bool>> parar)
      : encargar_(std::move(encargar)), parar_(std::move(parar)) {}

  void Ejecutar(const std::function<void()>& rutina) {
    auto tarea = std::make_shared<std::packaged_task<void()>>(rutina);
    std::future<void> hecho = tarea->get_future();
    encargar_([tarea, parar = parar_] {
      if (!parar->load()) (*tarea)();
    });
    while (hecho.wait_for(100ms) != std::future_status::ready)
      if (parar_->load()) throw SyncError("sincronización interrumpida");
    hecho.get();
  }

 private:
  std::function<void(std::function<void()>)> encargar_;
  std::shared_ptr<std::atomic<bool>> parar_;
};

std::string Utf8(const Exception& error) {
  return FromCp1252(error.Message()).toStdString();
}

// The diary's side is the window: its upcoming list, changed and written as an addition does.
class LadoDeLaVentana : public DiarySide {
 public:
  explicit LadoDeLaVentana(HiloDeLaVentana& hilo) : hilo_(hilo) {}

  std::vector<std::string> Lines() override {
    hilo_.Ejecutar([this] {
      if (frmTarvel == nullptr || QApplication::activeModalWidget() != nullptr)
        throw VentanaOcupada();
      // A change another program made to the file joins the lists first, through the window's
      // own merged write, so the sync sends what the file holds.
      if (frmTarvel->basesDeArchivos.citas.ChangedOutside(kAppointmentsFile)) {
        try {
          GuardarCitas();
        } catch (const Exception& error) {
          throw SyncError(std::string("no se puede escribir ") + kAppointmentsFile + " (" +
                          Utf8(error) + ")");
        }
      }
      const TStrings& futuras = frmTarvel->lstCalendarioOculto.Items;
      lineas_.clear();
      lineas_.reserve(static_cast<std::size_t>(futuras.Count()));
      for (int i = 0; i < futuras.Count(); ++i) lineas_.emplace_back(futuras.Get(i));
    });
    return lineas_;
  }

  void Change(const std::vector<std::size_t>& removed,
              const std::vector<std::string>& added) override {
    hilo_.Ejecutar([&] { Cambiar(removed, added); });
  }

 private:
  // By content: the lists may have changed since Lines().
  void Cambiar(const std::vector<std::size_t>& removed, const std::vector<std::string>& added) {
    // A command waiting in a dialog holds an index into the lists as they were.
    if (frmTarvel == nullptr || QApplication::activeModalWidget() != nullptr)
      throw VentanaOcupada();
    TStrings& futuras = frmTarvel->lstCalendarioOculto.Items;
    std::unordered_map<std::string, int> quedan;
    for (const std::size_t i : removed) ++quedan[lineas_[i]];
    std::vector<int> quitar;
    std::vector<std::string> quitadas;
    for (int i = 0; i < futuras.Count(); ++i) {
      const auto copia = quedan.find(std::string(futuras.Get(i)));
      if (copia != quedan.end() && copia->second > 0) {
        --copia->second;
        quitar.push_back(i);
        quitadas.push_back(copia->first);
      }
    }
    futuras.Splice(quitar, {});
    futuras.BeginUpdate();
    for (const std::string& linea : added) futuras.Add(linea);
    futuras.EndUpdate();
    try {
      GuardarCitas();
    } catch (const Exception& error) {
      // What the window shows is what is saved: the list goes back to what it was.
      std::unordered_map<std::string, int> anadidas;
      for (const std::string& linea : added) ++anadidas[linea];
      std::vector<int> sobran;
      for (int i = 0; i < futuras.Count(); ++i) {
        const auto copia = anadidas.find(std::string(futuras.Get(i)));
        if (copia != anadidas.end() && copia->second > 0) {
          --copia->second;
          sobran.push_back(i);
        }
      }
      futuras.Splice(sobran, {});
      futuras.BeginUpdate();
      for (const std::string& linea : quitadas) futuras.Add(linea);
      futuras.EndUpdate();
      RebuildShownAppointments();
      throw SyncError(std::string("no se puede escribir ") + kAppointmentsFile + " (" +
                      Utf8(error) + ")");
    }
    RebuildShownAppointments();
    if (!quitar.empty()) frmTarvel->lstCalendario.SetItemIndex(-1);
  }

  HiloDeLaVentana& hilo_;
  std::vector<std::string> lineas_;
};

class WindowSync {
 public:
  explicit WindowSync(SyncTransport* servidor) : servidor_(servidor) {
    // The two threads hand each other their word under a lock of ours, and wake each other by a
    // timer started by name: Qt's own queue orders them with futexes ThreadSanitizer cannot see.
    arranque_.setSingleShot(true);
    arranque_.setInterval(0);
    QObject::connect(&arranque_, &QTimer::timeout, &arranque_, [this] {
      bool forzar = false;
      {
        const std::lock_guard cerrojo(entrega_);
        forzar = std::exchange(forzarEntregado_, false);
      }
      Sincronizar(forzar);
    });
    arranque_.moveToThread(&hilo_);
    encargo_.setSingleShot(true);
    encargo_.setInterval(0);
    QObject::connect(&encargo_, &QTimer::timeout, &contexto_, [this] {
      std::deque<std::function<void()>> rutinas;
      {
        const std::lock_guard cerrojo(entrega_);
        rutinas.swap(encargos_);
      }
      for (const auto& rutina : rutinas) rutina();
    });
    aviso_.setSingleShot(true);
    aviso_.setInterval(0);
    QObject::connect(&aviso_, &QTimer::timeout, &contexto_, [this] {
      std::optional<Resultado> r;
      {
        const std::lock_guard cerrojo(entrega_);
        r = std::exchange(resultado_, std::nullopt);
      }
      if (r) Terminada(r->fallo, r->ocupada, r->quitada, r->retenidas);
    });
    hilo_.start();
    QObject::connect(&cadaCuanto_, &QTimer::timeout, &contexto_, [this] { Empezar(); });
    cadaCuanto_.start(kCadaCuanto);
    // A new day moves every recurring event's two years on by a day: its lines come at once.
    QObject::connect(&diaNuevo_, &DayChangeWatch::DayChanged, &contexto_, [this] { Empezar(); });
    pronto_.setSingleShot(true);
    QObject::connect(&pronto_, &QTimer::timeout, &contexto_, [this] { Empezar(); });
    // The folder tells of a file made or replaced, the file itself of a write in place; a
    // replaced file is a new one to watch.
    const QString archivo =
        QDir::current().absoluteFilePath(QString::fromLatin1(kAppointmentsFile));
    const auto mirar = [this, archivo] {
      if (!vigia_.files().contains(archivo) && QFileInfo::exists(archivo)) vigia_.addPath(archivo);
      if (StampOfFile(kAppointmentsFile) != sello_) pronto_.start(kTrasCambio);
    };
    QObject::connect(&vigia_, &QFileSystemWatcher::directoryChanged, &contexto_, mirar);
    QObject::connect(&vigia_, &QFileSystemWatcher::fileChanged, &contexto_, mirar);
    vigia_.addPath(QDir::currentPath());
    if (QFileInfo::exists(archivo)) vigia_.addPath(archivo);
    sello_ = StampOfFile(kAppointmentsFile);
    pronto_.start(1s);
  }

  DayChangeWatch& DiaNuevo() { return diaNuevo_; }

  ~WindowSync() {
    parar_->store(true);
    hilo_.quit();
    hilo_.wait();
  }

 private:
  void Empezar() {
    if (enMarcha_) {
      otraVez_ = true;
      return;
    }
    enMarcha_ = true;
    otraVez_ = false;
    {
      const std::lock_guard cerrojo(entrega_);
      forzarEntregado_ = std::exchange(forzar_, false);
    }
    QMetaObject::invokeMethod(&arranque_, "start", Qt::QueuedConnection);
  }

  // On the sync's thread.
  void Sincronizar(bool forzar) {
    std::optional<std::string> fallo;
    std::size_t retenidas = 0;
    bool ocupada = false, quitada = false;
    try {
      // Read at each sync: --sync-setup or --sync-off may have changed it meanwhile.
      const std::optional<SyncSetup> setup = LoadSyncSetup(".");
      if (!setup) {
        quitada = true;
        throw SyncError("sin sincronización");
      }
      const std::optional<std::string> clave =
          servidor_ ? std::optional<std::string>("")
                    : LookUpPassword(setup->collectionUrl, setup->user, DiaryKey("."));
      if (!clave)
        throw SyncError("el almacén de contraseñas no tiene la de " + setup->user +
                        ": vuelva a hacer mi-tarvel --sync-setup");
      const SyncLock cerrojo(".");
      HiloDeLaVentana ventana([this](std::function<void()> rutina) { Encargar(std::move(rutina)); },
                              parar_);
      LadoDeLaVentana lado(ventana);
      const SyncTarget destino{".",
                               QUrl(QString::fromStdString(setup->collectionUrl)),
                               QString::fromStdString(setup->user),
                               QString::fromStdString(*clave),
                               QByteArray::fromStdString(setup->trustedCertificate),
                               parar_.get(),
                               forzar};
      if (servidor_)
        SyncCalendar(destino, lado, *servidor_);
      else
        SyncCalendar(destino, lado);
    } catch (const VentanaOcupada&) {
      ocupada = true;
    } catch (const SyncHeld& error) {
      retenidas = error.Count();
      fallo = error.what();
    } catch (const std::exception& error) {
      fallo = error.what();
    }
    if (parar_->load()) return;
    {
      const std::lock_guard cerrojo(entrega_);
      resultado_ = Resultado{fallo, ocupada, quitada, retenidas};
    }
    QMetaObject::invokeMethod(&aviso_, "start", Qt::QueuedConnection);
  }

  // On the sync's thread: a routine for the window's thread.
  void Encargar(std::function<void()> rutina) {
    {
      const std::lock_guard cerrojo(entrega_);
      encargos_.push_back(std::move(rutina));
    }
    QMetaObject::invokeMethod(&encargo_, "start", Qt::QueuedConnection);
  }

  struct Resultado {
    std::optional<std::string> fallo;
    bool ocupada = false;
    bool quitada = false;
    std::size_t retenidas = 0;
  };

  void Terminada(const std::optional<std::string>& fallo, bool ocupada, bool quitada,
                 std::size_t retenidas) {
    enMarcha_ = false;
    sello_ = StampOfFile(kAppointmentsFile);
    if (quitada) {
      // The diary no longer syncs: nothing more runs until the next start.
      cadaCuanto_.stop();
      pronto_.stop();
      vigia_.disconnect();
      return;
    }
    if (ocupada) {
      pronto_.start(kTrasOcupado);
    } else if (retenidas > 0) {
      // The diary has lost every synced line: asked once, until a sync works again.
      if (!fallando_) {
        fallando_ = true;
        const std::string texto = ToCp1252(QString::fromStdString(
            "El diario ya no tiene ninguna de las citas sincronizadas, y el servidor aún tiene " +
            std::to_string(retenidas) +
            ". No se ha quitado nada del servidor.\n\n¿Quitarlas también del servidor?"));
        QTimer::singleShot(0, &contexto_, [this, texto] {
          if (frmTarvel &&
              Application.MessageBox(texto, frmTarvel->Caption(), kPreguntaSiNo) == kSi) {
            forzar_ = true;
            Empezar();
          }
        });
      }
    } else if (fallo) {
      if (!fallando_) {
        fallando_ = true;
        const std::string texto = ToCp1252(
            QString::fromStdString("No se pudo sincronizar con el servidor: " + *fallo + "."));
        QTimer::singleShot(0, &contexto_, [texto] {
          if (frmTarvel) Application.MessageBox(texto, frmTarvel->Caption(), kIconoDeAviso);
        });
      }
    } else {
      fallando_ = false;
    }
    if (otraVez_) pronto_.start(kTrasCambio);
  }

  QObject contexto_;  // on the window's thread
  QThread hilo_;
  QTimer arranque_;  // on the sync's thread: starts a sync
  QTimer aviso_;     // on the window's thread: a sync has ended
  QTimer encargo_;   // on the window's thread: a routine of the sync's waits
  std::mutex entrega_;
  bool forzarEntregado_ = false;                // under entrega_
  std::optional<Resultado> resultado_;          // under entrega_
  std::deque<std::function<void()>> encargos_;  // under entrega_
  QTimer cadaCuanto_;
  QTimer pronto_;
  QFileSystemWatcher vigia_;
  DayChangeWatch diaNuevo_;
  std::optional<FileStamp> sello_;
  std::shared_ptr<std::atomic<bool>> parar_ = std::make_shared<std::atomic<bool>>(false);
  bool enMarcha_ = false;
  bool otraVez_ = false;
  bool fallando_ = false;
  bool forzar_ = false;  // the next sync goes ahead past the guard: the user said so
  SyncTransport* const servidor_;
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
  if (windowSync) windowSync->DiaNuevo().Check();
}

void SetWindowSyncServerForTesting(SyncTransport* server) {
  serverForTesting = server;
}
