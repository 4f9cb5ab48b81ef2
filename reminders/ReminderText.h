// SPDX-License-Identifier: MIT
#pragma once
// What the desktop notification of a day says: how many appointments today holds, their
// descriptions one a line in the list's order, and tomorrow's as a second part.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/TStrings.h"

struct ReminderText {
  QString summary;       // "Hoy: 2 citas"
  QStringList today;     // the descriptions as shown, each cut to a line's length
  QStringList tomorrow;  // the same for the next day

  // The lines under the summary. A server that reads markup in bodies gets the descriptions'
  // markup characters escaped, so a description is always shown as typed.
  QString Body(bool serverReadsMarkup) const;
};

// A shown line holds at most this many characters, "…" included.
inline constexpr int kReminderLineLength = 80;
// Each part shows at most this many descriptions, then how many more there are.
inline constexpr int kReminderLinesPerDay = 5;

// The notification for today from the upcoming appointments (stored lines in their order);
// nullopt when neither today nor tomorrow holds one. Lines of other days, earlier ones included,
// are left out.
std::optional<ReminderText> ReminderTextFor(const TStrings& upcoming, TDateTime today);
