// SPDX-License-Identifier: MIT
#pragma once
// The two helpers between the program and the desktop: a message box, and starting a command line.
#include <cstdint>
#include <string>

// A message box with the information icon, owned by the application; returns the button that
// closed it (1 OK, 2 Cancel), 0 if none could be shown. flags: the button-set bits (0 OK).
std::int32_t MostrarMensaje(std::string texto, std::string titulo, std::uint16_t flags);
// Starts the command line without waiting and without a shell; reports nothing.
void EjecutarPrograma(std::string comando);
