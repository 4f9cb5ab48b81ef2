// SPDX-License-Identifier: MIT
#include "caldav/SyncJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"

namespace {

// Appends the whole text and flushes it, or says why not.
void Append(const std::filesystem::path& file, const std::string& text,
            const std::string& whatStays) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    throw SyncError("no se puede escribir " + file.string() + " (" + std::strerror(errno) +
                    "): " + whatStays);
  std::size_t written = 0;
  int fault = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fault = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (fault == 0 && ::fsync(fd) != 0) fault = errno;
  ::close(fd);
  if (fault != 0)
    throw SyncError("no se puede escribir " + file.string() + " (" + std::strerror(fault) +
                    "): " + whatStays);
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
  if (lines.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "# %Y-%m-%d %H:%M:%S: el servidor ya no las tiene\r\n",
                &local);
  std::string text = stamp;
  for (const std::string& line : lines) text += line + "\r\n";
  Append(RemovedLinesJournal(diaryFolder), text,
         "las citas que el servidor ya no tiene se quedan en el diario");
}

void JournalRemovedEvents(const std::filesystem::path& diaryFolder,
                          const std::vector<QByteArray>& calendars) {
  std::string text;
  for (const QByteArray& calendar : calendars) {
    text.append(calendar.constData(), static_cast<std::size_t>(calendar.size()));
    if (!calendar.endsWith('\n')) text += "\r\n";
  }
  if (text.empty()) return;
  Append(RemovedEventsJournal(diaryFolder), text,
         "no se quita nada del servidor hasta que se pueda guardar lo que se quita");
}
