// SPDX-License-Identifier: MIT
#include "ui/TarvelRescue.h"

#include <QFile>
#include <exception>

#include "book/NotesMerge.h"
#include "platform/controls/ErrorWithNotice.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/RescueFile.h"

namespace {

// Runs a data file's write and turns a failure into an error that carries a second message.
// SaveOrRescue sorts the exceptions; those not yet dealt with go to Rescue, which always leaves by
// throwing. A normal return therefore means that the write itself threw nothing.
constexpr unsigned kIconStop = 16;
constexpr unsigned kIconInformation = 64;

std::string MessageOf(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  return own ? own->Message() : std::string(error.what());
}

// A path as the system gives it (the user's encoding), as a box shows it.
std::string PathText(const std::string& path) {
  return ToCp1252(QFile::decodeName(QByteArray::fromStdString(path)));
}

[[noreturn]] void Rescue(const char* archivo, const std::string& message,
                         const std::function<std::string()>& contenido) {
  try {
    // The content is built here, after the failed write, so a success never pays for it. If
    // building it throws a plain exception, that counts as a failed rescue.
    const std::string ruta = WriteRescueFile(archivo, contenido());
    throw EErrorWithNotice(message, RescueNotice(archivo, ruta), kIconInformation);
  } catch (const EErrorWithNotice&) {
    // The throw above lands here first; without this clause the next one could report a finished
    // rescue as a failed one.
    throw;
  } catch (const std::exception& rescue) {
    throw ENothingSaved(message, FailedRescueNotice(archivo, MessageOf(rescue)), kIconStop);
  }
}

}  // namespace

std::string RescueNotice(const std::string& archivo, const std::string& ruta) {
  return Ansi("No se pudo guardar ") + archivo + Ansi(". Lo que tenía la ventana está en ") +
         PathText(ruta);
}

std::string FailedRescueNotice(const std::string& archivo, const std::string& error) {
  return Ansi("No se pudo guardar ") + archivo + Ansi(" ni hacer una copia de rescate en ") +
         PathText(RescueFolder()) + " (" + error +
         Ansi("). Lo que tenía la ventana no está guardado.");
}

void SaveOrRescue(const char* archivo, const std::function<void()>& guardar,
                  const std::function<std::string()>& contenido) {
  try {
    guardar();
  } catch (const ENotesMergeUnavailable&) {
    throw;
  } catch (const EErrorWithNotice&) {
    // This error already has its notice, so nested calls don't rescue twice.
    throw;
  } catch (const std::exception& error) {
    Rescue(archivo, MessageOf(error), contenido);
  }
}
