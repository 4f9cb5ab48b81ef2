// SPDX-License-Identifier: MIT
// A second start hands a calendar file to the run that holds the folder: the holder gets the path
// in its event loop and its one-line answer goes back; a holder that takes no imports, and a path
// the request cannot carry, give no answer, and the raise requests go on as before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "platform/runtime/DiaryFolder.h"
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

TEST_F(DiaryFolderImportTest, TheHolderGetsThePathAndItsAnswerGoesBack) {
  DiaryFolder holder = DiaryFolder::Hold("diario");
  ASSERT_TRUE(holder.Held());
  int raised = 0;
  std::vector<std::string> paths;
  holder.AnswerRaiseRequests([&] { ++raised; });
  holder.AnswerImportRequests([&](const std::string& path) {
    paths.push_back(path);
    return "0Añadidas: 2; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.";
  });

  const auto answer = WhileTheHolderAnswers(
      [] { return DiaryFolder::Hold("diario").AskHolderToImport("/tmp/invitación 1.ics", 10s); });
  EXPECT_EQ(answer, "0Añadidas: 2; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.");
  EXPECT_EQ(paths, std::vector<std::string>{"/tmp/invitación 1.ics"});
  EXPECT_TRUE(
      WhileTheHolderAnswers([] { return DiaryFolder::Hold("diario").AskHolderToRaise(10s); }));
  EXPECT_EQ(raised, 1);

  // A line break would end the request early: such a path is never sent.
  EXPECT_EQ(DiaryFolder::Hold("diario").AskHolderToImport("/tmp/a\nb.ics", 300ms), std::nullopt);
  EXPECT_EQ(paths.size(), 1u);
  // A held folder asks no one.
  EXPECT_EQ(holder.AskHolderToImport("/tmp/x.ics", 300ms), std::nullopt);
}

TEST_F(DiaryFolderImportTest, AHolderThatTakesNoImportsGivesNoAnswer) {
  DiaryFolder holder = DiaryFolder::Hold("diario");
  ASSERT_TRUE(holder.Held());
  holder.AnswerRaiseRequests([] {});
  const auto answer = WhileTheHolderAnswers(
      [] { return DiaryFolder::Hold("diario").AskHolderToImport("/tmp/x.ics", 2s); });
  EXPECT_EQ(answer, std::nullopt);
}

}  // namespace
