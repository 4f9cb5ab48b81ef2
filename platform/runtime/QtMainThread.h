// SPDX-License-Identifier: MIT
#pragma once
// Qt takes the first thread that uses it (a Qt object, a thread's storage) for the program's main
// thread, where the application must be made and the windows live. A program that starts threads
// of its own before the application claims its own thread for Qt first.
void ClaimQtMainThread();
