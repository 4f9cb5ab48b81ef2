// SPDX-License-Identifier: MIT
// A second start hands a calendar's bytes to the run that holds the folder: the holder reads them
// off its event loop, its window's part runs in the loop and its one-line answer goes back; no
// sender, idle, stalled or too large, holds up the loop, and the raise requests go on as before.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "app/HolderRequests.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/InputBytes.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DiaryFolderImportTest : public testing::Test {
 protected:
  DiaryFolderImportTest() {
    fs::create_directory("diario");
    fs::create_directory("runtime");
    fs::permissions("runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (dir_.Path() / "runtime").c_str(), 1);
  }
  ~DiaryFolderImportTest() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Runs ask on a thread of its own while this thread runs the holder's event loop.
  template <typename Ask>
  static auto WhileTheHolderAnswers(Ask ask) {
    auto asked = std::async(std::launch::async, ask);
    while (asked.wait_for(0ms) != std::future_status::ready)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return asked.get();
  }

  ScratchDir dir_;
};

TEST_F(DiaryFolderImportTest, TheHolderGetsTheBytesOffItsLoopAndItsAnswerGoesBack) {
  DiaryFolder holder = DiaryFolder::Hold("diario");
  ASSERT_TRUE(holder.Held());
  HolderAnswers answers(holder);
  int raised = 0;
  std::vector<std::string> calendars;
  std::vector<std::string> names;
  const auto loop = std::this_thread::get_id();
  std::atomic<bool> readOffTheLoop = true;
  answers.AnswerRaiseRequests([&] { ++raised; });
  answers.AnswerImportRequests([&](std::string calendar, std::string name) {
    if (std::this_thread::get_id() == loop) readOffTheLoop = false;
    return [&, calendar, name] {
      EXPECT_EQ(std::this_thread::get_id(), loop) << "the window's part runs in its loop";
      calendars.push_back(calendar);
      names.push_back(name);
      return std::string("0Añadidas: 2; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.");
    };
  });

  // Bytes of every value, a NUL and line breaks among them, and more than a socket's buffer.
  std::string calendar(3 << 20, '\0');
  for (std::size_t i = 0; i < calendar.size(); ++i) calendar[i] = static_cast<char>(i * 7);
  const auto answer = WhileTheHolderAnswers([&] {
    return AskHolder(DiaryFolder::Hold("diario")).ToImport(calendar, "/tmp/invitación\n1.ics", 10s);
  });
  EXPECT_EQ(answer, "0Añadidas: 2; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.");
  EXPECT_TRUE(readOffTheLoop);
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_TRUE(calendars[0] == calendar);
  EXPECT_EQ(names, std::vector<std::string>{"/tmp/invitación 1.ics"});
  EXPECT_TRUE(
      WhileTheHolderAnswers([] { return AskHolder(DiaryFolder::Hold("diario")).ToRaise(10s); }));
  EXPECT_EQ(raised, 1);
  // A held folder asks no one.
  EXPECT_EQ(AskHolder(holder).ToImport("x", "x.ics", 300ms), std::nullopt);
  answers.StopAnswering();
}

// Idle connections, a sender that stalls half-way and one that announces more than the limit hold
// up neither the loop nor the answers to others, and the last gets a refusal at once.
TEST_F(DiaryFolderImportTest, SlowIdleAndOversizedSendersHoldUpNothing) {
  DiaryFolder holder = DiaryFolder::Hold("diario");
  ASSERT_TRUE(holder.Held());
  HolderAnswers answers(holder);
  answers.AnswerRaiseRequests([] {});
  answers.AnswerImportRequests(
      [](std::string, std::string) { return [] { return std::string("0ok"); }; });
  std::vector<int> idle;
  const auto connect = [&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, holder.SocketPath().c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  for (int i = 0; i < 30; ++i) idle.push_back(connect());
  const int stalled = connect();
  const std::string half = "import1000\nx.ics\n" + std::string(500, 'x');
  ASSERT_EQ(send(stalled, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  const int oversized = connect();
  const std::string huge = "import" + std::to_string(kCalendarSizeLimit + 1) + "\nx.ics\n";
  ASSERT_EQ(send(oversized, huge.data(), huge.size(), 0), static_cast<ssize_t>(huge.size()));

  // The loop turns all along: each round of it is quick.
  auto longestRound = 0ms;
  auto asked = std::async(std::launch::async, [] {
    return AskHolder(DiaryFolder::Hold("diario")).ToImport("c", "c.ics", 20s);
  });
  while (asked.wait_for(0ms) != std::future_status::ready) {
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    longestRound = std::max(longestRound, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start));
  }
  EXPECT_EQ(asked.get(), "0ok");
  EXPECT_LT(longestRound, 1000ms);
  char answer[200] = {};
  pollfd p{oversized, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  ASSERT_GT(recv(oversized, answer, sizeof answer - 1, 0), 0);
  EXPECT_EQ(std::string(answer), "1el calendario pasa de 256 MiB; el diario no ha cambiado.\n");
  for (const int fd : idle) close(fd);
  close(stalled);
  close(oversized);
  answers.StopAnswering();
}

// Until the window takes imports, a request waits for it; one that is not answered by its sender's
// time gets no answer, and the holder stops at once all the same.
TEST_F(DiaryFolderImportTest, AHolderThatTakesNoImportsYetGivesNoAnswerAndStopsAtOnce) {
  DiaryFolder holder = DiaryFolder::Hold("diario");
  ASSERT_TRUE(holder.Held());
  HolderAnswers answers(holder);
  answers.AnswerRaiseRequests([] {});
  const auto answer = WhileTheHolderAnswers(
      [] { return AskHolder(DiaryFolder::Hold("diario")).ToImport("c", "x.ics", 1s); });
  EXPECT_EQ(answer, std::nullopt);
  const auto start = std::chrono::steady_clock::now();
  answers.StopAnswering();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
