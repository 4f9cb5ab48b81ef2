// SPDX-License-Identifier: MIT
// What a command reads when it is given a file to import: a regular file, a FIFO, standard input
// or a device, whole, and never more than its limit, which a regular file is refused by at once
// and a stream as soon as it passes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/InputBytes.h"
#include "support/ScratchDir.h"

namespace {

using namespace std::chrono_literals;

// "ok" when path reads as bytes, or the error's kind, within a deadline.
std::string Outcome(const std::string& path, std::size_t limit, std::string* bytes = nullptr) {
  auto read = std::async(std::launch::async, [&]() -> std::string {
    try {
      const std::string got = ReadInputBytes(path, limit);
      if (bytes) *bytes = got;
      return "ok";
    } catch (const InputTooLarge&) {
      return "too large";
    } catch (const EInOutError& error) {
      return error.Message();
    }
  });
  if (read.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << path << " still being read";
    std::abort();  // The reader cannot be stopped: the suite would hang.
  }
  return read.get();
}

TEST(InputBytesTest, RegularFilesAreReadWholeUpToTheLimitAndRefusedPastItAtOnce) {
  ScratchDir dir;
  WriteFileBytes("c.ics", std::string(100, 'x') + '\0' + "y");
  std::string bytes;
  EXPECT_EQ(Outcome("c.ics", 102, &bytes), "ok");
  EXPECT_EQ(bytes, std::string(100, 'x') + '\0' + "y");
  EXPECT_EQ(Outcome("c.ics", 101), "too large");
  // A sparse file far past the limit is refused by its size, before a byte is read.
  const int fd = open("huge.ics", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
  close(fd);
  EXPECT_EQ(Outcome("huge.ics", kCalendarSizeLimit), "too large");
  std::filesystem::create_directory("carpeta.ics");
  EXPECT_EQ(Outcome("carpeta.ics", 100), "File access denied");
  EXPECT_EQ(Outcome("falta.ics", 100), "File not found");
}

TEST(InputBytesTest, StreamsAreReadToTheirEndOrCutOffPastTheLimit) {
  ScratchDir dir;
  // A device that never ends.
  EXPECT_EQ(Outcome("/dev/zero", 1 << 20), "too large");
  // A FIFO whose writer comes late and writes in pieces.
  ASSERT_EQ(mkfifo("cola.ics", 0600), 0);
  std::thread writer([] {
    std::this_thread::sleep_for(100ms);
    const int fd = open("cola.ics", O_WRONLY);
    for (int i = 0; i < 3; ++i) {
      if (write(fd, "abc", 3) != 3) break;
      std::this_thread::sleep_for(20ms);
    }
    close(fd);
  });
  std::string bytes;
  EXPECT_EQ(Outcome("cola.ics", 100, &bytes), "ok");
  writer.join();
  EXPECT_EQ(bytes, "abcabcabc");
  // Standard input, through its /dev/fd name, a pipe here that goes on past the limit; its writer
  // finds it closed.
  signal(SIGPIPE, SIG_IGN);
  int pipe_[2];
  ASSERT_EQ(pipe(pipe_), 0);
  std::thread flood([out = pipe_[1]] {
    const std::string chunk(4096, 'z');
    while (write(out, chunk.data(), chunk.size()) > 0) {
    }
    close(out);
  });
  const std::string path = "/dev/fd/" + std::to_string(pipe_[0]);
  EXPECT_EQ(Outcome(path, 1 << 20), "too large");
  close(pipe_[0]);
  flood.join();
}

}  // namespace
