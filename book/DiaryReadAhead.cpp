// SPDX-License-Identifier: MIT
#include "book/DiaryReadAhead.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "book/AppointmentStore.h"
#include "book/NotesFile.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/LargeBlocks.h"

namespace {

template <class Step>
void Paso(std::exception_ptr& error, Step paso) {
  try {
    paso();
  } catch (...) {
    error = std::current_exception();
  }
}

// A diary of up to about a quarter of a million lines is read here. A larger one is read by the
// window as before: its blocks of many megabytes, made on a second thread, come from that
// thread's own memory pool, which hands them back to the system and faults them in again, and its
// sort then shares the machine with the making of the windows; measured, a million lines started
// later this way than in the window.
constexpr std::uintmax_t kMayorArchivoLeidoAntes = 16u << 20;

bool CitasParaLeerAntes() {
  std::error_code sinTamano;
  const std::uintmax_t tamano = std::filesystem::file_size(kArchivoCitas, sinTamano);
  return sinTamano || tamano <= kMayorArchivoLeidoAntes;
}

}  // namespace

LecturaDelDiario::LecturaDelDiario() {
  // The lists are made here, before the application exists.
  KeepLargeBlocksInTheHeap();
  std::shared_future<void> ajustes = ajustes_.get_future().share();
  std::shared_future<void> colacion = colacion_.get_future().share();
  std::shared_future<void> localeDeColacion = localeDeColacion_.get_future().share();
  if (!CitasParaLeerAntes()) citas_.reset();
  try {
    // The collator takes as long to make as many lines take to read: it is made beside the
    // reading as soon as its locale is set, which is before the rest of the settings.
    hiloColacion_ = std::thread([this, localeDeColacion] {
      localeDeColacion.wait();
      if (!citas_) return;
      try {
        const CollationAhead hecha;
      } catch (...) {
        // The sort makes it when it needs it, and reports what stops it then.
      }
      colacion_.set_value();
    });
    hilo_ = std::thread([this, ajustes, colacion] {
      PosicionLeida& p = *posicion_;
      Paso(p.error, [&] { CargarPosicion(p.posicion); });
      NotasLeidas& n = *notas_;
      Paso(n.error, [&] { CargarNotas(n.texto, n.noLeido, n.base); });
      if (!citas_) return;
      CitasLeidas& c = *citas_;
      Paso(c.error, [&] {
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
    // No thread: the window reads its files itself, and the collator is not made before its
    // locale is set.
    posicion_.reset();
    notas_.reset();
    citas_.reset();
    AjustesListos();
    if (hiloColacion_.joinable()) hiloColacion_.join();
  }
}

LecturaDelDiario::~LecturaDelDiario() {
  AjustesListos();
  Esperar();
}

void LecturaDelDiario::LocaleDeColacionListo() {
  if (localeDeColacionDado_) return;
  localeDeColacionDado_ = true;
  localeDeColacion_.set_value();
}

void LecturaDelDiario::AjustesListos() {
  LocaleDeColacionListo();
  if (ajustesDados_) return;
  ajustesDados_ = true;
  ajustes_.set_value();
}

void LecturaDelDiario::Esperar() {
  if (hilo_.joinable()) hilo_.join();
  if (hiloColacion_.joinable()) hiloColacion_.join();
}

std::unique_ptr<PosicionLeida> LecturaDelDiario::TomarPosicion() {
  Esperar();
  return std::move(posicion_);
}

std::unique_ptr<NotasLeidas> LecturaDelDiario::TomarNotas() {
  Esperar();
  return std::move(notas_);
}

std::unique_ptr<CitasLeidas> LecturaDelDiario::TomarCitas() {
  Esperar();
  return std::move(citas_);
}
