#include "book/NotesFile.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido) {
  if (!FileExists(kArchivoNotas)) return;

  TextFile archivo(kArchivoNotas);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    throw;
  }
  // The pane gets its text in one piece: line by line into the editor would cost a relayout per
  // line on a long notes file. The text is the same: each line followed by CR LF.
  std::string leido;
  bool hastaCtrlZ = false;
  try {
    for (;;) {
      const std::uint64_t inicio = archivo.NextLineOffset();
      // A read that fails, also the one the end test makes, keeps this line and the rest.
      try {
        if (archivo.Eof()) {
          // What follows a byte 26 at a line start is no text of the pane, but it is kept.
          hastaCtrlZ = archivo.EndsAtCtrlZ();
          if (hastaCtrlZ) noLeido.KeepFrom(kArchivoNotas, inicio);
          break;
        }
        leido += archivo.ReadLn();
      } catch (...) {
        noLeido.KeepFrom(kArchivoNotas, inicio);
        throw;
      }
      leido += "\r\n";
    }
    archivo.Close();
  } catch (...) {
    // The pane holds the lines read so far.
    texto = std::move(leido);
    throw;
  }
  noLeido.Loaded(hastaCtrlZ);
  texto = std::move(leido);
}

void GuardarNotas(const std::string& texto, KeptPart& noLeido) {
  std::string contenido = texto;
  if (noLeido.active) {
    const std::string& resto = noLeido.BytesForWrite(kArchivoNotas);
    // What was never read starts on a line of its own.
    if (!resto.empty() && !contenido.empty() && !contenido.ends_with("\r\n")) contenido += "\r\n";
    contenido += resto;
  }
  TextFile archivo(kArchivoNotas);
  archivo.Rewrite();
  archivo.Write(contenido);
  archivo.Close();
  noLeido.held = true;
}
