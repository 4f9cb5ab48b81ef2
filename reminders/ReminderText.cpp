// SPDX-License-Identifier: MIT
#include "reminders/ReminderText.h"

#include <chrono>

#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

QString CountOf(qsizetype n) {
  return n == 1 ? QStringLiteral("1 cita") : QStringLiteral("%1 citas").arg(n);
}

// A description as one line of the notification: whole when it fits, else cut with "…".
QString Shown(std::string_view description) {
  QString text = FromCp1252(description);
  if (text.isEmpty()) return QStringLiteral("(sin descripción)");
  if (text.size() > kReminderLineLength)
    text = text.left(kReminderLineLength - 1).trimmed() + QChar(0x2026);
  return text;
}

QStringList Part(const QStringList& descriptions, bool markup) {
  QStringList lines;
  for (qsizetype i = 0; i < descriptions.size() && i < kReminderLinesPerDay; ++i)
    lines << (markup ? descriptions[i].toHtmlEscaped() : descriptions[i]);
  if (descriptions.size() > kReminderLinesPerDay)
    lines << QStringLiteral("… y %1 más").arg(descriptions.size() - kReminderLinesPerDay);
  return lines;
}

}  // namespace

QString ReminderText::Body(bool serverReadsMarkup) const {
  QStringList lines = Part(today, serverReadsMarkup);
  if (!tomorrow.isEmpty()) {
    if (!lines.isEmpty()) lines << QString();
    lines << QStringLiteral("Mañana: ") + CountOf(tomorrow.size());
    lines << Part(tomorrow, serverReadsMarkup);
  }
  return lines.join('\n');
}

std::optional<ReminderText> ReminderTextFor(const TStrings& upcoming, TDateTime today) {
  using std::chrono::days;
  using std::chrono::sys_days;
  const std::chrono::year_month_day hoy = DateToYmd(today);
  const std::chrono::year_month_day manana{sys_days(hoy) + days(1)};
  ReminderText text;
  for (int i = 0; i < upcoming.Count(); ++i) {
    const std::string_view line = upcoming.Get(i);
    std::chrono::year_month_day dia;
    try {
      dia = DayOfStoredLine(line);
    } catch (const EConvertError&) {
      continue;  // a list a load filled holds none; a reminder never stops at one
    }
    if (dia == hoy) text.today << Shown(DescriptionOfLine(line));
    if (dia == manana) text.tomorrow << Shown(DescriptionOfLine(line));
  }
  if (text.today.isEmpty() && text.tomorrow.isEmpty()) return std::nullopt;
  text.summary = QStringLiteral("Hoy: ") + CountOf(text.today.size());
  return text;
}
