// SPDX-License-Identifier: MIT
#include "reminders/DiaryDigest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Keeps the line among the day's first few, in the list's order: the one that falls off the
// end is forgotten, so a day of a million lines holds five.
void Keep(DigestDay& day, std::string_view line) {
  ++day.count;
  const std::string_view kept = line.substr(0, kDigestLineBytes);
  if (day.first.size() == kDigestLinesPerDay &&
      kAppointmentOrder.Compare(kept, day.first.back()) >= 0)
    return;
  const auto at = std::upper_bound(
      day.first.begin(), day.first.end(), kept,
      [](std::string_view a, const std::string& b) { return kAppointmentOrder.Compare(a, b) < 0; });
  day.first.insert(at, std::string(kept));
  if (day.first.size() > kDigestLinesPerDay) day.first.pop_back();
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int TimeOfDescription(std::string_view d) {
  if (d.size() < 5 || !Digit(d[0]) || !Digit(d[1]) || d[2] != ':' || !Digit(d[3]) || !Digit(d[4]))
    return -1;
  if (d.size() > 5 && d[5] != ' ') return -1;
  const int hours = (d[0] - '0') * 10 + (d[1] - '0');
  const int minutes = (d[3] - '0') * 10 + (d[4] - '0');
  if (hours > 23 || minutes > 59) return -1;
  return hours * 60 + minutes;
}

DiaryDigest::DiaryDigest(TDateTime today)
    : today_(sys_days(DateToYmd(today))), todayYmd_(today_), tomorrowYmd_(today_ + days(1)) {}

void DiaryDigest::Add(std::string_view line) {
  std::chrono::year_month_day day;
  try {
    const std::optional<std::chrono::year_month_day> quick = DateOfUsualKey(line);
    day = quick ? *quick : DayOfStoredLine(line);
  } catch (const EConvertError&) {
    ++unreadable;  // the window would stop at it; a reminder tells of the rest
    return;
  }
  // Compared as calendar dates: most lines are of other days, and cost no day count.
  const bool isToday = day == todayYmd_;
  if (!isToday && day != tomorrowYmd_) return;
  Keep(isToday ? today : tomorrow, line);
  if (const int time = TimeOfDescription(DescriptionOfLine(line)); time >= 0) {
    if (timed.size() < kDigestTimedLines)
      timed.push_back({isToday ? today_ : today_ + days(1), std::chrono::minutes(time),
                       std::string(line.substr(0, kDigestLineBytes))});
    else
      ++timedCut;
  }
}

DiaryDigest ReadDiaryDigest(TDateTime today) {
  DiaryDigest digest(today);
  struct stat st {};
  // A folder of the file's name is no empty diary: the user must hear of it.
  if (::stat(kAppointmentsFile, &st) == 0 && S_ISDIR(st.st_mode)) {
    const EInOutError error = InOutErrorFromErrno(EISDIR);
    throw EInOutError(error.ErrorCode, error.Message() + " (es una carpeta)");
  }
  if (!FileExists(kAppointmentsFile)) return digest;
  TextFile file(kAppointmentsFile);
  file.Reset();
  std::string_view line;
  while (!file.Eof()) {
    file.ReadLnView(line);
    digest.Add(line);
  }
  file.Close();
  return digest;
}
