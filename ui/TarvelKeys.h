// SPDX-License-Identifier: MIT
#pragma once
// The main window's keys: every command from the keyboard.
class TfrmTarvel;

// Binds each key to its button, and keeps the keyboard focus where the user can see it.
void AssignKeys(TfrmTarvel& w);
