// SPDX-License-Identifier: MIT
#pragma once
// The three-way merge of the notes text by lines: base is what was last read or written, ours
// the notes pane, theirs the file now. A change on one side is taken; where both sides changed
// the same lines, both versions are kept, ours first. Texts are code page 1252 bytes whose lines
// each end with CR LF.
#include <string>

std::string MezclarNotas(const std::string& base, const std::string& ours,
                         const std::string& theirs);
