// SPDX-License-Identifier: MIT
#include "caldav/SyncState.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "book/DateTexts.h"
#include "caldav/DavXml.h"
#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Turns a SyncState into a line-based text file and back, and makes the line hashes and days that
// the state compares by. After this header come "collection", an optional "token", and one "r"
// line per resource, which an "m" line follows when the resource has a master. Fields are parted
// by blanks, so free text is percent-encoded or in base64 to stay one word. SaveSyncState and
// LoadSyncState must agree on this order and encoding.
constexpr std::string_view kHeader = "mi-tarvel-sync 1";

// Only letters, digits and "-._~" stay as they are, so no blank or line end can split a field.
// Decoded undoes it.
QByteArray Encoded(const QString& text) {
  return QUrl::toPercentEncoding(text);
}

QString Decoded(const std::string& text) {
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(text));
}

}  // namespace

std::uint64_t SyncHashOfLine(std::string_view storedLine) {
  // FNV-1a: kept in a file, so it must not change with the library's own hash.
  std::uint64_t hash = 14695981039346656037ull;
  // The cast keeps the hash the same whether char is signed or not: byte 0xC3 goes in as 195,
  // never as a sign-extended -61 that would flip the upper bits too.
  for (const char c : storedLine) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Both a date that does not parse and one that is no real day give 0, which is below every real
// yyyymmdd.
std::int32_t SyncDayOfLine(std::string_view storedLine) {
  try {
    const std::chrono::year_month_day day = DayOfStoredLine(storedLine);
    if (!day.ok()) return 0;
    return DayNumber(day);
  } catch (const Exception&) {
    return 0;
  }
}

bool IsRecurringCalendar(const QByteArray& calendarData) {
  // Property names start a line (a folded line goes on with a blank), in any case.
  for (const QByteArray& line : calendarData.split('\n')) {
    // Six bytes hold the five-letter name and the character after it: "RRULE:" and "rdate;" match,
    // "RRULEX" does not. A folded line starts with a blank, so its text cannot match.
    const QByteArray name = line.left(6).toUpper();
    if (name.startsWith("RRULE") || name.startsWith("RDATE")) {
      const char after = name.size() > 5 ? name[5] : '\0';
      if (after == ':' || after == ';') return true;
    }
  }
  return false;
}

std::filesystem::path SyncStateFile(const std::filesystem::path& diaryFolder) {
  return SyncStateFolder() / ("sync-" + DiaryKey(diaryFolder) + ".state");
}

SyncState LoadSyncState(const std::filesystem::path& diaryFolder, const QString& collectionUrl) {
  SyncState state;
  state.collectionUrl = collectionUrl;
  const std::filesystem::path file = SyncStateFile(diaryFolder);
  std::ifstream in(file);
  if (!in) {
    // No file is the normal first sync: the empty state already carries the collection asked for.
    if (errno == ENOENT) return state;
    throw SyncError("no se puede leer " + file.string() + " (" + std::strerror(errno) + ")");
  }
  std::string line;
  // Another header counts as no state at all, so a new format number makes old files be ignored,
  // not misread.
  if (!std::getline(in, line) || line != kHeader) return state;
  SyncState read;
  QString last;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "collection") {
      std::string url;
      fields >> url;
      read.collectionUrl = Decoded(url);
    } else if (kind == "token") {
      std::string token;
      fields >> token;
      read.syncToken = Decoded(token);
    } else if (kind == "r") {
      std::string url, etag;
      std::size_t count = 0;
      fields >> url >> etag >> count;
      SyncedResource resource;
      resource.url = QUrl(Decoded(url));
      // "-" stands for no ETag; an empty field would let the count slip into its place.
      if (etag != "-")
        resource.etag = QUrl::fromPercentEncoding(QByteArray::fromStdString(etag)).toUtf8();
      // Days are decimal and hashes hexadecimal, hence the switch back after each pair: "2
      // 20250314 1f 20250315 a0" gives two lines with hashes 31 and 160.
      for (std::size_t i = 0; i < count; ++i) {
        SyncedLine synced;
        fields >> synced.day >> std::hex >> synced.hash >> std::dec;
        resource.lines.push_back(synced);
      }
      // One check is enough for the whole line, since a stream that failed once stays failed: a
      // missing address, count or pair all end here.
      if (!fields) throw SyncError("el estado de sincronización " + file.string() + " está dañado");
      last = ResourceKey(resource.url);
      read.resources[last] = std::move(resource);
    } else if (kind == "m") {
      // The master of the resource on the line before.
      std::string data;
      fields >> data;
      // An "m" line with no "r" line before it finds nothing and counts as damage.
      const auto resource = read.resources.find(last);
      if (resource == read.resources.end() || data.empty())
        throw SyncError("el estado de sincronización " + file.string() + " está dañado");
      resource->second.master = QByteArray::fromBase64(QByteArray::fromStdString(data));
    }
  }
  // The state of another collection says nothing of this one.
  if (read.collectionUrl != collectionUrl) return state;
  return read;
}

void SaveSyncState(const std::filesystem::path& diaryFolder, const SyncState& state) {
  std::ostringstream out;
  out << kHeader << "\n";
  out << "collection " << Encoded(state.collectionUrl).toStdString() << "\n";
  if (!state.syncToken.isEmpty()) out << "token " << Encoded(state.syncToken).toStdString() << "\n";
  for (const auto& [key, resource] : state.resources) {
    // The address is encoded twice and Decoded takes off one layer: "a%20b.ics" is stored as
    // "a%2520b.ics" and comes back as "a%20b.ics".
    out << "r " << Encoded(resource.url.toString(QUrl::FullyEncoded)).toStdString() << " "
        << (resource.etag.isEmpty() ? std::string("-")
                                    : QUrl::toPercentEncoding(resource.etag).toStdString())
        << " " << resource.lines.size();
    for (const SyncedLine& synced : resource.lines)
      out << " " << synced.day << " " << std::hex << synced.hash << std::dec;
    out << "\n";
    if (!resource.master.isEmpty()) out << "m " << resource.master.toBase64().toStdString() << "\n";
  }
  // A sync that changed nothing leaves the file as it is: no write, no flush to disk.
  const std::filesystem::path file = SyncStateFile(diaryFolder);
  // The comparison works because the map gives the resources in key order, so equal states make
  // equal bytes.
  std::ifstream old(file, std::ios::binary);
  if (old) {
    const std::string text = out.str();
    // One byte more than needed, to notice a longer file: for a text of 100 bytes, a file of 140
    // reads 101 and differs.
    std::string held(text.size() + 1, '\0');
    old.read(held.data(), static_cast<std::streamsize>(held.size()));
    if (static_cast<std::size_t>(old.gcount()) == text.size() &&
        held.compare(0, text.size(), text) == 0)
      return;
  }
  WriteFileAtomically(file, out.str());
}

void RemoveSyncState(const std::filesystem::path& diaryFolder) {
  std::error_code ignored;
  std::filesystem::remove(SyncStateFile(diaryFolder), ignored);
}
