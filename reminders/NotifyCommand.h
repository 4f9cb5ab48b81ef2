// SPDX-License-Identifier: MIT
#pragma once
// mi-tarvel --notify: today's and tomorrow's appointments of a diary as one desktop notification,
// without a window, without holding the diary's folder and without writing anything.
#include <functional>
#include <string>
#include <vector>

// folder: the diary's folder ("" for the home folder, as the desktop's menu opens it).
// windowArguments: what the window gets if the user opens it from the notification (the
// toolkit's own arguments, the program's name first). Returns the process's exit code: 0 also
// when there was nothing to tell or no one to tell it to, 1 when the diary could not be read.
// raiseWindow: asks a window open on the diary of the folder it is given to come to the front;
// true when one did, and no other window is opened.
int RunNotify(const std::string& folder, const std::vector<std::string>& windowArguments,
              const std::function<bool(const std::string& folder)>& raiseWindow);
