// SPDX-License-Identifier: MIT
// A text file read line by line by the text-file rules (LineReader), under a shared lock, and
// the raw bytes of a file.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FileLock.h"
#include "platform/runtime/TextFileImpl.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

// Close may commit a pending write and throw. The mode is set last, so a failed open leaves the
// file closed.
void TextFile::Reset() {
  Close();
  Impl& s = *impl_;
  s.fd = OpenForReading(s.name);
  s.TakeStamp();
  // The reader keeps the bare descriptor number, so it must not outlive s.fd; Close drops both
  // together.
  const int fd = s.fd.Get();
  s.reader.emplace([fd](char* into, std::size_t size) { return ReadSome(fd, into, size); }, 0,
                   kBufferSize);
  s.lastLineOffset = 0;
  s.mode = Impl::Mode::kReading;
}

bool TextFile::Eof() {
  impl_->RequireMode(Impl::Mode::kReading);
  return impl_->reader->AtEnd();
}

bool TextFile::EndsAtCtrlZ() {
  impl_->RequireMode(Impl::Mode::kReading);
  return impl_->reader->AtCtrlZ();
}

std::string TextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TextFile::ReadLn(std::string& line) {
  std::string_view read;
  ReadLnView(read);
  line.assign(read);
}

void TextFile::ReadLnView(std::string_view& line) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  // Taken before Read, which moves the offset on to the following line.
  s.lastLineOffset = s.reader->Offset();
  s.reader->Read(line);
}

std::uint64_t TextFile::LastLineOffset() const {
  return impl_->lastLineOffset;
}

// Gives 0 once Close has dropped the reader, while LastLineOffset keeps its value until the next
// Reset.
std::uint64_t TextFile::NextLineOffset() const {
  return impl_->reader ? impl_->reader->Offset() : 0;
}

void TextFile::SeekLine(std::uint64_t offset) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  // The descriptor moves first, then the reader restarts at the same offset; the two must agree or
  // later offsets would be wrong.
  if (::lseek(s.fd.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) Fail(errno);
  s.reader->Restart(offset);
}

std::size_t TextFile::ReadBytes(char* into, std::size_t size) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  return s.reader->TakeBytes(into, size);
}

std::string ReadFileBytesFrom(const std::string& name, std::uint64_t offset) {
  Fd fd = OpenForReading(name);
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  if (Counted(FileOp::Seek,
              [&] { return ::lseek(fd.Get(), static_cast<off_t>(offset), SEEK_SET); }) < 0)
    Fail(errno);
  std::string bytes;
  // With 100 bytes and offset 40, 60 are reserved. At offset 120 the difference would be -20, a
  // huge size once cast, so nothing is reserved and the result is empty.
  if (static_cast<std::uint64_t>(st.st_size) > offset)
    bytes.reserve(static_cast<std::size_t>(st.st_size - static_cast<off_t>(offset)));
  ReadToEnd(fd.Get(), bytes);
  return bytes;
}
