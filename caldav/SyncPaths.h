// SPDX-License-Identifier: MIT
#pragma once
// Where the sync keeps its files: the set-up of a diary under $XDG_CONFIG_HOME/mi-tarvel/ and its
// last synced state under $XDG_STATE_HOME/mi-tarvel/, each named after the diary's folder, so
// every diary folder has a set-up of its own.
#include <filesystem>
#include <string>

#include "platform/runtime/StateFolder.h"  // DiaryKey

// $XDG_CONFIG_HOME/mi-tarvel (~/.config/mi-tarvel). Throws SyncError when neither is known.
std::filesystem::path SyncConfigFolder();
// The program's state folder (platform/runtime/StateFolder.h), where the copies and the rescue
// files go too. Throws SyncError when it is not known.
std::filesystem::path SyncStateFolder();
// Writes bytes to a file atomically (the program's one writer, platform/runtime/AtomicFile.h),
// 0600, making its folder (0700) when missing. Throws SyncError.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);
// Adds bytes at the end of a file (made 0600 when missing) by the same writer: the file has its
// old content or the whole new one. Throws SyncError.
void AppendToFileAtomically(const std::filesystem::path& file, const std::string& bytes);
