#pragma once
// The position file "Tarvel.ini": the main window's Top and Left, one per line.
inline constexpr const char* kArchivoPosicion = "Tarvel.ini";

void CargarPosicion();
void GuardarPosicion();
