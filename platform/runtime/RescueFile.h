// SPDX-License-Identifier: MIT
#pragma once
// Where what the window held goes when a data file cannot be written: a rescue file of its own
// under $XDG_STATE_HOME/mi-tarvel/rescue/ (~/.local/state/mi-tarvel/rescue/ by default), readable
// by the user alone, which the program never reads or removes: it is the user's to take back.
#include <ctime>
#include <string>
#include <string_view>

// The folder of the rescue files; "" when neither XDG_STATE_HOME nor a home folder is known.
std::string RescueFolder();

// The name of the rescue file of the data file dataFile (a bare name, in the current folder) at
// the local time when: the folder's path (its slashes as "-"), the time and the file's name,
// e.g. "home-ana-diario_2027-01-03_00-05-37_Calendario.ddt"; with "-2", "-3"... after the time for
// further ones of the same second.
std::string RescueFileName(const std::string& folder, const std::string& dataFile, std::time_t when,
                           int copy = 1);

// Writes bytes to a new rescue file of dataFile, made in the rescue folder (0700, made when
// missing) with mode 0600, complete or not at all: the bytes go to a temporary file there, are
// synced, and only then get the file's name. Returns the file's path. Throws EInOutError.
std::string WriteRescueFile(const std::string& dataFile, std::string_view bytes);
