// SPDX-License-Identifier: MIT
#pragma once
// The text-file rules of the program's data files, written once: LF or CR LF ends a line, a lone
// CR is dropped, a byte 26 at the start of a line ends the file, and a line has no length limit.
// TextFile::ReadLn reads by them, and so does the merge's reading of a changed file, in parts
// too (LineScan.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class LineReader {
 public:
  // The next bytes of the file, at most size of them, into into; 0 at its physical end. Throws
  // what the read throws.
  using Source = std::function<std::size_t(char* into, std::size_t size)>;
  // Reads from source, which stands at the line start offset, blockBytes at a time.
  explicit LineReader(Source source, std::uint64_t offset = 0, std::size_t blockBytes = 64 * 1024);

  enum class Next { kLine, kEnd, kCtrlZ };
  // The next line without its line end, valid until the next call; kEnd at the physical end,
  // kCtrlZ at a byte 26 at a line start (which stays: the reader goes on returning it).
  Next Read(std::string_view& line);
  // True when no byte is left or the next byte is 26; reads a block when none is at hand.
  bool AtEnd();
  // True when the next byte is a 26 at a line start.
  bool AtCtrlZ();
  // Where the next line begins in the file.
  std::uint64_t Offset() const { return bufferOffset_ + line_; }
  // The next bytes as they stand (no rule applies), first those already read: at most size,
  // 0 at the physical end.
  std::size_t TakeBytes(char* into, std::size_t size);
  // Goes on from offset, where the caller has put the source.
  void Restart(std::uint64_t offset);

  // The line that raw holds, up to and with its LF (or the file's end), by the same rules: the
  // bytes without the LF and without any CR; a view into raw, or into copy where a CR had to go.
  // For a reader that knows where a line begins and ends and reads just its bytes.
  static std::string_view LineOf(std::string_view raw, std::string& copy);

 private:
  // Reads the next block after what the buffer holds, keeping the line being read; false at the
  // physical end.
  bool ReadMore();
  bool HaveByte() { return line_ < end_ || ReadMore(); }

  Source source_;
  std::size_t blockBytes_;
  std::string buffer_;
  std::uint64_t bufferOffset_ = 0;  // offset in the file of buffer_[0]
  std::size_t line_ = 0;            // where the next line begins in the buffer
  std::size_t end_ = 0;             // where the bytes read end
  bool physicalEnd_ = false;
  std::string withoutCr_;  // a line that had a lone CR, without it
};
