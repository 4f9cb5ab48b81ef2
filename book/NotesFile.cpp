// SPDX-License-Identifier: MIT
#include "book/NotesFile.h"

#include "book/NotesMerge.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

namespace {

// Reads the open file's text as a load does; a read that fails, also the one the end test makes,
// keeps that line and the rest in unread, and the error goes on with read holding the lines
// before it.
void ReadNotesFrom(TextFile& file, std::string& read, KeptPart& unread) {
  ReadToTheEnd(file, kNotesFile, unread, [&] {
    const std::size_t before = read.size();
    try {
      read += file.ReadLn();
      read += "\r\n";
    } catch (...) {
      read.resize(before);  // the line is kept in unread, whole
      throw;
    }
  });
}

void LoadNotes(std::optional<std::string>& text, KeptPart& unread, NotesBase* base) {
  if (!FileExists(kNotesFile)) {
    if (base) *base = NotesBase{{.known = true, .stamp = std::nullopt}, {}};
    return;
  }

  TextFile file(kNotesFile);
  try {
    file.Reset();
  } catch (const EInOutError&) {
    unread.OpenFailed();
    throw;
  }
  // The pane gets its text in one piece: line by line into the editor would cost a relayout per
  // line on a long notes file. The text is the same: each line followed by CR LF.
  std::string read;
  const auto remember = [&, stamp = file.Stamp()] {
    if (!base) return;
    base->known = true;
    base->stamp = stamp;
    base->text = read;
  };
  try {
    ReadNotesFrom(file, read, unread);
  } catch (...) {
    // The pane holds the lines read so far.
    remember();
    text = std::move(read);
    throw;
  }
  remember();
  text = std::move(read);
}

// The text as a load of it reads it back: every line ends with CR LF.
std::string AsReadBack(const std::string& text) {
  if (text.empty() || text.ends_with("\r\n")) return text;
  return text + "\r\n";
}

// Returns the stamp of the file written.
std::optional<FileStamp> WriteNotesFile(const std::string& text, const std::string* rest) {
  std::string content = text;
  // What was never read starts on a line of its own.
  if (rest && !rest->empty()) content = AsReadBack(content) + *rest;
  TextFile file(kNotesFile);
  file.Rewrite();
  file.Write(content);
  file.Close();
  return file.Stamp();
}

void SaveNotes(const std::string& text, KeptPart& unread, NotesBase* base) {
  const auto stamp =
      WriteNotesFile(text, unread.active ? &unread.BytesForWrite(kNotesFile) : nullptr);
  unread.held = true;
  if (base) {
    base->known = true;
    base->stamp = stamp;
    base->text = AsReadBack(text);
  }
}

// Another program changed the file: the file now is read as a load reads it, its text merged
// with the pane's, and what a load would keep unread of it goes after the merge.
void SaveMergedNotes(const std::string& text, KeptPart& unread, NotesBase& base,
                     std::optional<std::string>& merged) {
  std::string theirs;
  KeptPart rest;
  {
    TextFile file(kNotesFile);
    file.Reset();
    try {
      ReadNotesFrom(file, theirs, rest);
    } catch (...) {
      // When even the rest cannot be read, the write fails and the file stays as it is.
      if (!rest.bytes) throw;
    }
  }
  // Without the merge library, both versions are written and then the problem is reported.
  std::optional<ENotesMergeUnavailable> noMerge;
  std::string result;
  try {
    result = MergeNotes(base.text, AsReadBack(text), theirs);
  } catch (const ENotesMergeUnavailable& error) {
    result = BothVersions(AsReadBack(text), theirs);
    noMerge = error;
  }
  const auto stamp = WriteNotesFile(result, rest.active ? &*rest.bytes : nullptr);
  if (rest.active && !rest.bytes->empty()) {
    unread.active = true;
    unread.offset = result.size();
    unread.bytes = std::move(rest.bytes);
    unread.held = true;
  } else {
    unread.Clear();
  }
  base.known = true;
  base.stamp = stamp;
  base.text = result;
  merged = std::move(result);
  if (noMerge) throw *noMerge;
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
