// SPDX-License-Identifier: MIT
// Writes in place, where no temporary file can be made beside the file: whatever step fails, and
// wherever the run dies, the old content survives: whole in the file, or in the copy that the next
// start puts back. A full disk fails before a byte of the file changes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/InPlaceCopy.h"
#include "platform/runtime/TextFile.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Contents of several buffers each, so that reads and writes come in many steps; the new one
// shorter than the old in one case and longer in the other.
std::string Content(const char* what, int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i)
    bytes += "2031-01-01;" + std::string(what) + std::to_string(i) + "\r\n";
  return bytes;
}

// Compares file contents by size and the first byte that differs, not by printing them.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                     << " were expected, the first difference at byte " << at;
}

void WriteInPlace(const std::string& name, const std::string& bytes) {
  TextFile file(name);
  file.Rewrite();
  file.Write(bytes);
  file.Close();
}

std::vector<std::string> EntriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename());
  return names;
}

void MakeFolderReadOnly() {
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
}

struct Sizes {
  const char* what;
  int oldLines;
  int newLines;
};
const Sizes kSizes[] = {{"the new content is longer", 3'000, 9'000},
                        {"the new content is shorter", 9'000, 3'000}};

class InPlaceWriteTest : public testing::Test {
 protected:
  ~InPlaceWriteTest() override { ClearFileFaults(); }
  ScratchDir dir_;
  fs::path Copies() const { return dir_.StatePath() / "mi-tarvel"; }
};

TEST_F(InPlaceWriteTest, AFailureAtAnyStepLeavesTheOldBytesAndNoCopy) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("f.ddt", "");
  MakeFolderReadOnly();
  for (const Sizes& size : kSizes) {
    SCOPED_TRACE(size.what);
    const std::string old = Content("old", size.oldLines);
    const std::string wanted = Content("new", size.newLines);
    std::set<FileOp> failedOps;
    for (const FileOp op : kFileOps) {
      // The first temporary file, beside the data file, the read-only folder refuses anyway.
      for (int nth = op == FileOp::CreateTemporary ? 2 : 1;; ++nth) {
        SCOPED_TRACE(std::string(FileOpName(op)) + " " + std::to_string(nth));
        WriteFileBytes("f.ddt", old);
        FailFileOperation(op, EIO, nth);
        try {
          WriteInPlace("f.ddt", wanted);
        } catch (const EInOutError& error) {
          EXPECT_EQ(error.Message(), "I/O error 5");
          EXPECT_TRUE(SameBytes(ReadFileBytes("f.ddt"), old));
          EXPECT_EQ(EntriesOf(Copies()), std::vector<std::string>{});
          failedOps.insert(op);
          continue;
        }
        // The write went through: this call of op is not made, or its failure does no harm.
        ClearFileFaults();
        EXPECT_TRUE(SameBytes(ReadFileBytes("f.ddt"), wanted));
        EXPECT_EQ(EntriesOf(Copies()), std::vector<std::string>{});
        break;
      }
    }
    // Reading the old content, making the copy and its record, taking the room, writing,
    // truncating and syncing: each of them has failed.
    EXPECT_EQ(failedOps,
              (std::set<FileOp>{FileOp::Open, FileOp::Stat, FileOp::Read, FileOp::CreateTemporary,
                                FileOp::Write, FileOp::Truncate, FileOp::Allocate, FileOp::Sync,
                                FileOp::Chmod, FileOp::Close, FileOp::Rename}));
  }
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"f.ddt"});
}

// The run dies at each step in turn; the next start finds the old content or the complete new
// one, never a mixture, and no copy is left.
TEST_F(InPlaceWriteTest, ARunThatDiesAtAnyStepIsRepairedAtTheNextStart) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("f.ddt", "");
  MakeFolderReadOnly();
  for (const Sizes& size : kSizes) {
    SCOPED_TRACE(size.what);
    const std::string old = Content("old", size.oldLines);
    const std::string wanted = Content("new", size.newLines);
    int mixed = 0;
    for (const FileOp op : kFileOps) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(FileOpName(op)) + " " + std::to_string(nth));
        WriteFileBytes("f.ddt", old);
        const pid_t pid = fork();
        if (pid == 0) {
          CrashAtFileOperation(op, nth);
          try {
            WriteInPlace("f.ddt", wanted);
          } catch (...) {
            _exit(1);
          }
          _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) {
          // This call of op is never made: the write went through.
          EXPECT_TRUE(SameBytes(ReadFileBytes("f.ddt"), wanted));
          break;
        }
        ASSERT_EQ(WEXITSTATUS(status), kCrashStatus);
        const std::string left = ReadFileBytes("f.ddt");
        if (left != old && left != wanted) ++mixed;
        RestoreInterruptedWrite("f.ddt");
        const std::string now = ReadFileBytes("f.ddt");
        EXPECT_TRUE(now == old || now == wanted) << now.size() << " bytes";
        EXPECT_EQ(EntriesOf(Copies()), std::vector<std::string>{});
      }
    }
    EXPECT_GT(mixed, 0) << "no death left a half-written file: the repair was never needed";
  }
}

TEST_F(InPlaceWriteTest, AStartWithoutACopyLeavesTheFileAlone) {
  WriteFileBytes("f.ddt", "as it is\r\n");
  RestoreInterruptedWrite("f.ddt");
  RestoreInterruptedWrite("missing.ddt");
  EXPECT_EQ(ReadFileBytes("f.ddt"), "as it is\r\n");
}

// --- A full file system: a small tmpfs of our own (mounting needs root) ---

class Mount {
 public:
  explicit Mount(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tarvel-test", at_.c_str(), "tmpfs", 0, "size=512k,mode=0755") == 0;
    error_ = errno;
  }
  ~Mount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  int Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  int error_ = 0;
};

// Fills the file system up to about `room` free bytes.
void FillUpTo(const fs::path& filler, std::size_t room) {
  WriteFileBytes(filler, "");
  const std::string block(4096, 'f');
  for (;;) {
    struct statvfs;
    const auto space = fs::space(filler.parent_path());
    if (space.available <= room) return;
    std::FILE* out = std::fopen(filler.c_str(), "ab");
    const bool whole = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    const bool closed = std::fclose(out) == 0;
    if (!whole || !closed) return;
  }
}

// Runs fn in a child process as the unprivileged user; true when it returned true.
bool AsUnprivilegedChild(const std::function<bool()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(fn() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(InPlaceWriteTest, AFullDiskFailsTheWriteBeforeTheFileChanges) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Mount disk(dir_.Path() / "disk");
  if (!disk.Mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(disk.Error()) << ")";
  fs::permissions(dir_.Path(), fs::perms::others_exec, fs::perm_options::add);
  // The copies go to the test's state folder, outside the full disk, where the child may write.
  fs::create_directories(Copies());
  ASSERT_EQ(chown(dir_.StatePath().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(Copies().c_str(), 65534, 65534), 0);

  const fs::path folder = dir_.Path() / "disk" / "diary";
  fs::create_directory(folder);
  const std::string old = Content("old", 2'000);
  const std::string wanted = Content("new", 8'000);
  WriteFileBytes(folder / "f.ddt", old);
  ASSERT_EQ(chown((folder / "f.ddt").c_str(), 65534, 65534), 0);
  FillUpTo(dir_.Path() / "disk" / "filler", wanted.size() / 2);

  struct Case {
    const char* what;
    fs::perms folderMode;
  };
  const Case cases[] = {
      {"written in place: the folder may not be written",
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec},
      {"through a temporary file", fs::perms::all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(folder, c.folderMode);
    const bool refused = AsUnprivilegedChild([&] {
      try {
        WriteInPlace(folder / "f.ddt", wanted);
      } catch (const EInOutError& error) {
        if (error.Message() != "I/O error 28")
          std::fprintf(stderr, "error: %s\n", error.Message().c_str());
        return error.Message() == "I/O error 28";
      }
      return false;
    });
    EXPECT_TRUE(refused) << "the write did not fail with I/O error 28";
    EXPECT_TRUE(SameBytes(ReadFileBytes(folder / "f.ddt"), old));
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"f.ddt"});
    EXPECT_EQ(EntriesOf(Copies()), std::vector<std::string>{});
  }
}

}  // namespace
