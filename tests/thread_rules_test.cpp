// SPDX-License-Identifier: MIT
// The rules of what one thread at a time may use, as the program checks them: a collator, the
// settings' collation, and the line a list that shares its rests made last.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/runtime/Collation.h"
#include "platform/runtime/OneUserAtATime.h"
#include "platform/runtime/TStrings.h"

namespace {

TEST(OneUserAtATimeDeathTest, AUseFromASecondThreadWhileOneIsUnderWayStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  OneUserAtATime thing;
  EXPECT_DEATH(
      {
        const OneUserAtATime::Use first(thing, "the thing");
        std::thread([&] { const OneUserAtATime::Use second(thing, "the thing"); }).join();
      },
      "the thing used by two threads at once");
  // One use after the other, from any thread, and nested uses of one thread are no fault.
  {
    const OneUserAtATime::Use outer(thing, "the thing");
    const OneUserAtATime::Use inner(thing, "the thing");
  }
  std::thread([&] { const OneUserAtATime::Use later(thing, "the thing"); }).join();
  const OneUserAtATime::Use again(thing, "the thing");
}

TEST(OneUserAtATimeDeathTest, ACollatorComparingOnTwoThreadsAtOnceStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetCollationLocale("es_ES");
  static_assert(!std::is_copy_constructible_v<RestCollator>, "a collator is not shared");
  const RestCollator collator;
  // Long rests that differ at their end: each comparison takes a while.
  const std::u16string a = std::u16string(20000, u'e') + u'a';
  const std::u16string b = std::u16string(20000, u'e') + u'b';
  EXPECT_DEATH(
      {
        // Comparisons on both threads for up to ten seconds: two soon overlap, also on one core.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::thread other([&] {
          while (std::chrono::steady_clock::now() < until) collator.Compare(a, b);
        });
        while (std::chrono::steady_clock::now() < until) collator.Compare(b, a);
        other.join();
      },
      "a part's collator used by two threads at once");
  SetCollationLocale("");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(SharedRestsDeathTest, AViewKeptPastTheNextGetIsReportedUnderTheAddressSanitizer) {
  if (!kAddressSanitizer) GTEST_SKIP() << "only the address sanitizer sees freed memory read";
  TStrings hidden;
  hidden.Fill(2, 0, [](std::size_t i, std::string& out) {
    out += "2024-03-0" + std::to_string(i + 1) + ";a description long enough for the heap";
  });
  TStrings shown;
  shown.FillSharing(hidden, 11, 255, [](std::size_t, std::string& out) { out += "05/03/2024 "; });
  ASSERT_FALSE(shown.ReadableInParts());
  EXPECT_DEATH(
      {
        const std::string_view first = shown.Get(0);
        shown.Get(1);
        volatile char c = first[3];
        (void)c;
      },
      "heap-use-after-free");
  // Read before the next Get, the view is whole.
  EXPECT_EQ(std::string(shown.Get(1)), "05/03/2024 a description long enough for the heap");
}

}  // namespace
