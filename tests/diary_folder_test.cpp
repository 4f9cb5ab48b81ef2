// SPDX-License-Identifier: MIT
// One diary per folder: the folder is held by one run, by whatever path it is reached, and a
// second start reaches the holder through its private socket.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/HolderRequests.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/LocalSocket.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DiaryFolderTest : public testing::Test {
 protected:
  DiaryFolderTest() {
    fs::create_directory("diario");
    fs::create_directory("runtime");
    fs::permissions("runtime", fs::perms::owner_all);
    fs::create_directory_symlink("diario", "enlace");
    setenv("XDG_RUNTIME_DIR", (dir_.Path() / "runtime").c_str(), 1);
  }
  ~DiaryFolderTest() override { unsetenv("XDG_RUNTIME_DIR"); }
  ScratchDir dir_;
};

TEST_F(DiaryFolderTest, OneRunHoldsTheFolderByWhateverPathItIsReached) {
  DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  for (const char* path : {"diario", "enlace", "./diario/", "enlace/../diario"}) {
    SCOPED_TRACE(path);
    const DiaryFolder second = DiaryFolder::Hold(path);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.SocketPath(), first.SocketPath());
  }
  fs::create_directory("otra");
  EXPECT_TRUE(DiaryFolder::Hold("otra").Held()) << "another folder is another diary";

  // The socket stands in a folder that only the user may enter.
  struct stat st {};
  const fs::path socketFolder = fs::path(first.SocketPath()).parent_path();
  ASSERT_EQ(lstat(socketFolder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);

  { const DiaryFolder letGo = std::move(first); }
  EXPECT_TRUE(DiaryFolder::Hold("enlace").Held()) << "the folder is free once its run let it go";
}

// A runtime folder that another user made first, or that others may write, is never used: no
// lock is taken in it, nothing is made there, and the refusal names it. Another user's folder
// is made by root before the case runs again as the user.
TEST_F(DiaryFolderTest, ARuntimeFolderOfAnotherUserOrThatOthersMayWriteIsRefused) {
  const char* const kPlanted = "TARVEL_PLANTED_RUNTIME";
  struct Planted {
    fs::path folder;
    ~Planted() {
      if (folder.empty()) return;
      unsetenv("TARVEL_PLANTED_RUNTIME");
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } planted;
  if (geteuid() == 0 && !std::getenv(kPlanted)) {
    char made[] = "/tmp/tarvel-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    planted.folder = made;
    chmod(made, 0755);
    fs::create_directory(planted.folder / "mi-tarvel");
    chmod((planted.folder / "mi-tarvel").c_str(), 0777);
    ASSERT_EQ(chown((planted.folder / "mi-tarvel").c_str(), 65533, 65533), 0);
    setenv(kPlanted, made, 1);
  }
  TARVEL_RUN_UNPRIVILEGED();
  // The user's own folder, left open to others.
  fs::create_directory("runtime/mi-tarvel");
  fs::permissions("runtime/mi-tarvel", fs::perms::all);
  std::vector<fs::path> folders{dir_.Path() / "runtime"};
  if (const char* other = std::getenv(kPlanted)) folders.emplace_back(other);
  for (const fs::path& runtime : folders) {
    SCOPED_TRACE(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const DiaryFolder folder = DiaryFolder::Hold("diario");
    EXPECT_FALSE(folder.Held());
    EXPECT_EQ(folder.SocketPath(), "");
    EXPECT_EQ(folder.Refusal(),
              "la carpeta " + (runtime / "mi-tarvel").string() +
                  " es de otro usuario o la pueden escribir otros, y no se usa para abrir el "
                  "diario: b\xF3rrela, o defina XDG_RUNTIME_DIR con una carpeta solo suya, y "
                  "vuelva a intentarlo.");
    EXPECT_FALSE(AskHolder(folder).ToRaise(100ms));
    EXPECT_TRUE(fs::is_empty(runtime / "mi-tarvel")) << "nothing made there";
  }
}

// The folder is known by its device and inode, not by a name: renamed while held, or reached
// through a bind mount (where the system allows one), it is the same diary with the same socket.
TEST_F(DiaryFolderTest, TheFolderIsHeldByItsIdentityNotByItsName) {
  const DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  fs::rename("diario", "renombrado");
  const DiaryFolder renamed = DiaryFolder::Hold("renombrado");
  EXPECT_FALSE(renamed.Held());
  EXPECT_EQ(renamed.SocketPath(), first.SocketPath());

  fs::create_directory("montaje");
  if (mount(fs::absolute("renombrado").c_str(), fs::absolute("montaje").c_str(), nullptr, MS_BIND,
            nullptr) != 0) {
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  }
  const DiaryFolder mounted = DiaryFolder::Hold("montaje");
  EXPECT_FALSE(mounted.Held());
  EXPECT_EQ(mounted.SocketPath(), first.SocketPath());
  umount2(fs::absolute("montaje").c_str(), MNT_DETACH);
}

// A folder the user may enter and write but not list (0300) cannot be opened; it is held all the
// same, and a second start on it reaches the first.
TEST_F(DiaryFolderTest, AFolderThatMayNotBeListedIsHeldAllTheSame) {
  TARVEL_RUN_UNPRIVILEGED();
  fs::permissions("diario", fs::perms::owner_write | fs::perms::owner_exec);
  DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  int raised = 0;
  HolderAnswers answers(first);
  answers.AnswerRaiseRequests([&] { ++raised; });
  auto asked = std::async(std::launch::async, [] {
    const DiaryFolder second = DiaryFolder::Hold("enlace/../diario");
    return !second.Held() && AskHolder(second).ToRaise(10s);
  });
  while (asked.wait_for(0ms) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(asked.get());
  EXPECT_EQ(raised, 1);
  fs::permissions("diario", fs::perms::owner_all);
}

TEST_F(DiaryFolderTest, ASecondStartAsksTheHolderToRaiseItsWindow) {
  DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  int raised = 0;
  HolderAnswers answers(first);
  answers.AnswerRaiseRequests([&] { ++raised; });

  // The second start waits for its answer; the holder answers in its event loop.
  auto asked = std::async(std::launch::async,
                          [] { return AskHolder(DiaryFolder::Hold("enlace")).ToRaise(10s); });
  while (asked.wait_for(0ms) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(asked.get());
  EXPECT_EQ(raised, 1);
}

TEST_F(DiaryFolderTest, AHolderThatDoesNotAnswerLeavesTheSecondStartWithNoAnswer) {
  const DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  // Its socket listens, but nothing ever takes a connection from it.
  const int stuck = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::strcpy(at.sun_path, first.SocketPath().c_str());
  ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(stuck, 8), 0);
  EXPECT_FALSE(AskHolder(DiaryFolder::Hold("enlace")).ToRaise(300ms));
  // Its queue full of starts that were never answered, a further start still gives up in time
  // instead of waiting for a place in the queue.
  std::vector<int> queued;
  for (int i = 0; i < 256; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, first.SocketPath().c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    queued.push_back(fd);
  }
  EXPECT_LT(queued.size(), 256u) << "the queue never filled";
  EXPECT_FALSE(AskHolder(DiaryFolder::Hold("enlace")).ToRaise(300ms));
  for (const int fd : queued) close(fd);
  close(stuck);
  unlink(first.SocketPath().c_str());
  // A held folder asks no one.
  EXPECT_FALSE(AskHolder(first).ToRaise(300ms));
}

// The socket carries bytes both ways and says nothing of its own: what a request and its answer
// are is the caller's. An answer that waits is told to stop when the answering stops, which
// waits for it.
TEST_F(DiaryFolderTest, TheSocketCarriesTheCallersBytesUntilTheAnsweringStops) {
  DiaryFolder first = DiaryFolder::Hold("diario");
  ASSERT_TRUE(first.Held());
  std::promise<void> waiting;
  std::atomic<bool> stopped = false;
  first.AnswerRequests([&](const local_socket::Socket& client, std::stop_token stopping) {
    const auto deadline = local_socket::Clock::now() + 10s;
    char asked = 0;
    if (!local_socket::ReadExactly(client.Get(), &asked, 1, deadline)) return;
    if (asked == 'e') {
      local_socket::SendAll(client.Get(), "eco\n", 4, deadline);
      return;
    }
    waiting.set_value();
    while (!stopping.stop_requested()) std::this_thread::sleep_for(10ms);
    stopped = true;
  });
  const DiaryFolder second = DiaryFolder::Hold("enlace");
  const auto until = local_socket::Clock::now() + 10s;
  const local_socket::Socket echo = second.ReachHolder(until);
  ASSERT_TRUE(echo);
  ASSERT_TRUE(local_socket::SendAll(echo.Get(), "e", 1, until));
  std::string answer;
  ASSERT_TRUE(local_socket::ReadLine(echo.Get(), answer, 16, until));
  EXPECT_EQ(answer, "eco");

  const local_socket::Socket stays = second.ReachHolder(until);
  ASSERT_TRUE(stays);
  ASSERT_TRUE(local_socket::SendAll(stays.Get(), "w", 1, until));
  waiting.get_future().wait();
  first.StopAnswering();
  EXPECT_TRUE(stopped);
  // A held folder reaches no one.
  EXPECT_FALSE(first.ReachHolder(local_socket::Clock::now() + 100ms));
}

}  // namespace
