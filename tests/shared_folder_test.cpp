// SPDX-License-Identifier: MIT
// Other local users: a link that another user planted in a shared sticky folder is never written
// through, by any of the program's writers, while the user's own links and the folder owner's are
// followed as the kernel's own rule would; and a write killed half-way leaves a temporary file
// that the next write beside it removes, while a live write's is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/TextFile.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;   // the unprivileged user the tests run as
constexpr uid_t kOther = 65533;  // another local user, who plants the links
constexpr const char* kFixtureMark = "TARVEL_SHARED_FOLDERS";

std::set<std::string> EntriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

void Plant(const fs::path& link, const fs::path& to, uid_t owner) {
  fs::create_symlink(to, link);
  ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
}

// Made by root before the test runs again as the user: a shared sticky folder (1777, root's) and
// a plain folder everyone may write (0777), each holding links that point into the user's home;
// the home holds a file that must never change.
class SharedFolders {
 public:
  SharedFolders() {
    char base[] = "/tmp/tarvel-shared-XXXXXX";
    if (!mkdtemp(base)) return;
    base_ = base;
    chmod(base, 0755);
    fs::create_directory(base_ / "sticky");
    chmod((base_ / "sticky").c_str(), 01777);
    fs::create_directory(base_ / "open");
    chmod((base_ / "open").c_str(), 0777);
    fs::create_directory(base_ / "home");
    WriteFileBytes((base_ / "home" / "secret").string(), "victim\n");
    for (const char* folder : {"sticky", "open"}) {
      Plant(base_ / folder / "planted.ics", base_ / "home" / "secret", kOther);
      Plant(base_ / folder / "own.ics", base_ / "home" / (std::string(folder) + "-own"), kUser);
      Plant(base_ / folder / "folders.ics", base_ / "home" / (std::string(folder) + "-root"), 0);
      // The user's own link to another user's link: the second hop is the planted one.
      Plant(base_ / folder / "hop.ics", "planted.ics", kUser);
    }
    chown((base_ / "home").c_str(), kUser, kUser);
    chown((base_ / "home" / "secret").c_str(), kUser, kUser);
    chmod((base_ / "home").c_str(), 0700);
    setenv(kFixtureMark, base, 1);
  }
  ~SharedFolders() {
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
    unsetenv(kFixtureMark);
  }
  SharedFolders(const SharedFolders&) = delete;
  SharedFolders& operator=(const SharedFolders&) = delete;

 private:
  fs::path base_;
};

// The writers of the program, each writing "new\n" to a path.
struct Writer {
  const char* what;
  std::function<void(const std::string&)> write;
};
const Writer kWriters[] = {
    {"a text file",
     [](const std::string& path) {
       TextFile file(path);
       file.Rewrite();
       file.Write("new\n");
       file.Close();
     }},
    {"a whole file", [](const std::string& path) { ReplaceFile(path, "new\n", 0600); }},
    {"an addition", [](const std::string& path) { AppendToFile(path, "new\n", 0600); }},
};

class SharedFolderTest : public testing::Test {
 protected:
  // Root makes the folders; the user's run finds them through the environment.
  std::optional<SharedFolders> MadeByRoot() {
    if (geteuid() == 0 && !std::getenv(kFixtureMark)) return std::make_optional<SharedFolders>();
    return std::nullopt;
  }
  static fs::path Base() { return std::getenv(kFixtureMark); }
};

TEST_F(SharedFolderTest, ALinkAnotherUserPlantedInAStickyFolderIsNeverWrittenThrough) {
  if (geteuid() != 0 && !std::getenv(kFixtureMark))
    GTEST_SKIP() << "only root can plant a link of another user";
  const auto folders = MadeByRoot();
  TARVEL_RUN_UNPRIVILEGED();
  const fs::path base = Base();
  ASSERT_EQ(geteuid(), kUser);
  const std::set<std::string> sticky = EntriesOf(base / "sticky");
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.what);
    for (const char* link : {"planted.ics", "hop.ics"}) {
      SCOPED_TRACE(link);
      const std::string path = (base / "sticky" / link).string();
      try {
        writer.write(path);
        ADD_FAILURE() << "written through";
      } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 5);
        EXPECT_EQ(error.Message(), "\xAB" + (base / "sticky" / "planted.ics").string() +
                                       "\xBB es un enlace de otro usuario en una carpeta "
                                       "compartida; no se sigue");
      }
      EXPECT_EQ(ReadFileBytes((base / "home" / "secret").string()), "victim\n");
      EXPECT_EQ(EntriesOf(base / "home"), std::set<std::string>{"secret"}) << "nothing beside it";
      EXPECT_EQ(EntriesOf(base / "sticky"), sticky);
      EXPECT_TRUE(fs::is_symlink(base / "sticky" / link));
    }
  }
}

// The kernel's rule and no more: the user's own links and the folder owner's are followed in the
// sticky folder, and in a folder without the sticky bit every link is.
TEST_F(SharedFolderTest, OwnLinksFolderOwnersLinksAndPlainFoldersAreFollowed) {
  if (geteuid() != 0 && !std::getenv(kFixtureMark))
    GTEST_SKIP() << "only root can plant a link of another user";
  const auto folders = MadeByRoot();
  TARVEL_RUN_UNPRIVILEGED();
  const fs::path base = Base();
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.what);
    for (const char* folder : {"sticky", "open"}) {
      fs::remove(base / "home" / (std::string(folder) + "-own"));
      fs::remove(base / "home" / (std::string(folder) + "-root"));
      writer.write((base / folder / "own.ics").string());
      writer.write((base / folder / "folders.ics").string());
      EXPECT_EQ(ReadFileBytes((base / "home" / (std::string(folder) + "-own")).string()), "new\n");
      EXPECT_EQ(ReadFileBytes((base / "home" / (std::string(folder) + "-root")).string()), "new\n");
      EXPECT_TRUE(fs::is_symlink(base / folder / "own.ics"));
    }
    fs::remove(base / "home" / "secret");
    writer.write((base / "open" / "planted.ics").string());
    EXPECT_EQ(ReadFileBytes((base / "home" / "secret").string()), "new\n");
  }
}

// --- What a killed write leaves ---

TEST(LeftoverTemporaryTest, ADeadWritesTemporaryGoesAtTheNextWriteAndALiveOnesStays) {
  ScratchDir dir;
  // A run killed at the rename, its whole new content written: its temporary file stays.
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    CrashAtFileOperation(FileOp::Rename);
    TextFile file("citas.ics");
    file.Rewrite();
    file.Write(std::string(1 << 20, 'x'));
    file.Close();
    _exit(0);
  }
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCrashStatus);
  ASSERT_EQ(EntriesOf(".").size(), 1u);
  ASSERT_TRUE(EntriesOf(".").begin()->starts_with(".citas.ics.mi-tarvel."));
  // Another file's, of a run killed while it wrote that one.
  WriteFileBytes(".otra.ics.mi-tarvel.Dead01", "partial");
  // A write under way beside the same file, in another run: its temporary file is locked (a lock
  // of another open counts as another run's).
  WriteFileBytes(".citas.ics.Live01", "partial");
  const int live = open(".citas.ics.Live01", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.what);
    writer.write("citas.ics");
    EXPECT_EQ(EntriesOf("."), (std::set<std::string>{".citas.ics.Live01", "citas.ics"}));
  }
  close(live);
  ReplaceFile("citas.ics", "new\n", 0600);
  EXPECT_EQ(EntriesOf("."), std::set<std::string>{"citas.ics"});
}

}  // namespace
