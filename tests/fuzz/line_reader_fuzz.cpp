// SPDX-License-Identifier: MIT
// The text-file line reader against the line rules: every line, its offset, the end test, and
// whether the end is a byte 26.
#include "FuzzSupport.h"
#include "platform/runtime/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteWholeFile("f.ddt", bytes);
  const ReferenceRead expected = ReadByTheRules(bytes);

  TextFile file("f.ddt");
  file.Reset();
  std::string line;
  for (const ReferenceLine& want : expected.lines) {
    FUZZ_CHECK(!file.Eof(), "the reader ended early");
    FUZZ_CHECK(file.NextLineOffset() == want.offset, "a line starts elsewhere");
    file.ReadLn(line);
    FUZZ_CHECK(line == want.text, "a line reads differently");
    FUZZ_CHECK(file.LastLineOffset() == want.offset, "the last line's offset is wrong");
  }
  FUZZ_CHECK(file.Eof(), "the reader goes on past the end");
  FUZZ_CHECK(file.NextLineOffset() == expected.end, "the end is elsewhere");
  FUZZ_CHECK(file.EndsAtCtrlZ() == (expected.end < size), "the byte 26 end is not told");
  FUZZ_CHECK(file.ReadLn().empty(), "a read at the end gives text");
  file.Close();
  return 0;
}
