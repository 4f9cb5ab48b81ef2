// SPDX-License-Identifier: MIT
#include "book/PositionFile.h"

#include <string>

#include "platform/runtime/Conversions.h"
#include "platform/runtime/TextFile.h"

// Loads and saves the window position as text; a missing file is created with 100 twice while
// posicion stays untouched, so those values first count at the next load.
void CargarPosicion(WindowPosition& posicion) {
  if (FileExists(kPositionFile)) {
    TextFile archivo(kPositionFile);
    archivo.Reset();
    posicion.top = StrToInt(archivo.ReadLn());
    posicion.left = StrToInt(archivo.ReadLn());
    archivo.Close();
  } else {
    // A first start: the window keeps its design position in this run.
    TextFile archivo(kPositionFile);
    archivo.Rewrite();
    archivo.WriteLn("100");
    archivo.WriteLn("100");
    archivo.Close();
  }
}

void GuardarPosicion(int top, int left) {
  TextFile archivo(kPositionFile);
  archivo.Rewrite();
  // The lines carry no labels: CargarPosicion takes the first as top, so this order must match its
  // reads.
  archivo.WriteLn(std::to_string(top));
  archivo.WriteLn(std::to_string(left));
  archivo.Close();
}
