// SPDX-License-Identifier: MIT
#include "platform/runtime/Exceptions.h"

#include <cerrno>

EInOutError InOutErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return EInOutError(2, "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
      return EInOutError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
      return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return EInOutError(5, "File access denied");
    default:
      // Mapped by name, not number: a raw EIO (also 5) is a fault of the device, not of the rights.
      return EInOutError(err, "I/O error " + std::to_string(err));
  }
}

EInOutError SharingViolation() {
  return EInOutError(32, "I/O error 32");
}

EInOutError PathNotFound() {
  return EInOutError(3, "Invalid filename");
}
