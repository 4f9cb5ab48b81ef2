// SPDX-License-Identifier: MIT
#include "ui/TarvelKeys.h"

#include "ui/Tarvel.h"

// A key presses its button, so it runs the same handler as a click, with the same rules, boxes
// and errors. Delete belongs to the upcoming list alone: in the notes pane it deletes a character;
// there Ctrl+H and Ctrl+M edit too (the notes pane keeps them), and elsewhere they press their
// buttons. Tab passes over the past list while it is out of view.
void AssignKeys(TfrmTarvel& w) {
  w.spdNuevo.SetShortCut("Ctrl+N");
  w.spdEliminar.SetShortCut("Del", &w.lstCalendario);
  w.spdAntes.SetShortCut("Ctrl+PgUp");
  w.spdDespues.SetShortCut("Ctrl+PgDown");
  w.spdHoy.SetShortCut("Ctrl+T");
  w.spdVerViejo.SetShortCut("Ctrl+H");
  w.spdModificarFecha.SetShortCut("Ctrl+M");
  w.spdAcerca.SetShortCut("F1");
}
