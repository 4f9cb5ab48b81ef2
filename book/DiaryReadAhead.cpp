// SPDX-License-Identifier: MIT
#include "book/DiaryReadAhead.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "book/AppointmentStore.h"
#include "book/NotesFile.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/engine/Engine.h"

namespace {

template <class Step>
void RunStep(std::exception_ptr& error, Step paso) {
  try {
    paso();
  } catch (...) {
    error = std::current_exception();
  }
}

// A diary of up to about a quarter of a million lines is read ahead; a larger one is read by the
// window as before (the engine's readAheadBytes says why).
bool AppointmentsToReadAhead() {
  std::error_code sinTamano;
  const std::uintmax_t tamano = std::filesystem::file_size(kAppointmentsFile, sinTamano);
  return sinTamano || CurrentEngine().ReadsAhead(tamano);
}

}  // namespace

DiaryReadAhead::DiaryReadAhead() {
  // The lists are made here, before the application exists.
  CurrentEngine().PrepareHeapForLargeLists();
  std::shared_future<void> ajustes = ajustes_.get_future().share();
  std::shared_future<void> colacion = colacion_.get_future().share();
  std::shared_future<void> localeDeColacion = localeDeColacion_.get_future().share();
  if (!AppointmentsToReadAhead()) citas_.reset();
  try {
    // The collator takes as long to make as many lines take to read: it is made beside the
    // reading as soon as its locale is set, which is before the rest of the settings.
    colacionAparte_ = WorkBeside([this, localeDeColacion] {
      localeDeColacion.wait();
      if (!citas_) return;
      try {
        const CollationAhead hecha;
      } catch (...) {
        // The sort makes it when it needs it, and reports what stops it then.
      }
      colacion_.set_value();
    });
    lecturaAparte_ = WorkBeside([this, ajustes, colacion] {
      PositionRead& p = *posicion_;
      RunStep(p.error, [&] { CargarPosicion(p.posicion); });
      NotesRead& n = *notas_;
      RunStep(n.error, [&] { CargarNotas(n.texto, n.noLeido, n.base); });
      if (!citas_) return;
      AppointmentsRead& c = *citas_;
      RunStep(c.error, [&] {
        c.hayPasadas = CargarCitas(
            {c.futuras, c.pasadas, c.futurasVisibles, c.pasadasVisibles}, c.noLeido, c.base,
            [&] {
              ajustes.wait();
              colacion.wait();
            },
            [&colacion] { colacion.wait(); });
      });
    });
  } catch (const std::system_error&) {
    // Nothing beside: the window reads its files itself, and the collator is not made before its
    // locale is set.
    posicion_.reset();
    notas_.reset();
    citas_.reset();
    SettingsReady();
    colacionAparte_.Wait();
  }
}

DiaryReadAhead::~DiaryReadAhead() {
  SettingsReady();
  Wait();
}

void DiaryReadAhead::CollationLocaleReady() {
  if (localeDeColacionDado_) return;
  localeDeColacionDado_ = true;
  localeDeColacion_.set_value();
}

void DiaryReadAhead::SettingsReady() {
  CollationLocaleReady();
  if (ajustesDados_) return;
  ajustesDados_ = true;
  ajustes_.set_value();
}

void DiaryReadAhead::Wait() {
  lecturaAparte_.Wait();
  colacionAparte_.Wait();
}

std::unique_ptr<PositionRead> DiaryReadAhead::TakePosition() {
  Wait();
  return std::move(posicion_);
}

std::unique_ptr<NotesRead> DiaryReadAhead::TakeNotes() {
  Wait();
  return std::move(notas_);
}

std::unique_ptr<AppointmentsRead> DiaryReadAhead::TakeAppointments() {
  Wait();
  return std::move(citas_);
}
