// SPDX-License-Identifier: MIT
// A text file's write: opened beside the old file (or in place), its lines gathered and written
// a megabyte at a time, or a large list in parts by the engine. The commit is AtomicWrite.cpp's
// or InPlaceWrite.cpp's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FileLock.h"
#include "platform/runtime/FilePaths.h"
#include "platform/runtime/LineWriter.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/TextFileImpl.h"
#include "platform/runtime/engine/Engine.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

namespace {

// Writes the lines that next gives, as BufferLines makes them, from the file's position on.
template <class NextLine>
void WriteLinesBuffered(int fd, NextLine&& next) {
  const std::size_t bufferBytes = CurrentEngine().Limits().writeBufferBytes;
  BufferLines(bufferBytes, next,
              [fd, bufferBytes](std::string_view bytes, int) { WriteAll(fd, bytes, bufferBytes); });
}

}  // namespace

void TextFile::Rewrite() {
  Close();
  Impl& s = *impl_;

  // A symbolic link stays: the file it names is replaced, also one that is not there yet. The
  // path is resolved here, so the opens below follow no link.
  s.targetPath = FileBehindLinks(s.name);
  struct stat existing {};
  if (::lstat(s.targetPath.c_str(), &existing) == 0) RequireRegular(existing);

  // The old file must itself be writable: a rename in a writable directory would otherwise
  // replace a file that the user made read-only.
  Fd target(Counted(FileOp::Open, [&] {
    return ::open(s.targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  }));
  if (!target && errno != ENOENT) Fail(OpenError(errno));
  s.hadOldFile = static_cast<bool>(target);
  if (target) {
    if (Counted(FileOp::Stat, [&] { return ::fstat(target.Get(), &s.oldFile); }) != 0) Fail(errno);
    RequireRegular(s.oldFile);
    Lock(target.Get(), LOCK_EX);
  } else if (FolderMissing(s.targetPath)) {
    // A link into a share that is not mounted: the link is left as it is.
    throw PathNotFound();
  }

  int besideError = 0;
  if (auto beside = AtomicFile::TryBeside(s.targetPath, besideError)) {
    s.beside = std::move(beside);
    s.target = std::move(target);
  } else if (target) {
    // No temporary file beside it (the directory may not be written): the file is written in
    // place, under the lock already taken, once all of the new content is at hand.
    s.fd = std::move(target);
  } else {
    Fd created(Counted(FileOp::Open, [&] {
      return ::open(s.targetPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW,
                    0666);
    }));
    if (!created) Fail(OpenError(errno));
    struct stat st {};
    if (::fstat(created.Get(), &st) != 0) Fail(errno);
    RequireRegular(st);
    Lock(created.Get(), LOCK_EX);
    s.fd = std::move(created);
  }
  s.out.clear();
  s.out.reserve(CurrentEngine().Limits().writeBufferBytes);
  s.stamp.reset();
  s.mode = Impl::Mode::kWriting;
}

void TextFile::Write(std::string_view text) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  s.out.append(text);
  s.FlushIfFull();
}

void TextFile::WriteLn(std::string_view line) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  s.out.append(line);
  s.out.append("\r\n", 2);
  s.FlushIfFull();
}

void TextFile::WriteLnsInParts(const TStrings& lines, std::size_t parts,
                               const std::function<void(int first, int last)>& alongside) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  const auto n = static_cast<std::size_t>(lines.Count());
  parts = std::min(parts, n);
  if (parts <= 1 || s.InPlace() || !lines.ReadableInParts()) {
    WriteLns(lines);
    if (alongside && n > 0) alongside(0, static_cast<int>(n));
    return;
  }
  try {
    s.Flush();
    const off_t start = Counted(FileOp::Seek, [&] { return ::lseek(s.WriteFd(), 0, SEEK_CUR); });
    if (start < 0) Fail(errno);
    CurrentEngine().WriteLines(s.WriteFd(), start, lines.Lines(), parts, alongside);
    // What is written after the lines follows them.
    const auto end =
        static_cast<off_t>(static_cast<std::uint64_t>(start) + lines.ByteCount() + 2 * n);
    if (Counted(FileOp::Seek, [&] { return ::lseek(s.WriteFd(), end, SEEK_SET); }) < 0) Fail(errno);
  } catch (...) {
    s.Abandon();
    throw;
  }
}

void TextFile::WriteLns(const TStrings& lines,
                        const std::function<void(int first, int last)>& alongside) {
  WriteLnsInParts(lines, CurrentEngine().WriteParts(lines.ByteCount()), alongside);
}

void TextFile::WriteLns(const TStrings& lines) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  if (s.InPlace()) {
    // In place everything waits for the close, so it is gathered.
    for (int i = 0; i < lines.Count(); ++i) WriteLn(lines.Get(i));
    return;
  }
  try {
    s.Flush();
    int i = 0;
    WriteLinesBuffered(s.WriteFd(), [&](std::string_view& line) {
      if (i == lines.Count()) return false;
      line = lines.Get(i++);
      return true;
    });
  } catch (...) {
    s.Abandon();
    throw;
  }
}

void TextFile::WriteLns(std::span<const LineRun> runs) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  std::size_t r = 0;
  int i = runs.empty() ? 0 : runs[0].first;
  const auto toNextRun = [&] {
    ++r;
    i = r < runs.size() ? runs[r].first : 0;
  };
  auto next = [&](std::string_view& line) {
    while (r < runs.size()) {
      const LineRun& run = runs[r];
      if (!run.lines) {
        line = run.line;
        toNextRun();
        return true;
      }
      if (i < run.last) {
        line = run.lines->Get(i++);
        return true;
      }
      toNextRun();
    }
    return false;
  };
  if (s.InPlace()) {
    for (std::string_view line; next(line);) WriteLn(line);
    return;
  }
  try {
    s.Flush();
    WriteLinesBuffered(s.WriteFd(), next);
  } catch (...) {
    s.Abandon();
    throw;
  }
}
