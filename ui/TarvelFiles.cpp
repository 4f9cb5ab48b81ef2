// SPDX-License-Identifier: MIT
#include "ui/TarvelFiles.h"

#include <optional>
#include <string>

#include "platform/runtime/CodePage1252.h"
#include "ui/Tarvel.h"
#include "util/Utilidades.h"

namespace {

// Runs the action when the scope ends, also by an error: what a load read before it failed
// reaches the window all the same.
template <class Action>
class AlSalir {
 public:
  explicit AlSalir(Action action) : action_(std::move(action)) {}
  ~AlSalir() { action_(); }
  AlSalir(const AlSalir&) = delete;
  AlSalir& operator=(const AlSalir&) = delete;

 private:
  Action action_;
};

}  // namespace

ListasDeCitas ListasDe(TfrmTarvel& w) {
  return {w.lstCalendarioOculto.Items, w.LstCalendarioViejoOculto.Items, w.lstCalendario.Items,
          w.lstCalendarioViejo.Items};
}

void CargarCitas() {
  TfrmTarvel& w = *frmTarvel;
  if (CargarCitas(ListasDe(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas))
    MostrarMensaje(Ansi("Hay citas caducadas"), w.Caption(), 0);
}

void CargarCitasTrasAnadir(int indiceNuevo) {
  TfrmTarvel& w = *frmTarvel;
  const bool hayPasadas = CargarCitasTrasAnadir(ListasDe(w), w.partesNoLeidas.citas,
                                                w.basesDeArchivos.citas, indiceNuevo);
  // After a load no line is selected.
  w.lstCalendario.SetItemIndex(-1);
  w.lstCalendarioViejo.SetItemIndex(-1);
  if (hayPasadas) MostrarMensaje(Ansi("Hay citas caducadas"), w.Caption(), 0);
}

bool GuardarCitas() {
  TfrmTarvel& w = *frmTarvel;
  return GuardarCitas(ListasDe(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas);
}

void SeleccionarCitaDelDia() {
  TfrmTarvel& w = *frmTarvel;
  const int indice =
      SeleccionarCitaDelDia(w.lstCalendarioOculto.Items, w.calCalendario.CalendarDate());
  if (indice != -1) w.lstCalendario.SetItemIndex(indice);
}

void ReconstruirCitasVisibles() {
  TfrmTarvel& w = *frmTarvel;
  const int futura = w.lstCalendario.ItemIndex();
  const int pasada = w.lstCalendarioViejo.ItemIndex();
  ReconstruirListasVisibles(ListasDe(w));
  w.lstCalendario.SetItemIndex(futura);
  w.lstCalendarioViejo.SetItemIndex(pasada);
}

void CargarNotas() {
  TfrmTarvel& w = *frmTarvel;
  std::optional<std::string> texto;
  const AlSalir mostrar([&] {
    if (texto) w.mmoNotas.SetText(*texto);
  });
  CargarNotas(texto, w.partesNoLeidas.notas, w.basesDeArchivos.notas);
}

void GuardarNotas() {
  TfrmTarvel& w = *frmTarvel;
  std::optional<std::string> mezclado;
  // The pane shows what was written, also when the write then reports a problem.
  const AlSalir mostrar([&] {
    if (mezclado) w.mmoNotas.SetText(*mezclado);
  });
  GuardarNotas(w.mmoNotas.Text(), w.partesNoLeidas.notas, w.basesDeArchivos.notas, mezclado);
}

void CargarPosicion() {
  TfrmTarvel& w = *frmTarvel;
  Posicion posicion;
  const AlSalir colocar([&] {
    if (posicion.top) w.SetTop(*posicion.top);
    if (posicion.left) w.SetLeft(*posicion.left);
  });
  CargarPosicion(posicion);
}

void GuardarPosicion() {
  GuardarPosicion(frmTarvel->Top(), frmTarvel->Left());
}
