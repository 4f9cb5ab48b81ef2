// SPDX-License-Identifier: MIT
#pragma once
// What the desktop notification of a day says: how many appointments today holds, the first of
// their descriptions one a line in the list's order, tomorrow's as a second part, and how many
// lines of the diary had no readable date. With nothing today, tomorrow's part is the heading.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/TStrings.h"
#include "reminders/DiaryDigest.h"

struct ReminderText {
  QString summary;           // "Hoy: 2 citas"
  QStringList today;         // the first descriptions as shown, each cut to a line's length
  qsizetype todayCount = 0;  // all of today's
  QStringList tomorrow;      // the same for the next day
  qsizetype tomorrowCount = 0;
  qsizetype unreadable = 0;  // lines with no readable date, skipped

  // The lines under the summary. A server that reads markup in bodies gets the descriptions'
  // markup characters escaped, so a description is always shown as typed.
  QString Body(bool serverReadsMarkup) const;
};

// A shown line holds at most this many characters, "…" included.
inline constexpr int kReminderLineLength = 80;
// Each part shows at most this many descriptions, then how many more there are.
inline constexpr int kReminderLinesPerDay = static_cast<int>(kDigestLinesPerDay);

// The notification of a digest; nullopt when it has nothing to say (nothing today or tomorrow,
// no unreadable line).
std::optional<ReminderText> ReminderTextFor(const DiaryDigest& digest);
// The same from the upcoming appointments as the window holds them (stored lines in their order).
// Lines of other days, earlier ones included, are left out.
std::optional<ReminderText> ReminderTextFor(const TStrings& upcoming, TDateTime today);

// A description as one line of a notification: whole when it fits, else cut with "…"; a NUL
// shows as "␀".
QString ShownDescription(std::string_view description);
