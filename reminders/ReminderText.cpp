// SPDX-License-Identifier: MIT
#include "reminders/ReminderText.h"

#include "book/AppointmentStore.h"
#include "platform/runtime/CodePage1252.h"

namespace {

QString CountOf(qsizetype n) {
  return n == 1 ? QStringLiteral("1 cita") : QStringLiteral("%1 citas").arg(n);
}

QString UnreadableLines(qsizetype n) {
  return n == 1 ? QStringLiteral("1 línea sin fecha legible")
                : QStringLiteral("%1 líneas sin fecha legible").arg(n);
}

// Shown holds only the first few lines of a day while count covers them all, so 5 shown of 7 adds
// "… y 2 más". Only the descriptions are escaped, since the closing line is the program's own
// text.
QStringList Part(const QStringList& shown, qsizetype count, bool markup) {
  QStringList lines;
  for (const QString& line : shown) lines << (markup ? line.toHtmlEscaped() : line);
  if (count > shown.size()) lines << QStringLiteral("… y %1 más").arg(count - shown.size());
  return lines;
}

QStringList Shown(const DigestDay& day) {
  QStringList lines;
  for (const std::string& line : day.first) lines << ShownDescription(DescriptionOfLine(line));
  return lines;
}

}  // namespace

// The empty check comes first, so a description made only of spaces is not replaced by the
// placeholder.
QString ShownDescription(std::string_view description) {
  QString text = FromCp1252(description);
  if (text.isEmpty()) return QStringLiteral("(sin descripción)");
  // D-Bus strings end at a NUL: the user sees the rest, and where it was.
  text.replace(QChar(0), QChar(0x2400));
  // 80 characters stay whole; 81 become the first 79 plus "…". Trimming keeps a space from
  // standing before the "…", so the result can be shorter than the limit.
  if (text.size() > kReminderLineLength)
    text = text.left(kReminderLineLength - 1).trimmed() + QChar(0x2026);
  return text;
}

QString ReminderText::Body(bool serverReadsMarkup) const {
  QStringList lines = Part(today, todayCount, serverReadsMarkup);
  if (tomorrowCount > 0) {
    // With nothing today, tomorrow is the summary itself.
    if (todayCount > 0) lines << QString() << QStringLiteral("Mañana: ") + CountOf(tomorrowCount);
    lines << Part(tomorrow, tomorrowCount, serverReadsMarkup);
  }
  if (unreadable > 0) {
    // The blank line only separates: when unreadable lines are all there is, the body starts with
    // their count.
    if (!lines.isEmpty()) lines << QString();
    lines << UnreadableLines(unreadable);
  }
  return lines.join('\n');
}

std::optional<ReminderText> ReminderTextFor(const DiaryDigest& digest) {
  ReminderText text;
  text.today = Shown(digest.today);
  text.todayCount = static_cast<qsizetype>(digest.today.count);
  text.tomorrow = Shown(digest.tomorrow);
  text.tomorrowCount = static_cast<qsizetype>(digest.tomorrow.count);
  text.unreadable = static_cast<qsizetype>(digest.unreadable);
  // Unreadable lines alone still give a notification: 0 today, 0 tomorrow and 3 unreadable is
  // headed "Hoy: 0 citas". With 2 tomorrow the heading is "Mañana: 2 citas", and Body adds the
  // unreadable count.
  if (text.todayCount > 0 || (text.tomorrowCount == 0 && text.unreadable > 0))
    text.summary = QStringLiteral("Hoy: ") + CountOf(text.todayCount);
  else if (text.tomorrowCount > 0)
    text.summary = QStringLiteral("Mañana: ") + CountOf(text.tomorrowCount);
  else
    return std::nullopt;
  return text;
}

// Goes through a digest so that the window's list gets the same day matching, line limit and
// wording as the file.
std::optional<ReminderText> ReminderTextFor(const TStrings& upcoming, TDateTime today) {
  DiaryDigest digest(today);
  for (int i = 0; i < upcoming.Count(); ++i) digest.Add(upcoming.Get(i));
  // A list a load filled holds no unreadable line.
  digest.unreadable = 0;
  return ReminderTextFor(digest);
}
