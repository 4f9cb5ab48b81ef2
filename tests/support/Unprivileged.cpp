// SPDX-License-Identifier: MIT
#include "support/Unprivileged.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs the current test a second time as user 65534 when the suite runs as root. The first such
// case copies the running executable and the registered helpers into a folder of /tmp; each case
// then spawns that copy through setpriv, filtered to its own test, and judges it by exit status
// and report. Two environment variables tie the processes together: one holds the test's name, the
// other the folder of copies, where RunnablePath looks. Helpers must be registered before the
// first case, since the copying is done once.
extern char** environ;

namespace {
constexpr const char* kChildMark = "TARVEL_UNPRIVILEGED_CHILD";
constexpr const char* kCopiesMark = "TARVEL_UNPRIVILEGED_COPIES";

// Function-local, so a registration from another source file's initialiser finds the vector built,
// whatever order those files are initialised in.
std::vector<std::string>& Helpers() {
  static std::vector<std::string> helpers;
  return helpers;
}

// Gives "Suite.Name", the form --gtest_filter takes. Needs a running test: outside one
// current_test_info() is null.
std::string CurrentTestName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// The unprivileged user may not enter the checkout's folder (a clone in /root, mode 0700), so it
// runs a copy of this suite in a folder of /tmp that it may enter, made once for the process and
// removed at its end. Empty when the copy cannot be made.
class SuiteCopy {
 public:
  // path_ is set last, so each early return leaves it empty as the sign of failure, while folder_
  // lets the destructor remove a half-made copy.
  SuiteCopy() {
    char folder[] = "/tmp/tarvel-suite-XXXXXX";
    if (!mkdtemp(folder)) return;
    folder_ = folder;
    std::error_code error;
    const std::filesystem::path copy = folder_ / "suite";
    std::filesystem::copy_file("/proc/self/exe", copy, error);
    // mkdtemp makes the folder with mode 0700, which would keep the other user out.
    if (error || chmod(folder, 0755) != 0 || chmod(copy.c_str(), 0755) != 0) return;
    for (const std::string& helper : Helpers()) {
      const std::filesystem::path to = folder_ / std::filesystem::path(helper).filename();
      std::filesystem::copy_file(helper, to, error);
      if (error || chmod(to.c_str(), 0755) != 0) return;
    }
    path_ = copy.string();
  }
  ~SuiteCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  SuiteCopy(const SuiteCopy&) = delete;
  SuiteCopy& operator=(const SuiteCopy&) = delete;
  const std::string& Path() const { return path_; }
  std::string Folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
  std::string path_;
};
}  // namespace

bool RegisterUnprivilegedHelper(const std::string& path) {
  Helpers().push_back(path);
  return true;
}

std::string RunnablePath(const std::string& path) {
  const char* copies = std::getenv(kCopiesMark);
  if (!copies || !std::getenv(kChildMark)) return path;
  return (std::filesystem::path(copies) / std::filesystem::path(path).filename()).string();
}

bool RanInUnprivilegedChild() {
  if (geteuid() != 0) return false;  // Permissions already apply to us.
  const std::string test = CurrentTestName();
  // Only the child carries its own test's name here. Still being root then is a failure; going on
  // would spawn children without end.
  if (const char* mark = std::getenv(kChildMark); mark && test == mark) {
    ADD_FAILURE() << "still root inside the unprivileged child";
    return true;
  }
  static const SuiteCopy suite;
  if (suite.Path().empty()) {
    ADD_FAILURE() << "cannot copy the suite where an unprivileged user may run it";
    return true;
  }
  std::string exe = suite.Path();
  std::string filter = "--gtest_filter=" + test;
  // argv will point into these strings, so they must stay unchanged until the spawn.
  std::vector<std::string> args = {
      "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", exe, filter};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildMark) + "=" + test);
  env.push_back(std::string(kCopiesMark) + "=" + suite.Folder());
  env.push_back("TMPDIR=/tmp");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The child starts in /tmp: the scratch directory of this (root) process is not its own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, "/tmp");
  // Its report, to check that it really ran the test.
  char logName[] = "/tmp/tarvel-unprivileged-XXXXXX";
  const int log = mkstemp(logName);
  if (log < 0) {
    ADD_FAILURE() << "cannot make a log file";
    return true;
  }
  fchmod(log, 0666);
  posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence rc in the message and not errno.
  int rc = posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start setpriv: " << rc;
    return true;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(log);
  // Opened anew by name to read from the start: log shares its file position with the child, which
  // has moved it.
  std::ifstream in(logName);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(logName);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged run of " << test << " failed (status " << status << "):\n"
      << report;
  // A filter that matches nothing can also exit with 0, so the report must count one passed test.
  EXPECT_NE(report.find("[  PASSED  ] 1 test."), std::string::npos)
      << "the unprivileged run did not run " << test << ":\n"
      << report;
  return true;
}
