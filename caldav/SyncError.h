// SPDX-License-Identifier: MIT
#pragma once
// Why a sync or its set-up stopped, as the one line the user reads (UTF-8 Spanish). Nothing of
// the diary has changed when one is thrown, unless its text says so.
#include <stdexcept>
#include <string>

class SyncError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server answered 412: what the sync based its change on has changed there since.
class SyncConflict : public SyncError {
 public:
  using SyncError::SyncError;
};

// The sync held back: the diary has lost every upcoming line the state knows while the server
// still holds them. Nothing has changed on either side; a forced sync goes ahead.
class SyncHeld : public SyncError {
 public:
  SyncHeld(const std::string& what, std::size_t count) : SyncError(what), count_(count) {}
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_;
};
