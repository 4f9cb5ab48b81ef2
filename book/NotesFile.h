// SPDX-License-Identifier: MIT
#pragma once
// The notes file "Tarvel.ddt": the notes pane's whole text.
#include <optional>
#include <string>

#include "book/FileBase.h"
#include "book/KeptPart.h"

inline constexpr const char* kNotesFile = "Tarvel.ddt";

// Reads the file's text: each line followed by CR LF. Sets texto to what was read, also when a
// read stops it with an error (the lines before it); leaves it unset when the file is missing
// or cannot be opened. Remembers what it read in base.
void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido, NotesBase& base);
// Writes the text as it is (and any part of the file that a load never read). When another
// program changed the file since base, writes the three-way merge of base, the text and the file
// instead (book/NotesMerge.h) and sets mezclado to it, for the pane to show. Remembers what it
// wrote in base.
void GuardarNotas(const std::string& texto, KeptPart& noLeido, NotesBase& base,
                  std::optional<std::string>& mezclado);

// The same for a caller that owns the file alone and keeps no base: no check, no merge.
void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido);
void GuardarNotas(const std::string& texto, KeptPart& noLeido);
