// SPDX-License-Identifier: MIT
// Text files: the line reader, the atomic writer, the I/O errors and the locks between instances.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/TextFile.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// The end is tested before each read, because ReadLn at the end gives an empty line that would be
// taken for one of the file's.
Lines ReadAllLines(const std::string& name) {
  TextFile file(name);
  file.Reset();
  Lines lines;
  while (!file.Eof()) lines.push_back(file.ReadLn());
  file.Close();
  return lines;
}

// Close is what puts the new content in place; without it the destructor would abandon the write.
// An EInOutError from any step passes to the caller, which the error tests rely on.
void WriteAllLines(const std::string& name, const Lines& lines) {
  TextFile file(name);
  file.Rewrite();
  for (const auto& line : lines) file.WriteLn(line);
  file.Close();
}

// What the current directory holds: a write must leave no temporary file behind.
std::set<std::string> Entries() {
  // A set, so comparisons do not depend on the order in which the directory lists its entries.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// status() follows symbolic links, so for a link this is the mode of the file it names.
std::filesystem::perms Mode(const std::string& name) {
  return std::filesystem::status(name).permissions();
}

// Code and message are both compared, since different errors share a code: 5 goes with "File
// access denied" and with "I/O error 5". An exception of another type is not caught here and fails
// the test through gtest.
void ExpectIoError(const std::function<void()>& operation, int code, const std::string& message) {
  try {
    operation();
    ADD_FAILURE() << "no EInOutError";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, code);
    EXPECT_EQ(error.Message(), message);
  }
}

// Another process holding a lock on a file while the object lives.
class LockInOtherProcess {
 public:
  // Forks a child that takes the lock and reports through one pipe, then sleeps on the other. The
  // constructor returns only after the report, so the lock is held when the test goes on.
  LockInOtherProcess(const std::string& name, int operation) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // With its own copy of the write end open, the child's read below would not see the parent
      // close the pipe and would never end.
      close(release[1]);
      const int fd = open(name.c_str(), O_RDONLY);
      // LOCK_NB turns a refused lock into a 0 in the report; a waiting flock would leave the
      // parent stuck in its read.
      const char held = fd >= 0 && flock(fd, operation | LOCK_NB) == 0 ? 1 : 0;
      if (write(ready[1], &held, 1) != 1) _exit(1);
      char c;
      if (read(release[0], &c, 1) < 0) _exit(1);  // Holds on until the parent lets go.
      // _exit, not exit: the forked copy must not run the parent's exit handlers or flush its
      // buffered output again.
      _exit(0);
    }
    // Closed before the read, so that a child which dies without reporting ends the read with 0
    // bytes, taken below as "not locked".
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char held = 0;
    if (read(ready[0], &held, 1) != 1) held = 0;
    close(ready[0]);
    if (held != 1) ADD_FAILURE() << "the other process could not lock " << name;
  }
  // Closing the pipe ends the child's read, and the child's exit drops its lock. The wait makes
  // sure the lock is gone when the destructor returns, and leaves no zombie.
  ~LockInOtherProcess() {
    close(release_);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would close the same descriptor and wait for the same child twice.
  LockInOtherProcess(const LockInOtherProcess&) = delete;
  LockInOtherProcess& operator=(const LockInOtherProcess&) = delete;

 private:
  pid_t pid_ = -1;
  // The parent's write end of the release pipe. Nothing is written to it; closing it is the
  // signal.
  int release_ = -1;
};

// Whether another process could take this lock on the file now.
bool OtherProcessCanLock(const std::string& name, int operation) {
  // Asks from a forked child with an open of its own, and reads the answer from its exit code. A
  // lock the child gets ends with it, so the probe leaves none behind. Its exit does not drop the
  // parent's lock either: the parent still holds that descriptor open.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(name.c_str(), O_RDONLY);
    _exit(fd >= 0 && flock(fd, operation | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A file that cannot be opened also counts as not lockable.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TextFileTest : public testing::Test {
 protected:
  // Faults are set through free functions and outlive a test, so they are cleared on both sides: a
  // test that stops at a failed ASSERT leaves none to the next. The destructor's body runs before
  // dir_ is destroyed, so the folder is cleared up without faults too.
  TextFileTest() { ClearFileFaults(); }
  ~TextFileTest() override { ClearFileFaults(); }
  // Tests name their files relative to the current directory and expect Entries() to show nothing
  // but what they made.
  ScratchDir dir_;
};

// --- Reading ---

TEST_F(TextFileTest, ReadsLinesByTheLineEndRules) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // Ctrl-Z is byte 26, written \032 because an octal escape ends after three digits: "\032b" is
  // two bytes, while the hex form "\x1ab" would swallow the b. The s suffix in the last case keeps
  // the leading zero byte, at which a plain literal would end.
  const std::vector<Case> cases = {
      {"LF ends a line", "a\nb\n", {"a", "b"}},
      {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
      {"a lone CR is dropped", "a\rb\r\nc\r", {"ab", "c"}},
      {"a last line without a break is read whole", "a\r\nlast", {"a", "last"}},
      {"empty lines stay", "\r\n\nx\r\n\r\n", {"", "", "x", ""}},
      {"an empty file has no line", "", {}},
      {"Ctrl-Z at a line start ends the file", "a\r\n\032b\r\nc\r\n", {"a"}},
      {"Ctrl-Z as the first byte", "\032a\r\n", {}},
      {"Ctrl-Z inside a line is a byte", "a\032b\r\nc", {"a\032b", "c"}},
      {"after a lone CR the line goes on", "a\r\032b", {"a\032b"}},
      {"every other byte is kept", "\0\xe9\x81\t \r\n"s, {"\0\xe9\x81\t "s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("f.ddt", c.bytes);
    EXPECT_EQ(ReadAllLines("f.ddt"), c.lines);
  }
}

TEST_F(TextFileTest, ReadsLinesOfAnyLengthAcrossItsBuffer) {
  // One line of a million bytes, followed by a short one that shows the reader picks up at the
  // right place after it.
  const std::string huge(1'000'000, 'x');
  WriteFileBytes("f.ddt", huge + "\r\nend");
  EXPECT_EQ(ReadAllLines("f.ddt"), (Lines{huge, "end"}));

  // Lines of every length up to 96 put the CR LF at every place of the buffer's edges; each line's
  // offset must still be right.
  Lines lines;
  std::string bytes;
  std::vector<std::uint64_t> offsets;
  // Lengths run from 0 to 96 and start again, so the first lines are "", "b" and "cc" at offsets
  // 0, 2 and 5, and the fourth starts at 9. One round takes 4850 bytes; all 12,000 lines make
  // about 600 KB.
  for (int i = 0; i < 12'000; ++i) {
    offsets.push_back(bytes.size());
    lines.push_back(std::string(i % 97, static_cast<char>('a' + i % 26)));
    bytes += lines.back() + "\r\n";
  }
  WriteFileBytes("f.ddt", bytes);
  TextFile file("f.ddt");
  file.Reset();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_FALSE(file.Eof()) << i;
    // Asked after Eof(), whose look ahead must not move the offset; LastLineOffset must then name
    // the same place once the line is read. ASSERT stops at the first wrong line, where EXPECT
    // could report thousands.
    ASSERT_EQ(file.NextLineOffset(), offsets[i]) << i;
    ASSERT_EQ(file.ReadLn(), lines[i]) << i;
    ASSERT_EQ(file.LastLineOffset(), offsets[i]) << i;
  }
  EXPECT_TRUE(file.Eof());
}

TEST_F(TextFileTest, AtTheEndReadLnGivesAnEmptyLineAndEofStays) {
  // Offsets: "ab" and its CR LF take 0 to 3, "cd" and its LF 4 to 6, "ef" and its CR LF 7 to 10,
  // so the Ctrl-Z that ends the text is at 11.
  WriteFileBytes("f.ddt", "ab\r\ncd\nef\r\n\032rest\r\n");
  TextFile file("f.ddt");
  file.Reset();
  EXPECT_EQ(file.ReadLn(), "ab");
  EXPECT_EQ(file.LastLineOffset(), 0u);
  EXPECT_EQ(file.ReadLn(), "cd");
  EXPECT_EQ(file.LastLineOffset(), 4u);
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadLn(), "ef");
  EXPECT_EQ(file.LastLineOffset(), 7u);
  // Twice, because neither Eof nor ReadLn may step over the Ctrl-Z and bring up "rest"; the offset
  // stays on it.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.ReadLn(), "");
    EXPECT_EQ(file.LastLineOffset(), 11u);
  }
  file.Close();

  // Without the end test the last line is read, then empty texts.
  WriteFileBytes("f.ddt", "100\r\n");
  // The same object is opened again after Close and must start from the new content, with no end
  // mark left over from the first reading.
  file.Reset();
  EXPECT_EQ(file.ReadLn(), "100");
  EXPECT_EQ(file.ReadLn(), "");
}

TEST_F(TextFileTest, ReadFileBytesFromGivesTheRawRestOfTheFile) {
  const std::string bytes = "ab\r\n\032cd\rx";
  WriteFileBytes("f.ddt", bytes);
  EXPECT_EQ(ReadFileBytesFrom("f.ddt", 0), bytes);
  // Offset 4 is the Ctrl-Z itself: it ends the text for ReadLn, but here it is a byte like the
  // others.
  EXPECT_EQ(ReadFileBytesFrom("f.ddt", 4), bytes.substr(4));
  EXPECT_EQ(ReadFileBytesFrom("f.ddt", bytes.size()), "");
  // An offset beyond the end gives an empty text and no error.
  EXPECT_EQ(ReadFileBytesFrom("f.ddt", bytes.size() + 10), "");

  // Made of Ctrl-Z alone, so a raw read that stopped at one anywhere would come back short.
  const std::string big(300'000, '\032');
  WriteFileBytes("big.ddt", big);
  EXPECT_EQ(ReadFileBytesFrom("big.ddt", 1), big.substr(1));
}

TEST_F(TextFileTest, ReadBytesGoesOnWhereTheLinesStoppedAndAfterASeek) {
  // A byte 26 is one of the bytes; what a line read left in the buffer comes first.
  std::string bytes = "ab\r\n\032cd\rx\n";
  for (int i = 0; i < 200'000; ++i) bytes += static_cast<char>('a' + i % 26);
  WriteFileBytes("f.ddt", bytes);
  TextFile file("f.ddt");
  file.Reset();
  EXPECT_EQ(file.ReadLn(), "ab");
  std::string rest;
  char piece[50'000];
  // The loop ends when ReadBytes gives 0. The first piece must start at offset 4, though the line
  // read has probably buffered bytes beyond it.
  for (std::size_t n; (n = file.ReadBytes(piece, sizeof piece)) > 0;) {
    rest.append(piece, n);
    // Raw reads move the line offset too: the 4 bytes of the first line plus all that was read
    // since.
    EXPECT_EQ(file.NextLineOffset(), 4 + rest.size());
  }
  EXPECT_EQ(rest, bytes.substr(4));
  EXPECT_EQ(file.ReadBytes(piece, sizeof piece), 0u);

  // Seeks back after the end was reached, which must clear the end state.
  file.SeekLine(5);
  ASSERT_EQ(file.ReadBytes(piece, 4), 4u);
  EXPECT_EQ(std::string(piece, 4), "cd\rx");
  // The four bytes stop just before the LF at 9, so the next line is empty, and the one after it
  // is everything from 10 on.
  EXPECT_EQ(file.ReadLn(), "");
  EXPECT_EQ(file.ReadLn(), bytes.substr(10));
}

TEST_F(TextFileTest, FileExistsForAnythingButAFolder) {
  WriteFileBytes("f.ddt", "");
  std::filesystem::create_directory("d.ddt");
  ASSERT_EQ(mkfifo("p.ddt", 0600), 0);
  // The folder "gone" does not exist. The link itself does, but FileExists answers for what it
  // names.
  std::filesystem::create_symlink("gone/f.ddt", "dangling.ddt");
  EXPECT_TRUE(FileExists("f.ddt"));
  EXPECT_TRUE(FileExists("p.ddt")) << "found, so that its load reports it";
  EXPECT_FALSE(FileExists("d.ddt"));
  EXPECT_FALSE(FileExists("missing.ddt"));
  EXPECT_FALSE(FileExists("dangling.ddt"));
}

// --- Writing ---

TEST_F(TextFileTest, WriteLnEndsLinesWithCrLfAndWriteAddsNothing) {
  // Longer than the new content, so that a tail left from the old file would show.
  WriteFileBytes("f.ddt", "an old content that is longer than the new one\r\n");
  TextFile file("f.ddt");
  file.Rewrite();
  file.Write("a");
  file.WriteLn("b");
  file.WriteLn("");
  // Bytes that the reader treats specially go out as they are. The s suffix gives the text its
  // length, so the closing zero byte is written too.
  file.Write("\032\r\xff\n\0"s);
  file.Close();
  EXPECT_EQ(ReadFileBytes("f.ddt"), "ab\r\n\r\n\032\r\xff\n\0"s);

  WriteAllLines("new.ddt", {"100", "-4"});
  EXPECT_EQ(ReadFileBytes("new.ddt"), "100\r\n-4\r\n");
  // Rewrite and Close with no line between them still replace the old content, with an empty file.
  WriteAllLines("new.ddt", {});
  EXPECT_EQ(ReadFileBytes("new.ddt"), "");
  EXPECT_EQ(Entries(), (std::set<std::string>{"f.ddt", "new.ddt"}));
}

TEST_F(TextFileTest, UntilCloseTheOldFileStaysAndAnUnclosedWriteIsAbandoned) {
  WriteFileBytes("f.ddt", "old\r\n");
  {
    TextFile file("f.ddt");
    // 100,000 lines of 21 bytes with their CR LF, about 2.1 MB.
    file.Rewrite();
    // Far more than one buffer, so part of it has been written out already.
    for (int i = 0; i < 100'000; ++i) file.WriteLn("2024-05-01;una cita");
    EXPECT_EQ(ReadFileBytes("f.ddt"), "old\r\n");
  }
  // The block ended without Close: the destructor must drop the new content and its temporary
  // file, and raise nothing.
  EXPECT_EQ(ReadFileBytes("f.ddt"), "old\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
}

// Runs of a list's lines and lines of their own, in any order, empty runs among them, a line
// longer than a buffer, also in place: the file is what WriteLn line by line writes.
TEST_F(TextFileTest, RunsOfLinesAreWrittenAsLineByLine) {
  // Must come first, as it returns from the test when the suite runs as root. Root could still
  // create files in the folder closed below, and the writes in place would not be met.
  TARVEL_RUN_UNPRIVILEGED();
  TStrings list;
  for (int i = 0; i < 5; ++i) list.Insert(i, "line " + std::to_string(i));
  // 3 MiB in one line.
  const std::string longLine(3 << 20, 'l');
  using Run = TextFile::LineRun;
  const auto of = [&](int first, int last) {
    return Run{.lines = &list, .first = first, .last = last, .line = {}};
  };
  // A null list marks a run that brings its own single line; first and last then stay 0.
  const auto one = [](std::string_view line) {
    return Run{.lines = nullptr, .first = 0, .last = 0, .line = line};
  };
  const struct {
    const char* name;
    std::vector<Run> runs;
    Lines expected;
  } cases[] = {
      {"no runs", {}, {}},
      {"the whole list", {of(0, 5)}, {"line 0", "line 1", "line 2", "line 3", "line 4"}},
      {"lines of their own first, last and between",
       {one("a"), of(0, 2), one("b"), one(""), of(3, 5), one("c")},
       {"a", "line 0", "line 1", "b", "", "line 3", "line 4", "c"}},
      {"empty runs", {of(2, 2), one("a"), of(5, 5)}, {"a"}},
      {"out of order", {of(4, 5), of(0, 1)}, {"line 4", "line 0"}},
      {"a line longer than a buffer",
       {of(0, 1), one(longLine), of(1, 2)},
       {"line 0", longLine, "line 1"}},
  };
  for (const bool inPlace : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ""));
      std::string expected;
      for (const auto& line : c.expected) expected += line + "\r\n";
      WriteFileBytes("f.ddt", "old\r\n");
      // Without write permission on the folder no temporary file can be made beside f.ddt, which
      // itself stays writable, so the write has to go in place.
      if (inPlace)
        std::filesystem::permissions(
            ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      {
        TextFile file("f.ddt");
        file.Rewrite();
        file.WriteLns(c.runs);
        file.Close();
      }
      // Given back before the next round, and so that the scratch folder can be emptied at the
      // end.
      std::filesystem::permissions(".", std::filesystem::perms::owner_all);
      // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both texts, up to 3 MiB each,
      // on a mismatch.
      EXPECT_TRUE(ReadFileBytes("f.ddt") == expected);
    }
  }
}

TEST_F(TextFileTest, LinesWrittenInPartsAreTheLinesOfOneWrite) {
  TARVEL_RUN_UNPRIVILEGED();
  // Lines of many lengths, an empty one and one longer than a write's buffer among them, so that
  // parts end inside buffers and at a long line.
  TStrings list;
  for (int i = 0; i < 3000; ++i) {
    list.Insert(i, i == 1700 ? std::string(3 << 20, 'x')
                   : i == 20 ? std::string()
                             : std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26));
  }
  // A list that reads the rests of another's lines: its Get serves one thread at a time.
  TStrings sharing;
  sharing.FillSharing(list, 2, 1000,
                      [](std::size_t i, std::string& out) { out += std::to_string(i % 10); });
  // The two lists must differ here, or the loop below would test the same way of writing twice:
  // one can be read in parts, the other cannot, and both must give the bytes of a plain write.
  ASSERT_TRUE(list.ReadableInParts());
  ASSERT_FALSE(sharing.ReadableInParts());
  for (const TStrings* lines : {&list, &sharing}) {
    std::string expected = "head\r\n";
    for (int i = 0; i < lines->Count(); ++i) expected += std::string(lines->Get(i)) + "\r\n";
    expected += "tail";
    for (const bool inPlace : {false, true}) {
      // One part is the plain case, and 3000 lines do not divide evenly by 7, so the parts cannot
      // all be of one size.
      for (const std::size_t parts :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(std::string(lines == &list ? "own lines" : "shared rests") +
                     (inPlace ? ", in place" : "") + ", parts " + std::to_string(parts));
        WriteFileBytes("f.ddt", "old\r\n");
        if (inPlace)
          std::filesystem::permissions(
              ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // One counter for each line. The callback may run on several threads at once, hence the
        // lock around it.
        std::vector<int> seen(static_cast<std::size_t>(lines->Count()), 0);
        std::mutex seenLock;
        {
          TextFile file("f.ddt");
          file.Rewrite();
          // Text written before and after the parts: they must start behind what is already
          // buffered, and the tail must land after the last of them.
          file.Write("head\r\n");
          // The callback gets a range whose last is not included, like a run's.
          file.WriteLnsInParts(*lines, parts, [&](int first, int last) {
            const std::lock_guard lock(seenLock);
            for (int i = first; i < last; ++i) ++seen[static_cast<std::size_t>(i)];
          });
          file.Write("tail");
          file.Close();
        }
        std::filesystem::permissions(".", std::filesystem::perms::owner_all);
        EXPECT_TRUE(ReadFileBytes("f.ddt") == expected);
        // Counts the ones, so a line handed over twice is caught as well as one left out: either
        // makes the count fall short.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), lines->Count())
            << "every line is handed over once";
      }
    }
  }
}

TEST_F(TextFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  // Enough lines that buffers are written out while lines are still being written.
  const Lines lines(10'000, "2031-01-01;new");
  std::string written;
  for (const auto& line : lines) written += line + "\r\n";
  const std::string old = "2030-01-01;old\r\n";
  TStrings list;
  for (const auto& line : lines) list.Add(line);
  // Line by line, a list's lines handed to the system from its store, the same in parts (which
  // also seek), and runs of them with a line of their own between.
  const std::set<FileOp> failing = {FileOp::Open,  FileOp::Stat,  FileOp::Write, FileOp::Sync,
                                    FileOp::Chmod, FileOp::Close, FileOp::Rename};
  std::set<FileOp> failingInParts = failing;
  failingInParts.insert(FileOp::Seek);
  const struct {
    const char* name;
    std::function<void()> write;
    const std::set<FileOp>& failedBy;
  } writers[] = {{"WriteLn", [&] { WriteAllLines("f.ddt", lines); }, failing},
                 {"WriteLns",
                  [&] {
                    TextFile file("f.ddt");
                    file.Rewrite();
                    file.WriteLns(list);
                    file.Close();
                  },
                  failing},
                 {"WriteLnsInParts",
                  [&] {
                    TextFile file("f.ddt");
                    file.Rewrite();
                    file.WriteLnsInParts(list, 4, {});
                    file.Close();
                  },
                  failingInParts},
                 {"WriteLns of runs",
                  [&] {
                    const TextFile::LineRun runs[] = {
                        {.lines = &list, .first = 0, .last = 6000, .line = {}},
                        {.lines = nullptr, .first = 0, .last = 0, .line = lines[6000]},
                        {.lines = &list, .first = 6001, .last = 10'000, .line = {}}};
                    TextFile file("f.ddt");
                    file.Rewrite();
                    file.WriteLns(runs);
                    file.Close();
                  },
                  failing}};
  for (const auto& [writerName, write, failedBy] : writers) {
    SCOPED_TRACE(writerName);

    // Every call of every operation in turn, until the write makes no more calls of it.
    std::set<FileOp> failedTheWrite;
    for (const FileOp op : kFileOps) {
      // nth picks which call of the operation fails. If a write makes three such calls, rounds 1
      // to 3 fail and round 4 meets no fault, succeeds and ends the loop. An operation whose
      // failure does no harm ends it in round 1 and is not recorded.
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(FileOpName(op)) + " #" + std::to_string(nth));
        // Each round starts from the old content, as the last round of the operation before has
        // replaced it.
        WriteFileBytes("f.ddt", old);
        FailFileOperation(op, EIO, nth);
        // Stays empty when the write succeeds; the check below uses that to tell the two outcomes
        // apart.
        std::string error;
        try {
          write();
        } catch (const EInOutError& e) {
          error = e.Message();
        }
        // Cleared before the checks: a fault not yet reached could otherwise strike while the
        // result is being read.
        ClearFileFaults();
        // Holds for both outcomes: the temporary file is renamed on success and removed on
        // failure.
        EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
        if (error.empty()) {
          // The fault was never reached, or the write went on without what failed.
          EXPECT_EQ(ReadFileBytes("f.ddt"), written);
          break;
        }
        EXPECT_EQ(error, "I/O error 5");
        EXPECT_EQ(ReadFileBytes("f.ddt"), old);
        failedTheWrite.insert(op);
      }
    }
    // A lock the file system refuses only loses the protection; without a temporary file beside
    // it the file is written in place.
    EXPECT_EQ(failedTheWrite, failedBy);
  }
}

TEST_F(TextFileTest, TheNewFileKeepsTheOldPermissionBits) {
  using std::filesystem::perms;
  WriteFileBytes("f.ddt", "old\r\n");
  // Mode 0640. The group's read bit is the telling one, since a private temporary file would not
  // have it.
  std::filesystem::permissions("f.ddt", perms::owner_read | perms::owner_write | perms::group_read);
  WriteAllLines("f.ddt", {"new"});
  EXPECT_EQ(ReadFileBytes("f.ddt"), "new\r\n");
  EXPECT_EQ(Mode("f.ddt"), perms::owner_read | perms::owner_write | perms::group_read);

  // A new file gets what the umask leaves, not the private mode of a temporary file.
  const mode_t previous = umask(022);
  WriteAllLines("new.ddt", {"x"});
  umask(previous);
  EXPECT_EQ(Mode("new.ddt"),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

TEST_F(TextFileTest, WritingThroughASymbolicLinkReplacesTheFileItNames) {
  std::filesystem::create_directory("real");
  WriteFileBytes("real/f.ddt", "old\r\n");
  std::filesystem::create_symlink("real/f.ddt", "f.ddt");
  WriteAllLines("f.ddt", {"new"});
  // Still a link: renaming the new file onto the name as given would have replaced the link and
  // left real/f.ddt old.
  EXPECT_TRUE(std::filesystem::is_symlink("f.ddt"));
  EXPECT_EQ(ReadFileBytes("real/f.ddt"), "new\r\n");

  // A link to a file that is not there yet (through a second link) makes that file.
  std::filesystem::create_symlink("real/g.ddt", "hop.ddt");
  // g.ddt leads to hop.ddt and that to real/g.ddt. Both links must survive, and only the last name
  // is made.
  std::filesystem::create_symlink("hop.ddt", "g.ddt");
  WriteAllLines("g.ddt", {"first"});
  EXPECT_TRUE(std::filesystem::is_symlink("g.ddt"));
  EXPECT_TRUE(std::filesystem::is_symlink("hop.ddt"));
  EXPECT_EQ(ReadFileBytes("real/g.ddt"), "first\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"real", "f.ddt", "g.ddt", "hop.ddt"}));
  std::set<std::string> real;
  // The folder of the target is listed as well, because a temporary file would be made beside the
  // file and not beside the link.
  for (const auto& e : std::filesystem::directory_iterator("real"))
    real.insert(e.path().filename().string());
  EXPECT_EQ(real, (std::set<std::string>{"f.ddt", "g.ddt"})) << "no temporary left beside them";
}

TEST_F(TextFileTest, ALinkIntoAFolderThatIsNotThereIsLeftAsItIs) {
  std::filesystem::create_symlink("unmounted/share/f.ddt", "f.ddt");
  // The missing part is the folder, so the error is 3 and not the 2 of a missing file. The link
  // must not be replaced by a regular file: that would hide the real one once its folder is back.
  ExpectIoError([] { WriteAllLines("f.ddt", {"new"}); }, 3, "Invalid filename");
  EXPECT_TRUE(std::filesystem::is_symlink("f.ddt"));
  EXPECT_EQ(std::filesystem::read_symlink("f.ddt"), "unmounted/share/f.ddt");
  EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
}

// Each is refused at once: an open that waited for a FIFO's other end would freeze the program.
TEST_F(TextFileTest, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkfifo("fifo.ddt", 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative name keeps the path within the short, fixed size of sun_path. The bind below
  // creates the socket's entry in the folder.
  std::strcpy(address.sun_path, "socket.ddt");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A link to an existing device, since making a device node takes root.
  std::filesystem::create_symlink("/dev/null", "device.ddt");
  std::filesystem::create_symlink("fifo.ddt", "link-to-fifo.ddt");
  for (const char* name : {"fifo.ddt", "socket.ddt", "device.ddt", "link-to-fifo.ddt"}) {
    SCOPED_TRACE(name);
    // They exist for FileExists yet cannot be opened, so the user gets an error and not the
    // silence of a missing file.
    EXPECT_TRUE(FileExists(name));
    ExpectIoError([&] { ReadAllLines(name); }, 5, "File access denied");
    ExpectIoError([&] { ReadFileBytesFrom(name, 0); }, 5, "File access denied");
    ExpectIoError([&] { WriteAllLines(name, {"x"}); }, 5, "File access denied");
  }
  close(sock);
  // What a FIFO or a device stands for is left alone, and a regular file beside them is written.
  EXPECT_TRUE(std::filesystem::is_fifo("fifo.ddt"));
  EXPECT_TRUE(std::filesystem::is_symlink("device.ddt"));
  WriteAllLines("f.ddt", {"ok"});
  EXPECT_EQ(ReadAllLines("f.ddt"), Lines{"ok"});
}

TEST_F(TextFileTest, OnlyOurOwnLeftoverTemporariesAreRemoved) {
  // Beside f.ddt, earlier runs' names; anywhere in the folder, the marked ones of any file.
  for (const char* name : {".f.ddt.Ab12Cd", ".f.ddt.zzzzzz", ".f.ddt.Ab12C", ".f.ddt.Ab12Cde",
                           ".f.ddt.Ab-2Cd", ".g.ddt.Ab12Cd", "f.ddt.Ab12Cd", "f.ddt", "notes.txt",
                           ".g.ics.mi-tarvel.Ab12Cd", ".f.ddt.mi-tarvel.x1y2z3",
                           ".mi-tarvel.Ab12Cd", ".g.ics.mi-tarvel.Ab12", "g.ics.mi-tarvel.Ab12Cd"})
    WriteFileBytes(name, "x");
  // This folder and the link below have names that fit the pattern; they stay because they are not
  // regular files.
  std::filesystem::create_directory(".f.ddt.Dir123");
  std::filesystem::create_symlink("f.ddt", ".f.ddt.Link12");
  RemoveLeftoverTemporaries("f.ddt");
  EXPECT_EQ(Entries(), (std::set<std::string>{".f.ddt.Ab12C", ".f.ddt.Ab12Cde", ".f.ddt.Ab-2Cd",
                                              ".g.ddt.Ab12Cd", "f.ddt.Ab12Cd", "f.ddt", "notes.txt",
                                              ".f.ddt.Dir123", ".f.ddt.Link12", ".mi-tarvel.Ab12Cd",
                                              ".g.ics.mi-tarvel.Ab12", "g.ics.mi-tarvel.Ab12Cd"}));
}

// --- Errors ---

TEST(InOutErrorTest, ErrnoValuesMapToTheProgramsErrors) {
  struct Case {
    int err;
    int code;
    const char* message;
  };
  // An errno without an entry of its own keeps its number as the code, as ENOSPC does with Linux's
  // 28. EIO shares code 5 with a denied access, but not the message.
  const Case cases[] = {
      {ENOENT, 2, "File not found"},         {ENOTDIR, 3, "Invalid filename"},
      {ENAMETOOLONG, 3, "Invalid filename"}, {EMFILE, 4, "Too many open files"},
      {ENFILE, 4, "Too many open files"},    {EACCES, 5, "File access denied"},
      {EPERM, 5, "File access denied"},      {EROFS, 5, "File access denied"},
      {EISDIR, 5, "File access denied"},     {EIO, 5, "I/O error 5"},
      {ENOSPC, ENOSPC, "I/O error 28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const EInOutError error = InOutErrorFromErrno(c.err);
    EXPECT_EQ(error.ErrorCode, c.code);
    EXPECT_EQ(error.Message(), c.message);
  }
  // The code for a file locked by another process; it has its own function and is not made from an
  // errno.
  EXPECT_EQ(SharingViolation().ErrorCode, 32);
  EXPECT_EQ(SharingViolation().Message(), "I/O error 32");
}

TEST_F(TextFileTest, FailingFileOperationsRaiseTheirIoError) {
  // A regular file, so that "x/y" below is a path through something that is not a folder.
  WriteFileBytes("x", "a regular file\r\n");
  WriteFileBytes("f.ddt", "line\r\n");
  std::filesystem::create_directory("d.ddt");
  struct Case {
    const char* what;
    // Without an operation the file system itself brings the error about and err is not used; with
    // one, that operation is made to fail with err.
    std::optional<FileOp> op;
    int err;
    std::function<void()> operation;
    int code;
    const char* message;
  };
  // Gives back the operation and does not run it, so the error arises inside ExpectIoError. The
  // name is kept as a pointer, which is enough for the literals used here.
  const auto reset = [](const char* name) {
    return [name] {
      TextFile file(name);
      file.Reset();
    };
  };
  const auto rewrite = [](const char* name) {
    return [name] {
      TextFile file(name);
      file.Rewrite();
      file.Close();
    };
  };
  const auto readLine = [] {
    TextFile file("f.ddt");
    file.Reset();
    file.ReadLn();
  };
  const auto readRaw = [] { ReadFileBytesFrom("f.ddt", 0); };
  const Case cases[] = {
      {"a missing file", {}, 0, reset("missing.ddt"), 2, "File not found"},
      {"a missing file, raw",
       {},
       0,
       [] { ReadFileBytesFrom("missing.ddt", 0); },
       2,
       "File not found"},
      {"a path through a file, read", {}, 0, reset("x/y"), 3, "Invalid filename"},
      {"a path through a file, written", {}, 0, rewrite("x/y"), 3, "Invalid filename"},
      {"a directory, read", {}, 0, reset("d.ddt"), 5, "File access denied"},
      {"a directory, written", {}, 0, rewrite("d.ddt"), 5, "File access denied"},
      {"too many open files", FileOp::Open, EMFILE, reset("f.ddt"), 4, "Too many open files"},
      {"a device error at open", FileOp::Open, EIO, reset("f.ddt"), 5, "I/O error 5"},
      {"a device error at stat", FileOp::Stat, EIO, reset("f.ddt"), 5, "I/O error 5"},
      {"a device error at a read", FileOp::Read, EIO, readLine, 5, "I/O error 5"},
      {"a device error at a raw read", FileOp::Read, EIO, readRaw, 5, "I/O error 5"},
      {"a device error at a raw seek", FileOp::Seek, EIO, readRaw, 5, "I/O error 5"},
      {"a lock held elsewhere, read", FileOp::Lock, EWOULDBLOCK, readLine, 32, "I/O error 32"},
      {"a lock held elsewhere, written", FileOp::Lock, EWOULDBLOCK, rewrite("f.ddt"), 32,
       "I/O error 32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.op) FailFileOperation(*c.op, c.err);
    ExpectIoError(c.operation, c.code, c.message);
    // Cleared for each case, or a fault that was not used up would hit the next one.
    ClearFileFaults();
  }
  // The failed rewrites must have changed neither file and left nothing beside them.
  EXPECT_EQ(ReadFileBytes("x"), "a regular file\r\n");
  EXPECT_EQ(ReadFileBytes("f.ddt"), "line\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"x", "f.ddt", "d.ddt"}));
}

// --- Permissions, met as a user they apply to ---

TEST_F(TextFileTest, AnUnreadableFileIsAccessDenied) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("f.ddt", "secret\r\n");
  // The owner may write but not read, so a denial here comes from reading alone.
  std::filesystem::permissions("f.ddt", std::filesystem::perms::owner_write);
  ExpectIoError([] { ReadAllLines("f.ddt"); }, 5, "File access denied");
  ExpectIoError([] { ReadFileBytesFrom("f.ddt", 0); }, 5, "File access denied");
}

TEST_F(TextFileTest, AReadOnlyFileIsAccessDeniedAndLeftAsItWas) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("f.ddt", "keep\r\n");
  std::filesystem::permissions("f.ddt", std::filesystem::perms::owner_read);
  // Replacing a file by rename asks for rights on its folder only, so it would succeed on a
  // read-only file; the writer has to respect the file's own mode.
  ExpectIoError([] { WriteAllLines("f.ddt", {"lost"}); }, 5, "File access denied");
  EXPECT_EQ(ReadFileBytes("f.ddt"), "keep\r\n");
  EXPECT_EQ(Mode("f.ddt"), std::filesystem::perms::owner_read);
  EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
}

TEST_F(TextFileTest, ADirectoryThatMayNotBeWrittenGetsNoNewFile) {
  TARVEL_RUN_UNPRIVILEGED();
  std::filesystem::permissions(
      ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // There is no f.ddt yet, so writing in place is no way out, unlike in the next test.
  ExpectIoError([] { WriteAllLines("f.ddt", {"x"}); }, 5, "File access denied");
  EXPECT_FALSE(FileExists("f.ddt"));
}

TEST_F(TextFileTest, AWritableFileInADirectoryThatMayNotBeWrittenIsWrittenInPlace) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("f.ddt", "an old and longer content\r\n");
  std::filesystem::permissions(
      ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    // Given up before its close, the write has not touched the file.
    TextFile file("f.ddt");
    // Here the lines cannot go to a temporary file beside f.ddt, so 300,000 bytes must be held
    // elsewhere until Close.
    file.Rewrite();
    for (int i = 0; i < 50'000; ++i) file.WriteLn("lost");
  }
  EXPECT_EQ(ReadFileBytes("f.ddt"), "an old and longer content\r\n");
  // Shorter than the old content, so writing in place must also cut the file to its new length.
  WriteAllLines("f.ddt", {"new"});
  EXPECT_EQ(ReadFileBytes("f.ddt"), "new\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
}

// --- Locks between instances ---

TEST_F(TextFileTest, AFileAnotherProcessWritesCanBeNeitherReadNorWritten) {
  WriteFileBytes("f.ddt", "old\r\n");
  // Lives to the end of the test's body, so the lock is held for all the checks below.
  LockInOtherProcess other("f.ddt", LOCK_EX);
  ExpectIoError([] { ReadAllLines("f.ddt"); }, 32, "I/O error 32");
  ExpectIoError([] { ReadFileBytesFrom("f.ddt", 0); }, 32, "I/O error 32");
  ExpectIoError([] { WriteAllLines("f.ddt", {"new"}); }, 32, "I/O error 32");
  // flock is advisory: it stops those who ask for a lock, and this helper can still look at the
  // bytes.
  EXPECT_EQ(ReadFileBytes("f.ddt"), "old\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"f.ddt"});
}

TEST_F(TextFileTest, AFileAnotherProcessReadsCanBeReadButNotWritten) {
  WriteFileBytes("f.ddt", "old\r\n");
  // A shared lock goes together with other readers' locks but keeps out the exclusive one that a
  // writer needs.
  LockInOtherProcess other("f.ddt", LOCK_SH);
  EXPECT_EQ(ReadAllLines("f.ddt"), Lines{"old"});
  ExpectIoError([] { WriteAllLines("f.ddt", {"new"}); }, 32, "I/O error 32");
  EXPECT_EQ(ReadFileBytes("f.ddt"), "old\r\n");
}

TEST_F(TextFileTest, AnOpenFileIsLockedAgainstOtherProcesses) {
  WriteFileBytes("f.ddt", "old\r\n");
  {
    TextFile reader("f.ddt");
    reader.Reset();
    // An open reader holds a shared lock: another reader gets in, a writer does not, until Close
    // lets go.
    EXPECT_TRUE(OtherProcessCanLock("f.ddt", LOCK_SH));
    EXPECT_FALSE(OtherProcessCanLock("f.ddt", LOCK_EX));
    reader.Close();
    EXPECT_TRUE(OtherProcessCanLock("f.ddt", LOCK_EX));
  }
  TextFile writer("f.ddt");
  writer.Rewrite();
  writer.WriteLn("new");
  // Even a shared lock is refused, so the writer's is exclusive. The probe opens f.ddt by name, so
  // the lock is on the old file that readers would still find before Close.
  EXPECT_FALSE(OtherProcessCanLock("f.ddt", LOCK_SH));
  writer.Close();
  // By now the name may stand for a new file; that one must not stay locked either.
  EXPECT_TRUE(OtherProcessCanLock("f.ddt", LOCK_EX));
}

}  // namespace
