// SPDX-License-Identifier: MIT
#pragma once
// An error whose report is followed by one more box: what the program did about it (where it put
// what it could not write). Its message is the error's own, so the report reads as ever; the
// default error report shows the notice right after it.
#include <string>

#include "platform/runtime/Exceptions.h"

class EErrorWithNotice : public Exception {
 public:
  // notice: code page 1252; noticeStyle: a message box style (icon and buttons).
  EErrorWithNotice(const std::string& message, std::string notice, unsigned noticeStyle)
      : Exception(message), notice_(std::move(notice)), noticeStyle_(noticeStyle) {}
  const std::string& Notice() const { return notice_; }
  unsigned NoticeStyle() const { return noticeStyle_; }

 private:
  std::string notice_;
  unsigned noticeStyle_;
};
