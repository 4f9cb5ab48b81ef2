// SPDX-License-Identifier: MIT
#pragma once
// The program's own folders under the XDG base folders (the rescue files, the copies of files
// written in place) and their missing parents, made as the XDG rules ask: readable by the user
// alone.
#include <string>

// Makes folder and whatever parents of it are missing, mode 0700; one already there is left as
// it is. Throws the file error of the first mkdir that fails otherwise; a file where one of the
// folders should be is named ("«/ruta» no es una carpeta").
void MakePrivateFolders(const std::string& folder);
