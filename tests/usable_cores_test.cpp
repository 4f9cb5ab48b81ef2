// SPDX-License-Identifier: MIT
// The engine's part count from the cores the process may use: its CPU affinity under a cgroup's
// CPU quota. ctest runs this suite once more under taskset -c 0, where the one usable core must
// take the plain path.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <thread>

#include "platform/runtime/engine/Engine.h"
#include "platform/runtime/engine/UsableCores.h"

namespace {

TEST(UsableCoresTest, AffinityUnderAQuota) {
  struct Case {
    std::size_t affinity;
    std::string_view cpuMax;
    std::size_t cores;
  };
  const Case cases[] = {
      {4, "", 4},                       // no cgroup v2 file
      {4, "max 100000\n", 4},           // no quota
      {15, "200000 100000\n", 2},       // two cores' worth
      {15, "150000 100000\n", 2},       // a core and a half: rounded up
      {15, "50000 100000\n", 1},        // half a core
      {15, "1000 100000\n", 1},         // a sliver: still one
      {2, "800000 100000\n", 2},        // a quota above the affinity leaves the affinity
      {1, "max 100000\n", 1},           // taskset -c 0
      {0, "", 1},                       // affinity unknown
      {0, "300000 100000", 1},          // no newline; the unknown affinity still one
      {8, "400000 200000", 2},          // another period
      {8, "max", 8},                    // no period: no limit read
      {8, "abc 100000\n", 8},           // unreadable texts add no limit
      {8, "0 100000\n", 8},             //
      {8, "100000 0\n", 8},             //
      {8, "-100000 100000\n", 8},       //
      {8, "100000 100000 extra\n", 8},  //
  };
  for (const Case& c : cases)
    EXPECT_EQ(UsableCores(c.affinity, c.cpuMax), c.cores)
        << "affinity " << c.affinity << ", cpu.max \"" << c.cpuMax << '"';
}

// The machine's engine, as the program makes it: never more parts than this process may use, and
// on one usable core the plain path everywhere.
TEST(UsableCoresTest, TheEngineRunsNoMorePartsThanUsableCores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const auto affinity = static_cast<std::size_t>(CPU_COUNT(&set));
  const std::size_t usable = ProcessUsableCores();
  EXPECT_GE(usable, 1u);
  EXPECT_LE(usable, affinity);

  const Engine& engine = CurrentEngine();
  const std::size_t most = std::min<std::size_t>(usable, 8);
  EXPECT_EQ(engine.Limits().parts, most);
  constexpr std::size_t kHuge = std::size_t{1} << 40;
  for (const Pass pass : {Pass::kPlain, Pass::kBusy, Pass::kBesideAnother})
    EXPECT_LE(engine.PartsFor(kHuge, kHuge, pass), most);
  EXPECT_EQ(engine.PartsFor(kHuge, kHuge, Pass::kBusy), most);
  if (usable == 1) {
    EXPECT_EQ(engine.WriteParts(kHuge), 1u);
    // Both sides of a merge are counted here, one after the other.
    std::thread::id first, second;
    engine.BothAtOnce(
        kHuge, [&] { first = std::this_thread::get_id(); },
        [&] { second = std::this_thread::get_id(); });
    EXPECT_EQ(first, std::this_thread::get_id());
    EXPECT_EQ(second, std::this_thread::get_id());
  }
  // A test's fast engine that sets no count settles on the same one.
  EXPECT_EQ(MakeFastEngine({})->Limits().parts, most);
}

}  // namespace
