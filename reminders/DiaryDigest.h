// SPDX-License-Identifier: MIT
#pragma once
// What a reminder keeps of a diary, read line by line and never held whole: for today and for
// tomorrow, how many appointments and the first few in the list's order; the lines of both days
// whose description starts with a time of day ("10:30 Dentista"); and how many lines had no
// readable date. A diary of any size costs a few lines of memory.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/DateTime.h"

// Each day keeps at most this many lines to show, then only counts.
inline constexpr std::size_t kDigestLinesPerDay = 5;
// Of a line, a reminder shows at most its key, ";" and 255 characters of description.
inline constexpr std::size_t kDigestLineBytes = 10 + 1 + 255;
// Timed lines kept for the two days; more are counted in timedCut, never kept.
inline constexpr std::size_t kDigestTimedLines = 2000;

struct DigestDay {
  std::vector<std::string> first;  // stored lines, cut to kDigestLineBytes, in the list's order
  std::size_t count = 0;
};

struct TimedLine {
  std::chrono::sys_days day;
  std::chrono::minutes time;  // from the day's midnight
  std::string line;           // the stored line, cut as above
};

class DiaryDigest {
 public:
  explicit DiaryDigest(TDateTime today);

  // One stored line of the diary, in any order.
  void Add(std::string_view storedLine);

  std::chrono::sys_days Today() const { return today_; }
  DigestDay today;
  DigestDay tomorrow;
  std::vector<TimedLine> timed;  // in the order they were read
  std::size_t timedCut = 0;
  std::size_t unreadable = 0;

 private:
  std::chrono::sys_days today_;
  std::chrono::year_month_day todayYmd_;
  std::chrono::year_month_day tomorrowYmd_;
};

// The time of day a description starts with ("HH:MM " then text, or "HH:MM" alone), in minutes;
// -1 when it starts with none.
int TimeOfDescription(std::string_view description);

// Reads "Calendario.ddt" of the current folder into a digest for today; a missing file is an
// empty diary. Throws EInOutError: the open's, a read's, or "File access denied (es una
// carpeta)" for a folder of that name.
DiaryDigest ReadDiaryDigest(TDateTime today);
