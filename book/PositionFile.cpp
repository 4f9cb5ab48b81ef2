#include "book/PositionFile.h"

#include <string>

#include "platform/DateTexts.h"
#include "platform/TextFile.h"
#include "ui/Tarvel.h"

void CargarPosicion() {
  TfrmTarvel& w = *frmTarvel;
  if (FileExists(kArchivoPosicion)) {
    TextFile archivo(kArchivoPosicion);
    archivo.Reset();
    w.SetTop(StrToInt(archivo.ReadLn()));
    w.SetLeft(StrToInt(archivo.ReadLn()));
    archivo.Close();
  } else {
    // A first start: the window keeps its design position in this run.
    TextFile archivo(kArchivoPosicion);
    archivo.Rewrite();
    archivo.WriteLn("100");
    archivo.WriteLn("100");
    archivo.Close();
  }
}

void GuardarPosicion() {
  TfrmTarvel& w = *frmTarvel;
  TextFile archivo(kArchivoPosicion);
  archivo.Rewrite();
  archivo.WriteLn(std::to_string(w.Top()));
  archivo.WriteLn(std::to_string(w.Left()));
  archivo.Close();
}
