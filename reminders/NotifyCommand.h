// SPDX-License-Identifier: MIT
#pragma once
// mi-tarvel --notify: today's and tomorrow's appointments of a diary as one desktop notification,
// without a window, without holding the diary's folder and without writing anything.
#include <string>
#include <vector>

// folder: the diary's folder ("" for the home folder, as the desktop's menu opens it).
// windowArguments: what the window gets if the user opens it from the notification (the
// toolkit's own arguments, the program's name first). Returns the process's exit code: 0 also
// when there was nothing to tell or no one to tell it to, 1 when the diary could not be read.
int RunNotify(const std::string& folder, const std::vector<std::string>& windowArguments);
