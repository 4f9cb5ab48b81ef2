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
