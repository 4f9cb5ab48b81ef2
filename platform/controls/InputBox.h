// SPDX-License-Identifier: MIT
#pragma once
// The input dialog: modal to the whole application, centred on the screen, the caption in its
// title bar, the prompt above a one-line field of at most 255 characters that opens with the
// default text wholly selected, "OK" (default, Enter) and "Cancel" (Esc; closing is Cancel). The
// field takes only what the appointments file can hold: characters of code page 1252, no line
// break, NUL or Ctrl-Z, also when pasted.
#include <functional>
#include <optional>
#include <string>

// Gives back the text of the field on OK, the default text on Cancel. Texts are 1252 bytes.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText);

// Test seam: answers instead of a person; nullopt is Cancel. Empty function: the real dialog.
using InputBoxAnswerer = std::function<std::optional<std::string>(
    const std::string& caption, const std::string& prompt, const std::string& defaultText)>;
void SetInputBoxAnswerer(InputBoxAnswerer answerer);
