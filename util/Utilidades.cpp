// SPDX-License-Identifier: MIT
#include "util/Utilidades.h"

#include "platform/controls/Application.h"
#include "platform/runtime/WinExec.h"

namespace {
constexpr unsigned MB_ICONINFORMATION = 64;
}

std::int32_t MostrarMensaje(std::string texto, std::string titulo, std::uint16_t flags) {
  // Added, not OR-ed, so flags must not already hold the icon bit: 0 gives 64, 1 gives 65, but 64
  // would give 128.
  const unsigned estilo = static_cast<unsigned>(flags) + MB_ICONINFORMATION;
  return Application.MessageBox(texto, titulo, estilo);
}

void EjecutarPrograma(std::string comando) {
  WinExec(comando, SW_SHOWNORMAL);
}
