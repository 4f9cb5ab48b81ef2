#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Adding an appointment with the mouse and the keyboard: the "Añadir cita" button asks for the
# description, Enter takes it, and the appointments file holds it for today (the calendar's day
# at start-up) at once and after the close.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

mkdir diary
day_before=$(date +%F)
start_program diary
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
day_after=$(date +%F)

# The window's own X window is its client area, so --window coordinates are client coordinates;
# the button "Añadir cita" covers 27,168 to 51,192 of it.
read -r cx cy width height < <(client_geometry "$main")
[[ "$width x $height" == "504 x 376" ]] || fail "client area ${width}x$height, expected 504x376"
timeout 10 xdotool windowactivate --sync "$main" || fail "could not activate the main window"
xdotool mousemove --sync --window "$main" 39 180 || fail "could not move the mouse"
eval "$(xdotool getmouselocation --shell)"
[[ "$X $Y" == "$((cx + 39)) $((cy + 180))" ]] ||
  fail "the pointer is at $X,$Y, not over the button at $((cx + 39)),$((cy + 180))"
xdotool click 1

dialog=$(wait_other_window "$main" 15) || exit 1
timeout 10 xdotool windowactivate --sync "$dialog" || fail "could not activate the input dialog"
xdotool type --delay 20 "Dentista a las 5"
xdotool key --clearmodifiers Return
wait_window_gone "$dialog" 15

# The addition writes the file at once.
written() {
  cmp -s diary/Calendario.ddt <(printf '%s;Dentista a las 5\r\n' "$day_before") ||
    cmp -s diary/Calendario.ddt <(printf '%s;Dentista a las 5\r\n' "$day_after")
}
poll_until 10 written ||
  fail "after the addition Calendario.ddt holds: $(od -c diary/Calendario.ddt 2>&1 | head -n 5)"

close_by_wm "$main"
wait_exit 30
expect_exit_code 0
written || fail "after the close Calendario.ddt holds: $(od -c diary/Calendario.ddt | head -n 5)"
echo "PASS"
