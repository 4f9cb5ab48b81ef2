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

// Runs the current test again as user and group 65534 when this process is root, and turns the
// child's result into expectations here. The child is the same executable with a filter for one
// test and a marker variable in its environment; its standard output goes to a log that is read
// after it ends.
extern char** environ;

namespace {
constexpr const char* kChildMark = "TARVEL_UNPRIVILEGED_CHILD";

std::string CurrentTestName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}
}  // namespace

bool RanInUnprivilegedChild() {
  if (geteuid() != 0) return false;  // Permissions already apply to us.
  const std::string test = CurrentTestName();
  // The marker stops a child that is still root from starting children without end.
  if (const char* mark = std::getenv(kChildMark); mark && test == mark) {
    ADD_FAILURE() << "still root inside the unprivileged child";
    return true;
  }
  // Resolved here because in the child /proc/self/exe would first name setpriv.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + test;
  std::vector<std::string> args = {
      "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", exe, filter};
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildMark) + "=" + test);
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
  int rc = posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start setpriv: " << rc;
    return true;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(log);
  std::ifstream in(logName);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(logName);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged run of " << test << " failed (status " << status << "):\n"
      << report;
  // A filter that matches no test can also exit with 0, so the report must show that one test
  // passed.
  EXPECT_NE(report.find("[  PASSED  ] 1 test."), std::string::npos)
      << "the unprivileged run did not run " << test << ":\n"
      << report;
  // True even after a failed expectation: the body must not go on as root.
  return true;
}
