// SPDX-License-Identifier: MIT
#include "book/NotesFile.h"

#include "book/NotesMerge.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

namespace {

// Reads the open file's text as a load does; a read that fails, also the one the end test makes,
// keeps that line and the rest in noLeido, and the error goes on with leido holding the lines
// before it.
void ReadNotesFrom(TextFile& archivo, std::string& leido, KeptPart& noLeido) {
  bool hastaCtrlZ = false;
  for (;;) {
    const std::uint64_t inicio = archivo.NextLineOffset();
    try {
      if (archivo.Eof()) {
        // What follows a byte 26 at a line start is no text of the pane, but it is kept.
        hastaCtrlZ = archivo.EndsAtCtrlZ();
        if (hastaCtrlZ) noLeido.KeepFrom(kNotesFile, inicio);
        break;
      }
      leido += archivo.ReadLn();
    } catch (...) {
      noLeido.KeepFrom(kNotesFile, inicio);
      throw;
    }
    leido += "\r\n";
  }
  archivo.Close();
  noLeido.Loaded(hastaCtrlZ);
}

void LoadNotes(std::optional<std::string>& texto, KeptPart& noLeido, NotesBase* base) {
  if (!FileExists(kNotesFile)) {
    if (base) *base = NotesBase{{.known = true, .stamp = std::nullopt}, {}};
    return;
  }

  TextFile archivo(kNotesFile);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    throw;
  }
  // The pane gets its text in one piece: line by line into the editor would cost a relayout per
  // line on a long notes file. The text is the same: each line followed by CR LF.
  std::string leido;
  const auto recordar = [&, stamp = archivo.Stamp()] {
    if (!base) return;
    base->known = true;
    base->stamp = stamp;
    base->text = leido;
  };
  try {
    ReadNotesFrom(archivo, leido, noLeido);
  } catch (...) {
    // The pane holds the lines read so far.
    recordar();
    texto = std::move(leido);
    throw;
  }
  recordar();
  texto = std::move(leido);
}

// The text as a load of it reads it back: every line ends with CR LF.
std::string AsReadBack(const std::string& texto) {
  if (texto.empty() || texto.ends_with("\r\n")) return texto;
  return texto + "\r\n";
}

// Returns the stamp of the file written.
std::optional<FileStamp> WriteNotesFile(const std::string& texto, const std::string* resto) {
  std::string contenido = texto;
  // What was never read starts on a line of its own.
  if (resto && !resto->empty()) contenido = AsReadBack(contenido) + *resto;
  TextFile archivo(kNotesFile);
  archivo.Rewrite();
  archivo.Write(contenido);
  archivo.Close();
  return archivo.Stamp();
}

void SaveNotes(const std::string& texto, KeptPart& noLeido, NotesBase* base) {
  const auto stamp =
      WriteNotesFile(texto, noLeido.active ? &noLeido.BytesForWrite(kNotesFile) : nullptr);
  noLeido.held = true;
  if (base) {
    base->known = true;
    base->stamp = stamp;
    base->text = AsReadBack(texto);
  }
}

// Another program changed the file: the file now is read as a load reads it, its text merged
// with the pane's, and what a load would keep unread of it goes after the merge.
void SaveMergedNotes(const std::string& texto, KeptPart& noLeido, NotesBase& base,
                     std::optional<std::string>& mezclado) {
  std::string theirs;
  KeptPart resto;
  {
    TextFile archivo(kNotesFile);
    archivo.Reset();
    try {
      ReadNotesFrom(archivo, theirs, resto);
    } catch (...) {
      // When even the rest cannot be read, the write fails and the file stays as it is.
      if (!resto.bytes) throw;
    }
  }
  // Without the merge library, both versions are written and then the problem is reported.
  std::optional<ENotesMergeUnavailable> sinMezcla;
  std::string resultado;
  try {
    resultado = MergeNotes(base.text, AsReadBack(texto), theirs);
  } catch (const ENotesMergeUnavailable& error) {
    resultado = BothVersions(AsReadBack(texto), theirs);
    sinMezcla = error;
  }
  const auto stamp = WriteNotesFile(resultado, resto.active ? &*resto.bytes : nullptr);
  if (resto.active && !resto.bytes->empty()) {
    noLeido.active = true;
    noLeido.offset = resultado.size();
    noLeido.bytes = std::move(resto.bytes);
    noLeido.held = true;
  } else {
    noLeido.Clear();
  }
  base.known = true;
  base.stamp = stamp;
  base.text = resultado;
  mezclado = std::move(resultado);
  if (sinMezcla) throw *sinMezcla;
}

}  // namespace

void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido, NotesBase& base) {
  LoadNotes(texto, noLeido, &base);
}

void CargarNotas(std::optional<std::string>& texto, KeptPart& noLeido) {
  LoadNotes(texto, noLeido, nullptr);
}

void GuardarNotas(const std::string& texto, KeptPart& noLeido, NotesBase& base,
                  std::optional<std::string>& mezclado) {
  if (base.ChangedOutside(kNotesFile))
    SaveMergedNotes(texto, noLeido, base, mezclado);
  else
    SaveNotes(texto, noLeido, &base);
}

void GuardarNotas(const std::string& texto, KeptPart& noLeido) {
  SaveNotes(texto, noLeido, nullptr);
}
