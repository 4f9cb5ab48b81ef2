// SPDX-License-Identifier: MIT
#pragma once
// When the connection to the X display breaks (the server died, a remote display dropped), Qt
// ends the process at once through exit(), with the windows and what they hold still in memory.
// What the windows hold needs no display to be written: such an end first runs the windows'
// exit sequences (the saves, their boxes going to standard error), then ends the process with
// code 0, as any exit does, without tearing down windows whose display is gone.

// Call once, before the windows are created. An exit() while windows exist, which only the
// display's loss makes (the program's own end destroys the windows first), runs their exit
// sequences.
void SaveWhenTheDisplayIsLost();
