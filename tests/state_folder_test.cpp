// SPDX-License-Identifier: MIT
// The program's state folder by the XDG Base Directory rules, and the one answer that the copies
// of files written in place, the rescue files, the import ledgers and the sync's state all take.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "caldav/SyncPaths.h"
#include "icalendar/ImportLedger.h"
#include "platform/runtime/RescueFile.h"
#include "platform/runtime/StateFolder.h"
#include "platform/runtime/UserFolders.h"
#include "reminders/LoginAutostart.h"
#include "support/ScopedVariable.h"

namespace {

TEST(StateFolderTest, FollowsTheXdgRules) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string fromDatabase = std::string(user->pw_dir) + "/.local/state/mi-tarvel";
  const struct {
    std::optional<std::string> state, home;
    std::string folder;
  } cases[] = {
      {"/estado", "/casa", "/estado/mi-tarvel"},
      {"/estado///", "/casa", "/estado/mi-tarvel"},
      // A relative or empty XDG_STATE_HOME is to be ignored.
      {"estado", "/casa", "/casa/.local/state/mi-tarvel"},
      {"", "/casa", "/casa/.local/state/mi-tarvel"},
      {std::nullopt, "/casa", "/casa/.local/state/mi-tarvel"},
      // No usable HOME: the user database knows the home folder.
      {std::nullopt, std::nullopt, fromDatabase},
      {std::nullopt, "casa", fromDatabase},
  };
  for (const auto& c : cases) {
    const ScopedVariable state("XDG_STATE_HOME", c.state);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(ProgramStateFolder(), c.folder)
        << c.state.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(StateFolderTest, EveryKeeperUsesIt) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> places[] = {
      {"/estado", "/casa"}, {"relativo", "/casa"}, {std::nullopt, std::nullopt}};
  for (const auto& [state, home] : places) {
    const ScopedVariable stateVariable("XDG_STATE_HOME", state);
    const ScopedVariable homeVariable("HOME", home);
    const std::string folder = ProgramStateFolder();
    EXPECT_EQ(RescueFolder(), folder + "/rescue");
    EXPECT_EQ(SyncStateFolder(), folder);
    EXPECT_EQ(ImportLedger::FileOfCurrentFolder(), folder + "/imports-" + DiaryKey("."));
  }
}

// The configuration's base, for the sync's set-up and the log-in entry alike.
TEST(StateFolderTest, TheConfigurationFollowsTheSameRules) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string fromDatabase = std::string(user->pw_dir) + "/.config";
  const struct {
    std::optional<std::string> config, home;
    std::string folder;
  } cases[] = {
      {"/conf", "/casa", "/conf"},
      {"conf", "/casa", "/casa/.config"},
      {std::nullopt, "/casa", "/casa/.config"},
      {std::nullopt, "casa", fromDatabase},
  };
  for (const auto& c : cases) {
    const ScopedVariable config("XDG_CONFIG_HOME", c.config);
    const ScopedVariable home("HOME", c.home);
    SCOPED_TRACE(c.config.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    EXPECT_EQ(ConfigHome(), c.folder);
    EXPECT_EQ(SyncConfigFolder(), c.folder + "/mi-tarvel");
    EXPECT_EQ(UserAutostartFolder(), c.folder + "/autostart");
  }
}

// The key is in the names of files kept from earlier runs: it must not change.
TEST(StateFolderTest, TheDiaryKeyOfAFolderStaysTheSame) {
  EXPECT_EQ(DiaryKey("/"), "8a5edab282632443219e");  // the SHA-256 of "/", its first ten bytes
  EXPECT_EQ(DiaryKey("/./"), DiaryKey("/"));
}

}  // namespace
