#pragma once
// The notes file "Tarvel.ddt": the notes pane's whole text.
inline constexpr const char* kArchivoNotas = "Tarvel.ddt";

void CargarNotas();
void GuardarNotas();
