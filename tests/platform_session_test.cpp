// SPDX-License-Identifier: MIT
// Which platform Qt is asked for: xcb when there is an X display and the user chose none, given
// as Qt's own argument so that the environment, which started programs inherit, stays the user's;
// and whether Qt then runs on xcb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/PlatformSession.h"
#include "support/ScopedVariable.h"

namespace {

TEST(PlatformArguments, AskForXcbOnlyOnAnXDisplayWhenTheUserChoseNoPlatform) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* name;
    std::optional<std::string> platform;
    std::optional<std::string> display;
    Args arguments;
    Args expected;
  };
  const std::vector<Case> cases = {
      {"X display, no choice",
       std::nullopt,
       ":1",
       {"mi-tarvel"},
       {"mi-tarvel", "-platform", "xcb"}},
      {"the program's own arguments stay after it",
       std::nullopt,
       ":1",
       {"mi-tarvel", "uno"},
       {"mi-tarvel", "-platform", "xcb", "uno"}},
      {"an empty QT_QPA_PLATFORM is no choice",
       "",
       ":1",
       {"mi-tarvel"},
       {"mi-tarvel", "-platform", "xcb"}},
      {"the user's QT_QPA_PLATFORM", "wayland", ":1", {"mi-tarvel"}, {"mi-tarvel"}},
      {"the user's -platform",
       std::nullopt,
       ":1",
       {"mi-tarvel", "-platform", "offscreen"},
       {"mi-tarvel", "-platform", "offscreen"}},
      {"the user's --platform",
       std::nullopt,
       ":1",
       {"mi-tarvel", "--platform", "wayland"},
       {"mi-tarvel", "--platform", "wayland"}},
      {"no X display", std::nullopt, std::nullopt, {"mi-tarvel"}, {"mi-tarvel"}},
      {"an empty DISPLAY", std::nullopt, "", {"mi-tarvel"}, {"mi-tarvel"}},
  };
  for (const Case& c : cases) {
    ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
    ScopedVariable display("DISPLAY", c.display);
    Args arguments = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    EXPECT_EQ(PlatformArguments(static_cast<int>(arguments.size()), argv.data()), c.expected)
        << c.name;
    EXPECT_EQ(Variable("QT_QPA_PLATFORM"), c.platform) << c.name << ": the environment changed";
  }
}

}  // namespace
