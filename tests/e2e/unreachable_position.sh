#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stored position that would leave less than a grip of the title bar (32 x 8 pixels) on the
# screen (a monitor that is gone, or a far negative place) brings the window up wholly on the
# screen instead, and the exit stores where the window really stood; any other place is used
# exactly and written back the same, also one partly off the screen. The title bar is the top of
# the frame openbox draws, as it reports it, not the 30 pixels assumed before the window is shown.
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
  # The place is checked once more when the window manager has framed the window.
  came_up_at() { read -r left top < <(window_frame_position "$main") && [[ "$left $top" =~ ^$1$ ]]; }
  poll_until 10 came_up_at "$4" || fail "$1: the window came up with its frame at $left,$top"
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

# kept <what> <stored top> <stored left>: the window comes up exactly there (once framed, where
# the assumed title bar moved it first) and the exit writes the same back.
kept() {
  local dir=diary-$RANDOM
  mkdir "$dir"
  printf '%s\r\n%s\r\n' "$2" "$3" >"$dir/Tarvel.ini"
  start_program "$dir"
  local main left top
  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  stands_at() { read -r left top < <(window_frame_position "$main") && [[ "$left $top" == "$1" ]]; }
  poll_until 10 stands_at "$3 $2" || fail "$1: the window came up with its frame at $left,$top"
  close_by_wm "$main"
  wait_exit 30
  expect_exit_code 0
  expect_bytes "$dir/Tarvel.ini" "$2\\r\\n$3\\r\\n"
  echo "ok: $1 ($left,$top)"
}

kept "pushed against the top left corner" -8 -4
kept "180 pixels of the title bar on the screen" 100 1100

# Around the top edge, on the frame openbox draws: a title bar 20 pixels tall, so a top of -12
# leaves a grip of 8 rows on the screen and -13 only 7. Tops down to -22 would keep 8 rows of the
# assumed 30-pixel title bar.
dir=diary-$RANDOM
mkdir "$dir"
start_program "$dir"
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
extents=$(xprop -id "$main" _NET_FRAME_EXTENTS)
[[ $extents == *"= 1, 1, 20, 1" ]] || fail "openbox's frame is not the one this table is made for: $extents"
close_by_wm "$main"
wait_exit 30
kept "a grip of the title bar on the screen, by the frame drawn" -12 100
check "7 rows of the title bar on the screen" -13 100 '100 0'
check "1 row of the title bar on the screen" -19 100 '100 0'
for top in -20 -21 -22 -23; do
  check "the title bar wholly above the screen, its top at $top" "$top" 100 '100 0'
done

# A window manager whose title bar is taller than the 30 pixels assumed: openbox with its stock
# settings but a title font of 20 points. A top that leaves 8 rows of it on the screen stands,
# although the assumed title bar would have left none; one more row up and it is moved.
# openbox is ready once the window its root property names exists: the first one's is gone with it.
wm_ready() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  [[ -n $id ]] && xwininfo -id "$id" >/dev/null 2>&1
}
wm_gone() { ! wm_ready; }
e2e_stop_pid "$E2E_WM_PID"
poll_until 20 wm_gone || fail "the first openbox's window stayed"
mkdir -p "$E2E_WORK/wm-config/openbox"
sed '/<font place="\(Active\|Inactive\)Window">/,/<\/font>/ s|<size>[0-9]*</size>|<size>20</size>|' \
  /etc/xdg/openbox/rc.xml >"$E2E_WORK/wm-config/openbox/rc.xml"
start_wm
poll_until 20 wm_ready || fail "the second openbox did not take over the display within 20 s"
dir=diary-$RANDOM
mkdir "$dir"
start_program "$dir"
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
# "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
title=$(xprop -id "$main" _NET_FRAME_EXTENTS | tr -d , | awk '{ print $5 }')
((title >= 38)) || fail "openbox with a 20-point title font draws a title bar of only $title pixels"
close_by_wm "$main"
wait_exit 30
kept "8 rows of a title bar of $title pixels on the screen" $((8 - title)) 100
check "7 rows of a title bar of $title pixels on the screen" $((7 - title)) 100 '100 0'
echo "PASS"
