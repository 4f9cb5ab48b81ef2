#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two start and close cycles leave the position file as the first close wrote it: the window
# comes back exactly where it stood and does not drift by the size of its frame.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

mkdir diary
start_program diary
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
read -r left1 top1 < <(window_frame_position "$main")
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
expect_bytes diary/Tarvel.ini "$top1\\r\\n$left1\\r\\n"
cp diary/Tarvel.ini after-first-cycle.ini

start_program diary
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
read -r left2 top2 < <(window_frame_position "$main")
[[ "$left2 $top2" == "$left1 $top1" ]] ||
  fail "the second start put the frame at $left2,$top2; the first close stored $left1,$top1"
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
cmp -s after-first-cycle.ini diary/Tarvel.ini ||
  fail "the second cycle changed Tarvel.ini: $(od -c after-first-cycle.ini | head -n 1) became $(od -c diary/Tarvel.ini | head -n 1)"
echo "PASS"
