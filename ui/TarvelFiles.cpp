// SPDX-License-Identifier: MIT
#include "ui/TarvelFiles.h"

#include <memory>
#include <optional>
#include <string>

#include "book/DiaryReadAhead.h"
#include "book/RescueContents.h"
#include "platform/runtime/CodePage1252.h"
#include "ui/Tarvel.h"
#include "ui/TarvelRescue.h"
#include "util/Utilidades.h"

namespace {

// Runs the action when the scope ends, also by an error: what a load read before it failed
// reaches the window all the same.
template <class Action>
class AtScopeExit {
 public:
  explicit AtScopeExit(Action action) : action_(std::move(action)) {}
  // Runs during unwinding as well. The action must not let an exception out: a destructor is
  // noexcept by default, so one would end the program.
  ~AtScopeExit() { action_(); }
  // A copy would run the action a second time.
  AtScopeExit(const AtScopeExit&) = delete;
  AtScopeExit& operator=(const AtScopeExit&) = delete;

 private:
  Action action_;
};

// Borrowed, never deleted here, so the object has to outlive its use by the loads or be replaced
// with nullptr first.
DiaryReadAhead* readAhead = nullptr;

}  // namespace

void UseDiaryReadAhead(DiaryReadAhead* lectura) {
  readAhead = lectura;
}

AppointmentLists AppointmentListsOf(TfrmTarvel& w) {
  return {w.lstCalendarioOculto.Items, w.LstCalendarioViejoOculto.Items, w.lstCalendario.Items,
          w.lstCalendarioViejo.Items};
}

namespace {

// The lists and the file state that the reading at start-up left, as CargarCitas would leave
// them; its error, if any, ends this load as the load's own would.
bool TakeReadAppointments(TfrmTarvel& w, AppointmentsRead& leidas) {
  w.lstCalendarioOculto.Items.SwapLines(leidas.futuras);
  w.LstCalendarioViejoOculto.Items.SwapLines(leidas.pasadas);
  w.lstCalendario.Items.SwapLines(leidas.futurasVisibles);
  w.lstCalendarioViejo.Items.SwapLines(leidas.pasadasVisibles);
  w.partesNoLeidas.citas = std::move(leidas.noLeido);
  w.basesDeArchivos.citas = std::move(leidas.base);
  // Thrown only after everything above is in the window, so a partial reading still shows. The
  // caller then gets no result and skips the notice about past appointments.
  if (leidas.error) std::rethrow_exception(leidas.error);
  return leidas.hayPasadas;
}

}  // namespace

void CargarCitas() {
  TfrmTarvel& w = *frmTarvel;
  // A null result, whether there is no reader or it has nothing to hand over, sends this load to
  // the file.
  const std::unique_ptr<AppointmentsRead> leidas =
      readAhead ? readAhead->TakeAppointments() : nullptr;
  const bool hayPasadas =
      leidas ? TakeReadAppointments(w, *leidas)
             : CargarCitas(AppointmentListsOf(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas);
  if (hayPasadas) MostrarMensaje(Ansi("Hay citas caducadas"), w.Caption(), 0);
}

void ReloadAfterAddition(int indiceNuevo) {
  TfrmTarvel& w = *frmTarvel;
  const bool hayPasadas = ReloadAfterAddition(AppointmentListsOf(w), w.partesNoLeidas.citas,
                                              w.basesDeArchivos.citas, indiceNuevo);
  // After a load no line is selected.
  w.lstCalendario.SetItemIndex(-1);
  w.lstCalendarioViejo.SetItemIndex(-1);
  if (hayPasadas) MostrarMensaje(Ansi("Hay citas caducadas"), w.Caption(), 0);
}

bool GuardarCitas() {
  TfrmTarvel& w = *frmTarvel;
  bool mezclada = false;
  SaveOrRescue(
      kAppointmentsFile,
      [&] {
        // The three-argument call picks the book's overload, not this function again. If it
        // throws, mezclada stays false.
        mezclada =
            GuardarCitas(AppointmentListsOf(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas);
      },
      [&] { return AppointmentsForRescue(w.lstCalendarioOculto.Items, w.partesNoLeidas.citas); });
  return mezclada;
}

void SeleccionarCitaDelDia() {
  TfrmTarvel& w = *frmTarvel;
  const int indice =
      SeleccionarCitaDelDia(w.lstCalendarioOculto.Items, w.calCalendario.CalendarDate());
  // The index was found in the hidden list and is used in the shown one, which holds the same
  // appointments in the same order. With -1 the present selection stays.
  if (indice != -1) w.lstCalendario.SetItemIndex(indice);
}

void RebuildShownAppointments() {
  TfrmTarvel& w = *frmTarvel;
  // Kept by index rather than by text, since a change of date format gives the same line another
  // text.
  const int futura = w.lstCalendario.ItemIndex();
  const int pasada = w.lstCalendarioViejo.ItemIndex();
  RebuildShownLists(AppointmentListsOf(w));
  w.lstCalendario.SetItemIndex(futura);
  w.lstCalendarioViejo.SetItemIndex(pasada);
}

void CargarNotas() {
  TfrmTarvel& w = *frmTarvel;
  // Unset means nothing was read and the pane keeps its content; a set but empty string clears it.
  // Declared before the scope guard, so it still exists when the guard runs.
  std::optional<std::string> texto;
  const AtScopeExit mostrar([&] {
    if (texto) w.mmoNotas.SetText(*texto);
  });
  if (const auto leidas = readAhead ? readAhead->TakeNotes() : nullptr) {
    texto = std::move(leidas->texto);
    w.partesNoLeidas.notas = std::move(leidas->noLeido);
    w.basesDeArchivos.notas = std::move(leidas->base);
    // The guard puts the text in the pane while this error leaves the function.
    if (leidas->error) std::rethrow_exception(leidas->error);
    return;
  }
  CargarNotas(texto, w.partesNoLeidas.notas, w.basesDeArchivos.notas);
}

void GuardarNotas() {
  TfrmTarvel& w = *frmTarvel;
  // Stays unset unless the save fills it, and then the pane is not touched, which leaves the
  // user's text as it is.
  std::optional<std::string> mezclado;
  // The pane shows what was written, also when the write then reports a problem.
  const AtScopeExit mostrar([&] {
    if (mezclado) w.mmoNotas.SetText(*mezclado);
  });
  // Taken once, so the save and the rescue work from the same text.
  const std::string texto = w.mmoNotas.Text();
  SaveOrRescue(
      kNotesFile,
      [&] { GuardarNotas(texto, w.partesNoLeidas.notas, w.basesDeArchivos.notas, mezclado); },
      [&] { return NotesForRescue(texto, w.partesNoLeidas.notas); });
}

void CargarPosicion() {
  TfrmTarvel& w = *frmTarvel;
  WindowPosition posicion;
  const AtScopeExit colocar([&] {
    // Each coordinate stands alone: with top read as 120 and left unset, the window moves to top
    // 120 and keeps the constructor's left of 349.
    if (posicion.top) w.SetTop(*posicion.top);
    if (posicion.left) w.SetLeft(*posicion.left);
  });
  if (const auto leida = readAhead ? readAhead->TakePosition() : nullptr) {
    posicion = leida->posicion;
    if (leida->error) std::rethrow_exception(leida->error);
    return;
  }
  CargarPosicion(posicion);
}

void GuardarPosicion() {
  // Top goes first, then left; swapping two plain numbers would still compile.
  GuardarPosicion(frmTarvel->Top(), frmTarvel->Left());
}
