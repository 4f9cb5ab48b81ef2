// SPDX-License-Identifier: MIT
#pragma once
// A failed write of a data file never costs what the window held: it goes to a rescue file first
// (platform/runtime/RescueFile.h), and the error's report is followed by a box that names it.
#include <functional>
#include <string>

#include "platform/controls/ErrorWithNotice.h"

// A write that failed, and its rescue too: nothing of what the window held reached a disk.
class ENothingSaved : public EErrorWithNotice {
 public:
  using EErrorWithNotice::EErrorWithNotice;
};

// Runs guardar, the write of the data file archivo. When it fails, contenido (what the write
// would have put in the file) goes to a rescue file, and the error goes on as an EErrorWithNotice
// whose notice names that file ("No se pudo guardar Calendario.ddt. Lo que tenía la ventana está
// en ..."), or, as an ENothingSaved, says that the rescue failed too and why. An error of a write
// that went through (the notes written in both versions for want of the merge library) goes on as
// it is.
void SaveOrRescue(const char* archivo, const std::function<void()>& guardar,
                  const std::function<std::string()>& contenido);

// The notice's texts (code page 1252), for a rescue file at ruta and for a rescue that failed
// with the message error.
std::string RescueNotice(const std::string& archivo, const std::string& ruta);
std::string FailedRescueNotice(const std::string& archivo, const std::string& error);
