#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stored position that would leave less than a grip of the title bar (32 x 8 pixels) on the
# screen (a monitor that is gone, or a far negative place) brings the window up wholly on the
# screen instead, and the exit stores where the window really stood; any other place is used
# exactly and written back the same, also one partly off the screen.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

# The display is one 1280 x 1024 screen; the window's frame is 504 wide at the least.
check() { # <what> <stored top> <stored left> <regex of the frame's "left top">
  local dir=diary-$RANDOM
  mkdir "$dir"
  printf '%s\r\n%s\r\n' "$2" "$3" >"$dir/Tarvel.ini"
  start_program "$dir"
  local main left top
  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  read -r left top < <(window_frame_position "$main")
  [[ "$left $top" =~ ^$4$ ]] || fail "$1: the window came up with its frame at $left,$top"
  local frame width height
  frame=$(frame_window "$main")
  read -r _ _ width height < <(client_geometry "$frame")
  ((left >= 0 && top >= 0 && left + width <= 1280 && top + height <= 1024)) ||
    fail "$1: the frame $width x $height at $left,$top is not wholly on the screen"
  close_by_wm "$main"
  wait_exit 30
  expect_exit_code 0
  expect_bytes "$dir/Tarvel.ini" "$top\\r\\n$left\\r\\n"
  echo "ok: $1 ($left,$top)"
}

check "wholly off, above and to the left" -500 -500 '0 0'
check "on a monitor that is gone, to the right" 300 3000 '[0-9]+ 300'
check "below the screen" 5000 100 '100 [0-9]+'
check "a place that fits" 200 300 '300 200'

# kept <what> <stored top> <stored left>: the window comes up exactly there and the exit writes
# the same back.
kept() {
  local dir=diary-$RANDOM
  mkdir "$dir"
  printf '%s\r\n%s\r\n' "$2" "$3" >"$dir/Tarvel.ini"
  start_program "$dir"
  local main left top
  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  read -r left top < <(window_frame_position "$main")
  [[ "$left $top" == "$3 $2" ]] || fail "$1: the window came up with its frame at $left,$top"
  close_by_wm "$main"
  wait_exit 30
  expect_exit_code 0
  expect_bytes "$dir/Tarvel.ini" "$2\\r\\n$3\\r\\n"
  echo "ok: $1 ($left,$top)"
}

kept "pushed against the top left corner" -8 -4
kept "180 pixels of the title bar on the screen" 100 1100
echo "PASS"
