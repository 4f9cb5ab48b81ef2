// SPDX-License-Identifier: MIT
#include "ui/frmAcercaDe.h"

#include <string>

#include "platform/controls/Look.h"
#include "platform/runtime/CodePage1252.h"
#include "util/Utilidades.h"

TfrmAcerca* frmAcerca = nullptr;

namespace {

constexpr unsigned kColorBlack = 0x000000;
constexpr unsigned kColorLink = 0x0000FF;

// The desktop's own program for opening a web address.
#if defined(_WIN32)
constexpr const char* kOpener = "explorer.exe";
#elif defined(__APPLE__)
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

TFont Tahoma(int pixelSize, bool bold, unsigned color, bool underline = false) {
  return TFont{.name = "Tahoma",
               .pixelSize = pixelSize,
               .bold = bold,
               .underline = underline,
               .color = color};
}

// A label sized to its text at the given place, on the window's colour.
void Colocar(TLabel& label, int left, int top, const std::string& text) {
  label.SetColor(kColorPanel);
  label.SetCaption(text);
  label.SetBounds(left, top, label.Width(), label.Height());
}

// A label of the design's own text at the size the design measured it in its own faces, where
// the free faces measure it otherwise: fonts-wine has no bold Tahoma of 13 pixels, and its
// regular one made bold measures the title 61 pixels wide where the design has 68.
void Colocar(TLabel& label, int left, int top, int width, int height, const std::string& text) {
  label.SetColor(kColorPanel);
  label.SetCaption(text);
  label.SetBounds(left, top, width, height);
}

}  // namespace

TfrmAcerca::TfrmAcerca() {
  SetCaption("Acerca de...");
  SetBorderStyle(TBorderStyle::Dialog);
  SetClientSize(264, 106);
  SetColor(kColorPanel);
  SetCenteredAtFirstShow();

  lblVersion.SetFont(Tahoma(13, true, kColorBlack));
  Colocar(lblVersion, 64, 24, 68, 16, "Mi Tarvel");
  Label1.SetFont(Tahoma(11, false, kColorBlack));
  Colocar(Label1, 14, 56, Ansi(TARVEL_NOTICE));
  Image1.SetBounds(16, 16, 32, 32);
  Image1.SetAutoSize(true);
  Image1.LoadPicture(":/portrait.png");
  Image1.SetAccessibleName("Retrato");
  Label2.SetFont(Tahoma(11, true, kColorLink, true));
  Label2.SetPointingHandCursor();
  Colocar(Label2, 16, 80, Ansi(TARVEL_WEB_ADDRESS));
  Label3.SetFont(Tahoma(11, true, kColorBlack));
  Label3.SetPointingHandCursor();
  Colocar(Label3, 216, 80, "cerrar");
  // Label4 keeps the window's font.
  Colocar(Label4, 136, 26, "v 2.0");

  Label2.OnClick = [this] { Label2Click(this); };
  Label3.OnClick = [this] { Label3Click(this); };
}

TfrmAcerca::~TfrmAcerca() {
  if (frmAcerca == this) frmAcerca = nullptr;
}

// Closing the window ends its modal showing with the cancel result, as its close button does.
void TfrmAcerca::Label3Click(void*) {
  Close();
}

// The address as the link shows it, with "/" after it, for the desktop's opener. Nothing is
// reported when it cannot be started.
void TfrmAcerca::Label2Click(void*) {
  EjecutarPrograma(std::string(kOpener) + " \"" + Label2.Caption() + "/\"");
}
