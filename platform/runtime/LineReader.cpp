// SPDX-License-Identifier: MIT
#include "platform/runtime/LineReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

LineReader::LineReader(Source source, std::uint64_t offset, std::size_t blockBytes)
    : source_(std::move(source)),
      blockBytes_(std::max<std::size_t>(1, blockBytes)),
      bufferOffset_(offset) {}

bool LineReader::ReadMore() {
  if (physicalEnd_) return false;
  if (buffer_.empty()) buffer_.resize(4 * blockBytes_);
  if (buffer_.size() - end_ < blockBytes_) {
    // The lines before are done with: the one being read moves to the front.
    std::memmove(buffer_.data(), buffer_.data() + line_, end_ - line_);
    bufferOffset_ += line_;
    end_ -= line_;
    line_ = 0;
    // A line longer than the buffer makes it grow.
    if (buffer_.size() - end_ < blockBytes_)
      buffer_.resize(std::max(2 * buffer_.size(), end_ + blockBytes_));
  }
  const std::size_t n = source_(buffer_.data() + end_, blockBytes_);
  end_ += n;
  physicalEnd_ = n == 0;
  return !physicalEnd_;
}

bool LineReader::AtEnd() {
  return !HaveByte() || buffer_[line_] == kCtrlZ;
}

bool LineReader::AtCtrlZ() {
  return HaveByte() && buffer_[line_] == kCtrlZ;
}

LineReader::Next LineReader::Read(std::string_view& line) {
  line = {};
  if (!HaveByte()) return Next::kEnd;
  if (buffer_[line_] == kCtrlZ) return Next::kCtrlZ;
  // The end of the line: the next LF, reading on as far as needed; the physical end also ends a
  // line.
  std::size_t lineEnd = 0, next = 0;
  for (std::size_t searched = line_;;) {
    if (const auto* lf = static_cast<const char*>(
            std::memchr(buffer_.data() + searched, '\n', end_ - searched))) {
      lineEnd = static_cast<std::size_t>(lf - buffer_.data());
      next = lineEnd + 1;
      break;
    }
    const std::size_t seen = end_ - line_;
    if (!ReadMore()) {
      lineEnd = next = end_;
      break;
    }
    searched = line_ + seen;
  }
  line = LineOf(std::string_view(buffer_.data() + line_, lineEnd - line_), withoutCr_);
  line_ = next;
  return Next::kLine;
}

std::string_view LineReader::LineOf(std::string_view raw, std::string& copy) {
  if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
  // Neither the CR of a CR LF nor a lone CR is part of a line. Most lines have only the first,
  // and stay where they are.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (!std::memchr(raw.data(), '\r', raw.size())) return raw;
  copy.assign(raw);
  std::erase(copy, '\r');
  return copy;
}

std::size_t LineReader::TakeBytes(char* into, std::size_t size) {
  if (size == 0) return 0;
  if (line_ < end_) {
    const std::size_t n = std::min(size, end_ - line_);
    std::memcpy(into, buffer_.data() + line_, n);
    line_ += n;
    return n;
  }
  if (physicalEnd_) return 0;
  // Straight into the caller's storage: the buffer stays empty and the offsets count on.
  bufferOffset_ += end_;
  line_ = end_ = 0;
  const std::size_t n = source_(into, size);
  bufferOffset_ += n;
  if (n == 0) physicalEnd_ = true;
  return n;
}

void LineReader::Restart(std::uint64_t offset) {
  bufferOffset_ = offset;
  line_ = end_ = 0;
  physicalEnd_ = false;
}
