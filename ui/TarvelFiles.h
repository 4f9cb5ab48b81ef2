// SPDX-License-Identifier: MIT
#pragma once
// The main window's side of its three files: each routine hands the window's lists, notes text,
// position and kept unread parts to the appointment book, and shows what the book has to tell.
#include "book/AppointmentStore.h"
#include "book/NotesFile.h"
#include "book/PositionFile.h"

class TfrmTarvel;
class DiaryReadAhead;

// The reading that start-up began before the window: the window's first loads take its results
// (the same lists, texts, kept parts and records of the files) instead of reading, and show what
// they have to tell at the same steps. nullptr: the loads read the files.
void UseDiaryReadAhead(DiaryReadAhead* lectura);

// The window's four appointment lists.
AppointmentLists AppointmentListsOf(TfrmTarvel& w);

void CargarCitas();
// Returns whether it merged a change another program made to the file.
bool GuardarCitas();
// CargarCitas right after an addition's GuardarCitas that did not merge, the new line at
// indiceNuevo of the hidden list: the same lists, made without reading the file back when it
// holds just the list.
void ReloadAfterAddition(int indiceNuevo);
void SeleccionarCitaDelDia();
// Builds both shown lists again from the hidden ones, keeping the selected lines.
void RebuildShownAppointments();
void CargarNotas();
void GuardarNotas();
void CargarPosicion();
void GuardarPosicion();
