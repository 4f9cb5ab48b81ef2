// The main window's commands.
#include "ui/Tarvel.h"

void TfrmTarvel::spdDespuesClick(void*) {}
void TfrmTarvel::spdAntesClick(void*) {}
void TfrmTarvel::spdHoyClick(void*) {}
void TfrmTarvel::spdNuevoClick(void*) {}
void TfrmTarvel::spdEliminarClick(void*) {}
void TfrmTarvel::calCalendarioChange(void*) {}
void TfrmTarvel::lstCalendarioClick(void*) {}
void TfrmTarvel::spdModificarFechaClick(void*) {}
void TfrmTarvel::spdVerViejoClick(void*) {}
void TfrmTarvel::spdAcercaClick(void*) {}
