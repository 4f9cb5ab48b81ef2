// SPDX-License-Identifier: MIT
#pragma once
// The position file "Tarvel.ini": the main window's Top and Left, one per line.
#include <optional>

inline constexpr const char* kPositionFile = "Tarvel.ini";

struct WindowPosition {
  std::optional<int> top;
  std::optional<int> left;
};

// Reads Top, then Left, setting each as it is read, so a bad Left still gives the Top. A first
// start (no file) writes the design position 100, 100 and sets nothing: the window keeps its
// design position in this run.
void CargarPosicion(WindowPosition& posicion);
void GuardarPosicion(int top, int left);
