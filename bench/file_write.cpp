// SPDX-License-Identifier: MIT
// The floor of a save: writes a file's bytes anew as an atomic replace does (a temporary beside
// it, one write, fsync, rename over it) and prints the ms that took. The bytes are read first,
// untimed.   file_write FILE
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: file_write FILE\n");
    return 2;
  }
  const std::string target = argv[1];
  std::ifstream in(target, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string bytes = all.str();
  const std::string temporary = target + ".write-floor";

  const auto start = std::chrono::steady_clock::now();
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) return 1;
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.2f\n", std::chrono::duration<double, std::milli>(end - start).count());
  return 0;
}
