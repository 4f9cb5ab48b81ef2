#pragma once
// The notes file "Tarvel.ddt": the notes pane's whole text.
#include <optional>
#include <string>

#include "book/KeptPart.h"

inline constexpr const char* kArchivoNotas = "Tarvel.ddt";

// Reads the file's text: each line followed by CR LF. Sets texto to what was read, also when a
// read stops it with an error (the lines before it); leaves it unset when the file is missing
// or cannot be opened.
void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido);
// Writes the text as it is (and any part of the file that a load never read).
void GuardarNotas(const std::string& texto, KeptPart& noLeido);
