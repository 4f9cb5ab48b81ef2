// SPDX-License-Identifier: MIT
#include "ui/Tarvel.h"

#include <QWidget>
#include <functional>

#include "book/DateTexts.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlFont.h"
#include "platform/controls/Look.h"
#include "platform/controls/PlatformSession.h"
#include "platform/controls/TabOrder.h"
#include "platform/runtime/CodePage1252.h"
#include "reminders/DayChangeReminder.h"
#include "ui/TarvelAccessibility.h"
#include "ui/TarvelFiles.h"
#include "ui/TarvelKeys.h"
#include "ui/TarvelRescue.h"
#include "ui/WindowSync.h"
#include "util/Utilidades.h"

// Builds the main window and ties its life to the files behind it. The constructor places the
// controls and then connects the events; the create and destroy events run the load and save
// sequences, each step under its own guard. The free functions at the end reach the window through
// this global, which the constructor does not set, so it must point to the window before the
// create event or a calendar event runs.
TfrmTarvel* frmTarvel = nullptr;

namespace {

constexpr unsigned kColorTitleBlue = 0x215DC6;  // RGB (33, 93, 198)
constexpr unsigned kColorWhite = 0xFFFFFF;

TFont TahomaBold(unsigned color) {
  return TFont{.name = "Tahoma", .pixelSize = 11, .bold = true, .color = color};
}

void PlaceButton(TSpeedButton& boton, int left, int top, int width, const char* glyph,
                 const char* hint) {
  boton.SetBounds(left, top, width, 25);
  if (glyph) boton.SetGlyph(glyph);
  if (hint) boton.SetHint(Ansi(hint));
}

// A panel's title at the size the design measured its text in its own bold Tahoma, where
// fonts-wine's measures each of these titles a pixel wider. Sized to its text, a title that
// changed would be measured anew.
void PlaceTitle(TLabel& label, int left, int top, int width, const char* text) {
  label.SetFont(TahomaBold(kColorTitleBlue));
  label.SetColor(kColorWhite);
  label.SetCaption(Ansi(text));
  label.SetBounds(left, top, width, 13);
}

}  // namespace

TfrmTarvel::TfrmTarvel() {
  SetCaption("Tarvel");
  SetBorderStyle(TBorderStyle::Single);
  SetClientSize(504, 376);
  SetLeft(349);
  SetTop(261);
  // The design's 32 x 32 picture, and the same sheet at the desktop's other sizes.
  SetIconResources(
      {":/icon.png", ":/icon-16.png", ":/icon-24.png", ":/icon-48.png", ":/icon-64.png"});
  PlaceControls();
  NameControls(*this);
  AssignKeys(*this);

  OnCreate = [this] { FormCreate(this); };
  OnDestroy = [this] { FormDestroy(this); };
  OnCloseQuery = [this] { return FormCloseQuery(this); };
  spdNuevo.OnClick = [this] { spdNuevoClick(this); };
  spdEliminar.OnClick = [this] { spdEliminarClick(this); };
  spdAntes.OnClick = [this] { spdAntesClick(this); };
  spdHoy.OnClick = [this] { spdHoyClick(this); };
  spdDespues.OnClick = [this] { spdDespuesClick(this); };
  spdModificarFecha.OnClick = [this] { spdModificarFechaClick(this); };
  spdVerViejo.OnClick = [this] { spdVerViejoClick(this); };
  spdAcerca.OnClick = [this] { spdAcercaClick(this); };
  calCalendario.OnChange = [this] { calCalendarioChange(this); };
  lstCalendario.OnClick = [this] { lstCalendarioClick(this); };
  SetLocaleChangeHandler([this] {
    if (frmTarvel == this) ApplyLocaleSettings();
  });
}

TfrmTarvel::~TfrmTarvel() {
  // The handler captured this and must not outlive the window.
  SetLocaleChangeHandler({});
  if (frmTarvel == this) frmTarvel = nullptr;
}

void TfrmTarvel::PlaceControls() {
  imgFondo.SetBounds(0, 0, 513, 525);
  imgFondo.LoadPicture(":/background.jpg");

  PlaceButton(spdNuevo, 27, 168, 25, ":/glyphs/nuevo.png", "Añadir cita");
  PlaceButton(spdEliminar, 59, 168, 25, ":/glyphs/eliminar.png", "Eliminar cita");
  PlaceButton(spdAntes, 96, 168, 25, ":/glyphs/antes.png", "Retroceder un mes");
  PlaceButton(spdHoy, 126, 168, 29, nullptr, nullptr);
  spdHoy.SetFont(TahomaBold(0x000000));
  spdHoy.SetCaption("Hoy");
  PlaceButton(spdDespues, 160, 168, 25, ":/glyphs/despues.png", "Avanzar un mes");
  spdModificarFecha.SetBounds(27, 481, 94, 18);
  spdModificarFecha.SetFont(TahomaBold(0x000000));
  spdModificarFecha.SetCaption("Modificar fecha");
  PlaceButton(spdVerViejo, 197, 168, 25, ":/glyphs/verviejo.png", "Citas pasadas");

  PlaceTitle(Label1, 276, 14, 32, "Notas");
  PlaceTitle(Label2, 44, 211, 28, "Citas");
  PlaceTitle(Label3, 44, 390, 78, "Citas pasadas");
  Label4.SetAutoSize(false);
  Label4.SetColor(kColorPanel);
  Label4.SetBounds(264, 33, 113, 158);
  Label5.SetAutoSize(false);
  Label5.SetFont(TahomaBold(kColorTitleBlue));
  Label5.SetColor(kColorPanel);
  Label5.SetCaption(Ansi(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "));
  Label5.SetBounds(128, 482, 366, 16);

  PlaceButton(spdAcerca, 233, 168, 25, ":/glyphs/acerca.png", "Acerca de...");

  lstCalendario.SetBounds(27, 230, 466, 132);
  calCalendario.SetBounds(26, 12, 231, 153);
  calCalendario.SetStartOfWeek(1);
  mmoNotas.SetBounds(268, 33, 227, 159);
  SetControlFont(mmoNotas, TFont{.name = "Tahoma", .pixelSize = 11});
  lstCalendarioOculto.SetBounds(158, 279, 321, 31);
  lstCalendarioOculto.SetVisible(false);
  lstCalendarioViejo.SetBounds(27, 410, 467, 60);
  LstCalendarioViejoOculto.SetBounds(158, 428, 321, 34);
  LstCalendarioViejoOculto.SetVisible(false);

  // Creation order is painting order: a later control paints over an earlier one, and the six
  // windowed controls lie above all the others.
  for (TControl* c : std::initializer_list<TControl*>{&imgFondo,
                                                      &spdNuevo,
                                                      &spdEliminar,
                                                      &spdAntes,
                                                      &spdHoy,
                                                      &spdDespues,
                                                      &spdModificarFecha,
                                                      &spdVerViejo,
                                                      &Label1,
                                                      &Label2,
                                                      &Label3,
                                                      &Label4,
                                                      &Label5,
                                                      &spdAcerca,
                                                      &lstCalendario,
                                                      &calCalendario,
                                                      &mmoNotas,
                                                      &lstCalendarioOculto,
                                                      &lstCalendarioViejo,
                                                      &LstCalendarioViejoOculto})
    c->BringToFront();
  SetTabOrder({&mmoNotas, &calCalendario, &lstCalendario, &lstCalendarioOculto, &lstCalendarioViejo,
               &LstCalendarioViejoOculto});
}

// Every step runs even when an earlier one failed, and each failure is reported in its turn:
// a bad position file must not cost the user the notes and the appointments.
void TfrmTarvel::FormCreate(TForm*) {
  Application.Guard([] { CargarPosicion(); });
  CargarDatos();
  // A change of day shows the new day's appointments as a notification; the window stays as is.
  new DayChangeReminder(
      lstCalendarioOculto.Items, SessionBus, [] { Application.BringToFront(); }, Widget());
  StartWindowSync();
}

void TfrmTarvel::FormDestroy(TForm*) {
  StopWindowSync();
  if (guardadoAlCerrar_) return;
  Application.Guard([] { GuardarPosicion(); });
  GuardarDatos();
}

// A close the user asked for saves while the window is still there: when a file can be neither
// saved nor rescued, the window stays open with what it holds, and the user decides. A session
// end, a signal or a lost display close anyway; their exit sequence saves as always.
bool TfrmTarvel::FormCloseQuery(TForm*) {
  if (Application.Ending()) return true;
  bool perdido = false;
  const auto guardar = [&perdido](const std::function<void()>& paso) {
    Application.Guard([&] {
      try {
        paso();
      } catch (const ENothingSaved&) {
        perdido = true;
        throw;
      }
    });
  };
  Application.Guard([] { GuardarPosicion(); });
  guardar([] { GuardarNotas(); });
  guardar([] { GuardarCitas(); });
  if (!perdido) {
    guardadoAlCerrar_ = true;
    return true;
  }
  Application.Guard([] {
    MostrarMensaje(Ansi("La ventana sigue abierta con todo lo que tenía, porque no se ha podido "
                        "guardar. Cópielo a otro sitio o libere el disco, y vuelva a cerrarla."),
                   Application.Title, 0);
  });
  return false;
}

// ActualizarFecha comes last because it selects a line in the list that CargarCitas fills.
void CargarDatos() {
  Application.Guard([] { CargarNotas(); });
  Application.Guard([] { CargarCitas(); });
  Application.Guard(ActualizarFecha);
}

// Deleting an appointment changes just the lists, so the file learns of it at the next
// GuardarCitas, which may be this one. Its result, whether lines were merged, matters to
// AnadirYGuardar but is dropped here.
void GuardarDatos() {
  Application.Guard([] { GuardarNotas(); });
  Application.Guard([] { GuardarCitas(); });
}

void ApplyLocaleSettings() {
  TfrmTarvel& w = *frmTarvel;
  RebuildShownAppointments();
  w.SetCaption(TitleDate(w.calCalendario.CalendarDate()));
  w.calCalendario.Invalidate();
}

void ActualizarFecha() {
  TfrmTarvel& w = *frmTarvel;
  const TDateTime fecha = w.calCalendario.CalendarDate();
  w.SetCaption(TitleDate(fecha));
  SeleccionarCitaDelDia();
}
