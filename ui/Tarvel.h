// SPDX-License-Identifier: MIT
#pragma once
// The main window: month calendar, notes pane, upcoming and past appointments.
#include "book/AppointmentOrder.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/controls/TCalendar.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TListBox.h"
#include "platform/controls/TMemo.h"
#include "platform/controls/TSpeedButton.h"

class TfrmTarvel : public TForm {
 public:
  TfrmTarvel();
  ~TfrmTarvel() override;

  TCalendar calCalendario{*this};
  TListBox lstCalendario{*this};
  TMemo mmoNotas{*this};
  TListBox lstCalendarioOculto{*this, kAppointmentOrder};
  TSpeedButton spdNuevo{*this};
  TSpeedButton spdEliminar{*this};
  TSpeedButton spdAntes{*this};
  TSpeedButton spdHoy{*this};
  TSpeedButton spdDespues{*this};
  TListBox lstCalendarioViejo{*this};
  TListBox LstCalendarioViejoOculto{*this, kAppointmentOrder};
  TSpeedButton spdModificarFecha{*this};
  TSpeedButton spdVerViejo{*this};
  TImage imgFondo{*this};
  TLabel Label1{*this};
  TLabel Label2{*this};
  TLabel Label3{*this};
  TLabel Label4{*this};
  TLabel Label5{*this};
  TSpeedButton spdAcerca{*this};

  void FormCreate(TForm* Sender);
  void FormDestroy(TForm* Sender);
  bool FormCloseQuery(TForm* Sender);
  void spdDespuesClick(void* Sender);
  void spdAntesClick(void* Sender);
  void spdHoyClick(void* Sender);
  void spdNuevoClick(void* Sender);
  void spdEliminarClick(void* Sender);
  void calCalendarioChange(void* Sender);
  void lstCalendarioClick(void* Sender);
  void spdModificarFechaClick(void* Sender);
  void spdVerViejoClick(void* Sender);
  void spdAcercaClick(void* Sender);

  // What the loads never read of the notes and appointments files (kept, not shown).
  KeptParts partesNoLeidas;
  // What was last read or written of those two files, so a write merges what another program
  // changed in them meanwhile instead of overwriting it.
  FileBases basesDeArchivos;

 private:
  void PlaceControls();
  // The user's close saved everything (or rescued it): the exit sequence has nothing to write.
  bool guardadoAlCerrar_ = false;
};

extern TfrmTarvel* frmTarvel;

// Puts the calendar's date into the caption and selects that day's first appointment.
void ActualizarFecha();
// After a change of the locale settings: the display dates, the caption and the weekday names
// follow them, so every date shown still reads back as itself.
void ApplyLocaleSettings();
// The load and save sequences of the window's creation and destruction.
void CargarDatos();
void GuardarDatos();
