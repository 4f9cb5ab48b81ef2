// SPDX-License-Identifier: MIT
#pragma once
// The three-way merge of the notes text by lines: base is what was last read or written, ours
// the notes pane, theirs the file now. A change on one side is taken; where both sides changed
// the same lines, both versions are kept, ours first. Texts are code page 1252 bytes whose lines
// each end with CR LF.
#include <string>

#include "platform/runtime/Exceptions.h"

// The merge of changes on both sides is libgit2's, loaded by the first merge that needs it.
// When it cannot be loaded, MergeNotes raises this error, whose message names the library and
// says that both versions were kept (BothVersions is then what is written).
class ENotesMergeUnavailable : public Exception {
 public:
  using Exception::Exception;
};

std::string MergeNotes(const std::string& base, const std::string& ours, const std::string& theirs);

// Both texts whole, ours first: what is kept where the lines cannot be merged.
std::string BothVersions(const std::string& ours, const std::string& theirs);

// Test seam: the name of the merge library loaded from now on (the build's libgit2 by default).
void SetNotesMergeLibraryForTesting(const std::string& name);
