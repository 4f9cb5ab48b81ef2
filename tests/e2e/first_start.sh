#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A first start in an empty directory: the position file is made at once with the default
# position, no message comes up, the window stands at its design place under the caption date,
# and a close by the window manager leaves the three data files with the real position.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

mkdir diary
start_program diary

first=$(wait_window '.') || exit 1 # whichever window of the program comes up first
name=$(window_name "$first")
[[ $name =~ $E2E_CAPTION_DATE ]] ||
  fail "the first window on screen is \"$name\", not the main window under the caption date"
main=$first
[[ -z $(other_windows "$main") ]] || fail "more than the main window is on screen: $(describe_windows)"

read -r left top < <(window_frame_position "$main")
[[ "$left $top" == "349 261" ]] || fail "the window's frame is at $left,$top, not at its design place 349,261"
read -r _ _ width height < <(client_geometry "$main")
[[ "$width x $height" == "504 x 376" ]] || fail "client area ${width}x$height, expected 504x376"

# Made by the start-up, before any exit.
expect_bytes diary/Tarvel.ini '100\r\n100\r\n'

close_by_wm "$main"
wait_exit 30
expect_exit_code 0

expect_bytes diary/Tarvel.ini "$top\\r\\n$left\\r\\n"
expect_bytes diary/Tarvel.ddt ''
expect_bytes diary/Calendario.ddt ''
echo "PASS"
