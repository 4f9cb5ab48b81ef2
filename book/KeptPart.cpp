// SPDX-License-Identifier: MIT
#include "book/KeptPart.h"

#include <cerrno>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

void KeptPart::KeepFrom(const std::string& fileName, std::uint64_t fromOffset) {
  active = true;
  offset = fromOffset;
  bytes.reset();
  try {
    bytes = ReadFileBytesFrom(fileName, fromOffset);
  } catch (const EInOutError&) {
    // Read again just before the next write; that write fails if it still cannot be read.
  }
}

void KeptPart::OpenFailed() {
  if (held) return;
  active = true;
  offset = 0;
  bytes.reset();
}

const std::string& KeptPart::BytesForWrite(const std::string& fileName) {
  if (!bytes) {
    try {
      bytes = ReadFileBytesFrom(fileName, offset);
    } catch (const EInOutError& error) {
      // A file that is gone holds nothing that could be lost.
      if (error.ErrorCode != 2) throw;
      bytes = std::string();
    }
  }
  return *bytes;
}
