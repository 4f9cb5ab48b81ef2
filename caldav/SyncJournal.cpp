// SPDX-License-Identifier: MIT
#include "caldav/SyncJournal.h"

#include <ctime>

#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Appends the whole text through the program's one writer (the old journal and the new text
// under a new name at once), or says why not and what stays as it was.
void Append(const std::filesystem::path& file, const std::string& text,
            const std::string& whatStays) {
  // A folder that cannot be made shows up as a failed write below, which is where it gets
  // reported.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  try {
    AppendToFile(file.string(), text, 0600);
  } catch (const Exception& written) {
    // The writer's message is in code page 1252, while SyncError carries UTF-8.
    throw SyncError("no se puede escribir " + file.string() + " (" +
                    FromCp1252(written.Message()).toStdString() + "): " + whatStays);
  }
}

}  // namespace

std::filesystem::path RemovedLinesJournal(const std::filesystem::path& diaryFolder) {
  return SyncStateFolder() / ("sync-" + DiaryKey(diaryFolder) + ".removed");
}

std::filesystem::path RemovedEventsJournal(const std::filesystem::path& diaryFolder) {
  return SyncStateFolder() / ("sync-" + DiaryKey(diaryFolder) + ".removed.ics");
}

void JournalRemovedLines(const std::filesystem::path& diaryFolder,
                         const std::vector<std::string>& lines) {
  // Without this an empty list would still add a stamp to the journal.
  if (lines.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  // The stamp takes 52 bytes and its ending null, within the 64; if a longer text did not fit,
  // strftime would leave the buffer's content undefined.
  std::strftime(stamp, sizeof stamp, "# %Y-%m-%d %H:%M:%S: el servidor ya no las tiene\r\n",
                &local);
  std::string text = stamp;
  // Stamp and lines go to Append as one text, so the journal gets the whole batch or none of it.
  for (const std::string& line : lines) text += line + "\r\n";
  Append(RemovedLinesJournal(diaryFolder), text,
         "las citas que el servidor ya no tiene se quedan en el diario");
}

void JournalRemovedEvents(const std::filesystem::path& diaryFolder,
                          const std::vector<QByteArray>& calendars) {
  std::string text;
  for (const QByteArray& calendar : calendars) {
    text.append(calendar.constData(), static_cast<std::size_t>(calendar.size()));
    // A calendar without a final newline gets one, else the next one's first line would run on
    // from its last.
    if (!calendar.endsWith('\n')) text += "\r\n";
  }
  // Each calendar adds at least a line end, so the text is empty only for an empty list.
  if (text.empty()) return;
  Append(RemovedEventsJournal(diaryFolder), text,
         "no se quita nada del servidor hasta que se pueda guardar lo que se quita");
}
