// SPDX-License-Identifier: MIT
#include "platform/runtime/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/TextFileImpl.h"
#include "platform/runtime/engine/Engine.h"

TextFile::TextFile(std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::move(name);
}

// Only a write needs work here; an open read is released by the members' own destructors.
TextFile::~TextFile() {
  if (impl_->mode == Impl::Mode::kWriting) impl_->Abandon();
}

std::optional<FileStamp> TextFile::Stamp() const {
  return impl_->stamp;
}

// The lock in target goes last, after the new file beside it has been dropped. Mode kClosed makes
// a later Write fail in RequireMode.
void TextFile::Impl::Abandon() noexcept {
  fd.Reset();
  beside.reset();
  target.Reset();
  out.clear();
  out.shrink_to_fit();
  mode = Mode::kClosed;
}

void TextFile::Impl::Flush() {
  WriteAll(WriteFd(), out, InPlace() ? kBufferSize : CurrentEngine().Limits().writeBufferBytes);
  // Reached only when WriteAll did not throw.
  out.clear();
}

void TextFile::Impl::FlushIfFull() {
  // In place nothing is written before the close, so a write given up leaves the old file
  // whole.
  if (InPlace() || out.size() < CurrentEngine().Limits().writeBufferBytes) return;
  try {
    Flush();
  } catch (...) {
    Abandon();
    throw;
  }
}

void TextFile::Impl::TakeStamp() {
  struct stat st {};
  // A read uses this too: beside is empty then, so WriteFd() gives fd. A failed fstat is no error,
  // it only leaves the stamp empty.
  if (::fstat(WriteFd(), &st) == 0)
    stamp = StampOf(st);
  else
    stamp.reset();
}

void TextFile::Impl::Commit() {
  if (InPlace()) {
    CommitInPlace();
  } else {
    CommitReplacing();
  }
  // The old file's lock is held until the commit is done. If the commit throws, mode stays
  // kWriting and Close abandons.
  target.Reset();
  out.clear();
  out.shrink_to_fit();
  mode = Mode::kClosed;
}

void TextFile::Close() {
  Impl& s = *impl_;
  switch (s.mode) {
    case Impl::Mode::kClosed:
      return;
    case Impl::Mode::kReading:
      s.fd.Reset();
      s.reader.reset();
      s.mode = Impl::Mode::kClosed;
      return;
    case Impl::Mode::kWriting:
      try {
        s.Commit();
      } catch (...) {
        s.Abandon();
        throw;
      }
      return;
  }
}
