// SPDX-License-Identifier: MIT
#pragma once
// A fresh directory of the test's own, made the current directory for the test's life: the data
// files are opened by bare name, and suites run side by side. The copies that in-place writes keep
// go to a state folder of its own beside it (XDG_STATE_HOME), never into the user's home.
#include <filesystem>
#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The XDG_STATE_HOME of the test: in-place copies are under StatePath() / "mi-tarvel".
  const std::filesystem::path& StatePath() const { return state_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path state_;
  std::string previousState_;
  bool hadState_ = false;
  std::filesystem::path previous_;
};

// Whole-file helpers for fixtures.
void WriteFileBytes(const std::string& name, const std::string& bytes);
std::string ReadFileBytes(const std::string& name);
// What an editor or a sync tool does: a new file with these bytes renamed over the old one, with
// a modification time of its own (a day in 2001, later at each call) so no clock tick hides it.
void ChangeFileOutside(const std::string& name, const std::string& bytes);
// What `dd conv=notrunc` followed by `touch -r` does: the same file (inode) overwritten in place
// with bytes of the same size, and its access and modification times set back to what they were,
// to the nanosecond. Only its status-change time tells it changed; the call waits long enough for
// the system's clock tick to give that time a new value.
void EditInPlaceKeepingTimes(const std::string& name, const std::string& bytes);
