// SPDX-License-Identifier: MIT
// The main window's commands: adding, deleting and re-dating appointments, moving the calendar,
// and showing the past appointments.
#include <string>

#include "book/DateTexts.h"
#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"
#include "ui/frmAcercaDe.h"

namespace {

constexpr std::size_t kDateLength = 10;
constexpr int kFoldedHeight = 410;
constexpr int kUnfoldedHeight = 540;

// Adds a stored line and rewrites the file. When the write fails the line goes out again: the
// command failed as a whole, and what the window shows is what is saved.
void AddAndSave(TfrmTarvel& w, const std::string& linea) {
  const int indice = w.lstCalendarioOculto.Items.Add(linea);
  bool mezclada = false;
  try {
    mezclada = GuardarCitas();
  } catch (...) {
    w.lstCalendarioOculto.Items.Delete(indice);
    throw;
  }
  // After a merge the lists hold the merged lines and the new one is no longer where it was put.
  if (mezclada)
    CargarCitas();
  else
    ReloadAfterAddition(indice);
}

}  // namespace

void TfrmTarvel::spdNuevoClick(void*) {
  const std::string clave = KeyOfDate(calCalendario.CalendarDate());
  const std::string descripcion = InputBox(Caption(), Ansi("Introduzca la descripción"), "");
  if (descripcion.empty()) return;
  AddAndSave(*this, StoredLine(clave, descripcion));
}

void TfrmTarvel::spdEliminarClick(void*) {
  const int indice = lstCalendario.ItemIndex();
  if (indice == -1) return;
  lstCalendario.Items.Delete(indice);
  lstCalendarioOculto.Items.Delete(indice);
  // No line stays selected, so a second "Eliminar cita" deletes nothing.
  lstCalendario.SetItemIndex(-1);
}

void TfrmTarvel::spdAntesClick(void*) {
  calCalendario.PrevMonth();
  ActualizarFecha();
}

void TfrmTarvel::spdDespuesClick(void*) {
  calCalendario.NextMonth();
  ActualizarFecha();
}

void TfrmTarvel::spdHoyClick(void*) {
  calCalendario.SetCalendarDate(Now());
  ActualizarFecha();
}

void TfrmTarvel::calCalendarioChange(void*) {
  ActualizarFecha();
  SeleccionarCitaDelDia();
}

void TfrmTarvel::lstCalendarioClick(void*) {
  const int indice = lstCalendario.ItemIndex();
  if (indice == -1) return;
  const std::string linea = lstCalendario.Items[lstCalendario.ItemIndex()];
  calCalendario.SetCalendarDate(ReadDate(linea.substr(0, kDateLength)));
  ActualizarFecha();
  // The line the user picked stays picked, also when another of the same day comes first.
  lstCalendario.SetItemIndex(indice);
}

void TfrmTarvel::spdModificarFechaClick(void*) {
  if (lstCalendarioViejo.Items.Count() == 0 || lstCalendarioViejo.ItemIndex() == -1) return;
  const int i = lstCalendarioViejo.ItemIndex();
  const std::string fechaVieja = lstCalendarioViejo.Items[i].substr(0, kDateLength);
  const std::string descripcion(DescriptionOfLine(LstCalendarioViejoOculto.Items.Get(i)));
  const std::string porDefecto = DisplayDate(ReadDate(fechaVieja));
  const std::string respuesta = InputBox(Caption(), Ansi("Introduzca la nueva fecha"), porDefecto);
  if (respuesta.empty()) return;
  const TDateTime nueva = ReadDate(respuesta);
  if (IsPast(nueva)) return;
  AddAndSave(*this, StoredLine(KeyOfDate(nueva), descripcion));
}

void TfrmTarvel::spdVerViejoClick(void*) {
  SetHeight(Height() <= kFoldedHeight ? kUnfoldedHeight : kFoldedHeight);
  // The keyboard focus does not stay on the past list once it is out of view.
  if (Height() <= kFoldedHeight && lstCalendarioViejo.Focused()) lstCalendario.SetFocus();
}

void TfrmTarvel::spdAcercaClick(void*) {
  frmAcerca->ShowModal();
}
