// SPDX-License-Identifier: MIT
#pragma once
// The names a text file's write works with: its folder, the temporary file beside it, the path
// without links, whether its folder is there.
#include <string>
#include <string_view>

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
// The temporary file of a write of "name": ".name.mi-tarvel." and six letters or digits (".name."
// and the six for a name too long for the mark).
std::string TemporaryPattern(const std::string& target);
// A folder that is not there: what the error table calls a missing path.
bool FolderMissing(const std::string& path);
// The path without links in its folders, which names the in-place copy. Throws EInOutError.
std::string AbsolutePath(const std::string& path);
