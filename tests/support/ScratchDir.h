#pragma once
// A fresh directory of the test's own, made the current directory for the test's life: the data
// files are opened by bare name, and suites run side by side.
#include <filesystem>
#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Whole-file helpers for fixtures.
void WriteFileBytes(const std::string& name, const std::string& bytes);
std::string ReadFileBytes(const std::string& name);
