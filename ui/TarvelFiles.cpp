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
class AlSalir {
 public:
  explicit AlSalir(Action action) : action_(std::move(action)) {}
  ~AlSalir() { action_(); }
  AlSalir(const AlSalir&) = delete;
  AlSalir& operator=(const AlSalir&) = delete;

 private:
  Action action_;
};

LecturaDelDiario* lecturaAnticipada = nullptr;

}  // namespace

void UsarLecturaDelDiario(LecturaDelDiario* lectura) {
  lecturaAnticipada = lectura;
}

ListasDeCitas ListasDe(TfrmTarvel& w) {
  return {w.lstCalendarioOculto.Items, w.LstCalendarioViejoOculto.Items, w.lstCalendario.Items,
          w.lstCalendarioViejo.Items};
}

namespace {

// The lists and the file state that the reading at start-up left, as CargarCitas would leave
// them; its error, if any, ends this load as the load's own would.
bool TomarCitasLeidas(TfrmTarvel& w, CitasLeidas& leidas) {
  w.lstCalendarioOculto.Items.SwapLines(leidas.futuras);
  w.LstCalendarioViejoOculto.Items.SwapLines(leidas.pasadas);
  w.lstCalendario.Items.SwapLines(leidas.futurasVisibles);
  w.lstCalendarioViejo.Items.SwapLines(leidas.pasadasVisibles);
  w.partesNoLeidas.citas = std::move(leidas.noLeido);
  w.basesDeArchivos.citas = std::move(leidas.base);
  if (leidas.error) std::rethrow_exception(leidas.error);
  return leidas.hayPasadas;
}

}  // namespace

void CargarCitas() {
  TfrmTarvel& w = *frmTarvel;
  const std::unique_ptr<CitasLeidas> leidas =
      lecturaAnticipada ? lecturaAnticipada->TomarCitas() : nullptr;
  const bool hayPasadas =
      leidas ? TomarCitasLeidas(w, *leidas)
             : CargarCitas(ListasDe(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas);
  if (hayPasadas) MostrarMensaje(Ansi("Hay citas caducadas"), w.Caption(), 0);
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
  bool mezclada = false;
  GuardarORescatar(
      kArchivoCitas,
      [&] {
        mezclada = GuardarCitas(ListasDe(w), w.partesNoLeidas.citas, w.basesDeArchivos.citas);
      },
      [&] { return CitasParaRescate(w.lstCalendarioOculto.Items, w.partesNoLeidas.citas); });
  return mezclada;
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
  if (const auto leidas = lecturaAnticipada ? lecturaAnticipada->TomarNotas() : nullptr) {
    texto = std::move(leidas->texto);
    w.partesNoLeidas.notas = std::move(leidas->noLeido);
    w.basesDeArchivos.notas = std::move(leidas->base);
    if (leidas->error) std::rethrow_exception(leidas->error);
    return;
  }
  CargarNotas(texto, w.partesNoLeidas.notas, w.basesDeArchivos.notas);
}

void GuardarNotas() {
  TfrmTarvel& w = *frmTarvel;
  std::optional<std::string> mezclado;
  // The pane shows what was written, also when the write then reports a problem.
  const AlSalir mostrar([&] {
    if (mezclado) w.mmoNotas.SetText(*mezclado);
  });
  const std::string texto = w.mmoNotas.Text();
  GuardarORescatar(
      kArchivoNotas,
      [&] { GuardarNotas(texto, w.partesNoLeidas.notas, w.basesDeArchivos.notas, mezclado); },
      [&] { return NotasParaRescate(texto, w.partesNoLeidas.notas); });
}

void CargarPosicion() {
  TfrmTarvel& w = *frmTarvel;
  Posicion posicion;
  const AlSalir colocar([&] {
    if (posicion.top) w.SetTop(*posicion.top);
    if (posicion.left) w.SetLeft(*posicion.left);
  });
  if (const auto leida = lecturaAnticipada ? lecturaAnticipada->TomarPosicion() : nullptr) {
    posicion = leida->posicion;
    if (leida->error) std::rethrow_exception(leida->error);
    return;
  }
  CargarPosicion(posicion);
}

void GuardarPosicion() {
  GuardarPosicion(frmTarvel->Top(), frmTarvel->Left());
}
