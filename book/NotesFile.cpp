#include "book/NotesFile.h"

#include "platform/Exceptions.h"
#include "platform/TextFile.h"
#include "ui/Tarvel.h"

void CargarNotas() {
  TfrmTarvel& w = *frmTarvel;
  KeptPart& noLeido = w.partesNoLeidas.notas;
  if (!FileExists(kArchivoNotas)) return;

  TextFile archivo(kArchivoNotas);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    throw;
  }
  w.mmoNotas.Clear();
  w.mmoNotas.SetVisible(false);
  // The pane gets its text in one piece: line by line into the editor would cost a relayout per
  // line on a long notes file. The text is the same: each line followed by CR LF.
  std::string texto;
  try {
    for (;;) {
      const std::uint64_t inicio = archivo.NextLineOffset();
      // A read that fails, also the one the end test makes, keeps this line and the rest.
      try {
        if (archivo.Eof()) break;
        texto += archivo.ReadLn();
      } catch (...) {
        noLeido.KeepFrom(kArchivoNotas, inicio);
        throw;
      }
      texto += "\r\n";
    }
    archivo.Close();
  } catch (...) {
    // The pane holds the lines read so far, and is shown again.
    w.mmoNotas.SetText(texto);
    w.mmoNotas.SetVisible(true);
    throw;
  }
  noLeido.Clear();
  w.mmoNotas.SetText(texto);
  w.mmoNotas.SetVisible(true);
}

void GuardarNotas() {
  TfrmTarvel& w = *frmTarvel;
  KeptPart& noLeido = w.partesNoLeidas.notas;
  std::string texto = w.mmoNotas.Text();
  if (noLeido.active) {
    const std::string& resto = noLeido.BytesForWrite(kArchivoNotas);
    // What was never read starts on a line of its own.
    if (!resto.empty() && !texto.empty() && !texto.ends_with("\r\n")) texto += "\r\n";
    texto += resto;
  }
  TextFile archivo(kArchivoNotas);
  archivo.Rewrite();
  archivo.Write(texto);
  archivo.Close();
  noLeido.held = true;
}
