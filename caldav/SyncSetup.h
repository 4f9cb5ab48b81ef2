// SPDX-License-Identifier: MIT
#pragma once
// A diary's sync set-up: the calendar collection, the user, and the one certificate the user
// chose to trust although it does not verify. Nothing secret: the password is in the secret
// store (caldav/SecretStore.h).
#include <filesystem>
#include <optional>
#include <string>

struct SyncSetup {
  std::string collectionUrl;  // the calendar collection, ending in "/"
  std::string user;
  std::string trustedCertificate;  // SHA-256 of the trusted certificate in hex, or ""
};

// The file of a diary folder's set-up.
std::filesystem::path SyncSetupFile(const std::filesystem::path& diaryFolder);
// nullopt when the folder has none. Throws SyncError when the file cannot be read.
std::optional<SyncSetup> LoadSyncSetup(const std::filesystem::path& diaryFolder);
// Throws SyncError.
void SaveSyncSetup(const std::filesystem::path& diaryFolder, const SyncSetup& setup);
// Whether the set-up of a diary other than this folder's names the same collection and user.
// Throws SyncError when the set-ups cannot be read.
bool AnotherDiaryUses(const std::filesystem::path& diaryFolder, const std::string& collectionUrl,
                      const std::string& user);
// Whether there was one to remove. Throws SyncError.
bool RemoveSyncSetup(const std::filesystem::path& diaryFolder);
