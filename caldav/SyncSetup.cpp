// SPDX-License-Identifier: MIT
#include "caldav/SyncSetup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"

namespace {
// Keeps one small text file per diary, with a "key=value" entry on each line. SyncSetupFile names
// the file from the diary's folder, and loading, saving, removing and the search through other
// diaries' files go through that name. ReadSetup is the one parser, shared by LoadSyncSetup and
// AnotherDiaryUses, and SaveSyncSetup writes with the same key constants it matches.
constexpr std::string_view kUrl = "url=";
constexpr std::string_view kUser = "user=";
constexpr std::string_view kTrusted = "trusted-certificate-sha256=";
}  // namespace

// AnotherDiaryUses finds the other diaries' files by this same "sync-" and ".conf", so the two
// must change together.
std::filesystem::path SyncSetupFile(const std::filesystem::path& diaryFolder) {
  return SyncConfigFolder() / ("sync-" + DiaryKey(diaryFolder) + ".conf");
}

namespace {

std::optional<SyncSetup> ReadSetup(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    // Only a file that does not exist means "not set up"; one that is there but cannot be opened
    // throws, so it is not taken for a missing one.
    if (errno == ENOENT) return std::nullopt;
    throw SyncError("no se puede leer " + file.string() + " (" + std::strerror(errno) + ")");
  }
  SyncSetup setup;
  std::string line;
  while (std::getline(in, line)) {
    // The value is the whole rest of the line, so "user=ana=1" gives "ana=1". The "#" line matches
    // no key and is passed over; of a repeated key the last one counts.
    if (line.starts_with(kUrl)) setup.collectionUrl = line.substr(kUrl.size());
    if (line.starts_with(kUser)) setup.user = line.substr(kUser.size());
    if (line.starts_with(kTrusted)) setup.trustedCertificate = line.substr(kTrusted.size());
  }
  if (setup.collectionUrl.empty() || setup.user.empty())
    throw SyncError("la configuración de sincronización " + file.string() +
                    " está incompleta: vuelva a hacer --sync-setup");
  return setup;
}

}  // namespace

std::optional<SyncSetup> LoadSyncSetup(const std::filesystem::path& diaryFolder) {
  return ReadSetup(SyncSetupFile(diaryFolder));
}

bool AnotherDiaryUses(const std::filesystem::path& diaryFolder, const std::string& collectionUrl,
                      const std::string& user) {
  const std::filesystem::path own = SyncSetupFile(diaryFolder);
  std::error_code error;
  std::filesystem::directory_iterator files(own.parent_path(), error);
  if (error) return false;
  for (const std::filesystem::directory_entry& entry : files) {
    const std::string name = entry.path().filename().string();
    // The listing starts from own.parent_path(), so this diary's own entry has exactly the path in
    // own and the comparison leaves it out.
    if (entry.path() == own || !name.starts_with("sync-") || !name.ends_with(".conf")) continue;
    try {
      const std::optional<SyncSetup> other = ReadSetup(entry.path());
      if (other && other->collectionUrl == collectionUrl && other->user == user) return true;
    } catch (const SyncError&) {
      // One that cannot be read may still be in use: its password stays.
      return true;
    }
  }
  return false;
}

void SaveSyncSetup(const std::filesystem::path& diaryFolder, const SyncSetup& setup) {
  std::error_code error;
  // Used for the heading line alone; a folder that cannot be resolved is written as it was given.
  const std::filesystem::path canonical = std::filesystem::canonical(diaryFolder, error);
  std::ostringstream out;
  out << "# Mi Tarvel: sincronización del diario de " << (error ? diaryFolder : canonical).string()
      << "\n"
      << kUrl << setup.collectionUrl << "\n"
      << kUser << setup.user << "\n";
  if (!setup.trustedCertificate.empty()) out << kTrusted << setup.trustedCertificate << "\n";
  WriteFileAtomically(SyncSetupFile(diaryFolder), out.str());
}

bool RemoveSyncSetup(const std::filesystem::path& diaryFolder) {
  const std::filesystem::path file = SyncSetupFile(diaryFolder);
  std::error_code error;
  // A file that was not there gives false with no error, so only a real failure throws.
  const bool removed = std::filesystem::remove(file, error);
  if (error) throw SyncError("no se puede borrar " + file.string() + ": " + error.message());
  return removed;
}
