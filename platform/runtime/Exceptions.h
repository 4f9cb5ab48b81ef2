// SPDX-License-Identifier: MIT
#pragma once
// The two error kinds the program raises, and their common base. Messages are code page 1252 bytes.
#include <stdexcept>
#include <string>

// The message is kept whole: what() stops at the first NUL, which a quoted value may hold.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A text that is not a date or not a whole number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A failing file operation. ErrorCode is the program's error number (2, 3, 4, 5, 32 or the raw
// errno for anything else), which also decides the message.
class EInOutError : public Exception {
 public:
  EInOutError(int errorCode, const std::string& message)
      : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// The program's I/O error for an errno value: ENOENT "File not found", ENOTDIR/ENAMETOOLONG
// "Invalid filename", EMFILE/ENFILE "Too many open files", EACCES/EPERM/EROFS/EISDIR "File access
// denied", any other n "I/O error n".
EInOutError InOutErrorFromErrno(int err);

// The error of an open that another process's lock refuses: "I/O error 32".
EInOutError SharingViolation();

// The error of a path whose folder does not exist: "Invalid filename".
EInOutError PathNotFound();
