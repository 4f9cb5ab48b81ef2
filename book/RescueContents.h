// SPDX-License-Identifier: MIT
#pragma once
// What a write of each data file would have put in it, for the rescue copy made when that write
// fails: the window's text or upcoming lines, then the part a load never read when its bytes are
// at hand (when they could not be read, the file still holds them).
#include <string>

#include "book/KeptPart.h"
#include "platform/runtime/TStrings.h"

// "Tarvel.ddt": the notes text as it is; a kept part starts on a line of its own.
std::string NotesForRescue(const std::string& texto, const KeptPart& noLeido);
// "Calendario.ddt": each upcoming line followed by CR LF, then the kept part.
std::string AppointmentsForRescue(const TStrings& futuras, const KeptPart& noLeido);
