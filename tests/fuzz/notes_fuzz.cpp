// SPDX-License-Identifier: MIT
// The notes file through a load and a save: the pane gets each line read by the rules followed by
// CR LF; the save writes the pane's text and, byte for byte, what follows a byte 26 at a line
// start; a second load and save write the same bytes again.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "book/KeptPart.h"
#include "book/NotesFile.h"

namespace {

struct Pane {
  std::string text;
  KeptPart kept;

  void Load() {
    std::optional<std::string> read;
    CargarNotas(read, kept);
    if (read) text = *read;
  }
  std::string Save() {
    GuardarNotas(text, kept);
    return ReadWholeFile(kNotesFile);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(kNotesFile, bytes);

  Pane pane;
  pane.Load();
  const ReferenceRead rules = ReadByTheRules(bytes);
  std::string expected;
  for (const ReferenceLine& line : rules.lines) expected += line.text + "\r\n";
  FUZZ_CHECK(pane.text == expected, "the pane's text is not the lines read by the rules");
  const bool rest = rules.end < bytes.size();
  FUZZ_CHECK(pane.kept.active == rest, "what follows a byte 26 is not kept");

  const std::string saved = pane.Save();
  FUZZ_CHECK(saved == expected + bytes.substr(rules.end), "the save loses or changes bytes");

  // The text may differ the second time: a lone CR dropped before a byte 26 puts that byte at a
  // line start, where it ends the file. What follows it is then kept: no byte changes.
  Pane again;
  again.Load();
  FUZZ_CHECK(again.Save() == saved, "a second load and save change the file");
  return 0;
}
