#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The input dialog and the About window's first showing stand centred on the screen by the outer
# frame that the window manager draws, title bar included, not by their client areas; a message
# box is wide enough for the window manager to show its whole caption.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm
root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
read -r _ _ screen_width screen_height < <(client_geometry "$root")

# expect_centred <window id> <what>: its frame's left and top are (screen - frame) div 2.
expect_centred() {
  local frame fx fy fw fh
  centred() {
    frame=$(frame_window "$1") || return 1
    [[ $frame != "$1" ]] || return 1 # not framed yet
    read -r fx fy fw fh < <(client_geometry "$frame")
    ((fx == (screen_width - fw) / 2 && fy == (screen_height - fh) / 2))
  }
  poll_until 10 centred "$1" ||
    fail "$2: frame ${fw}x$fh at $fx,$fy, centred it stands at $(((screen_width - fw) / 2)),$(((screen_height - fh) / 2))"
}

mkdir diary
start_program diary
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
timeout 10 xdotool windowactivate --sync "$main" >/dev/null || fail "could not activate the main window"

# "Añadir cita" asks for the description in the input dialog.
xdotool mousemove --sync --window "$main" 39 180 click 1
dialog=$(wait_other_window "$main" 15) || exit 1
expect_centred "$dialog" "the input dialog"
press_key "$dialog" Escape
wait_window_gone "$dialog" 15

# The About button shows the About window, centred the first time.
xdotool mousemove --sync --window "$main" 245 180 click 1
about=$(wait_window '^Acerca de\.\.\.$' 15) || exit 1
expect_centred "$about" "the About window"
close_by_wm "$about"
wait_window_gone "$about" 15

close_by_wm "$main"
wait_exit 30
expect_exit_code 0
echo "PASS"
