// SPDX-License-Identifier: MIT
#pragma once
// The program's own folder for what it keeps between runs outside the diaries (the copies of
// files written in place, the rescue files, the import ledgers, the sync's state), found by the
// XDG Base Directory rules, and the key that names a diary's own files in it.
#include <filesystem>
#include <string>

// $XDG_STATE_HOME/mi-tarvel when XDG_STATE_HOME is an absolute path, else
// HOME/.local/state/mi-tarvel, HOME being an absolute $HOME or else the home folder the user
// database gives; "" when neither is known. The base's trailing slashes are left out.
std::string ProgramStateFolder();

// The diary folder's own part of the names of its files there: a hash of its canonical path (its
// absolute path when it cannot be resolved).
std::string DiaryKey(const std::filesystem::path& diaryFolder);
