// SPDX-License-Identifier: MIT
#include "ui/TarvelKeys.h"

#include "ui/Tarvel.h"

// A key presses its button, so it runs the same handler as a click, with the same rules, boxes
// and errors. Delete belongs to the upcoming list alone: in the notes pane it deletes a character.
void AsignarTeclas(TfrmTarvel& w) {
  w.spdNuevo.SetShortCut("Ctrl+N");
  w.spdEliminar.SetShortCut("Del", &w.lstCalendario);
  w.spdAntes.SetShortCut("Ctrl+PgUp");
  w.spdDespues.SetShortCut("Ctrl+PgDown");
  w.spdHoy.SetShortCut("Ctrl+T");
  w.spdVerViejo.SetShortCut("Ctrl+H");
  w.spdModificarFecha.SetShortCut("Ctrl+M");
  w.spdAcerca.SetShortCut("F1");

  // Tab reaches the past list also in the collapsed window; the window then opens, as "Citas
  // pasadas" opens it, so the focus is never on a list the user cannot see.
  w.lstCalendarioViejo.OnEnter = [&w] {
    const TListBox& viejo = w.lstCalendarioViejo;
    if (viejo.Top() + viejo.Height() > w.ClientHeight()) w.spdVerViejoClick(&w);
  };
}
