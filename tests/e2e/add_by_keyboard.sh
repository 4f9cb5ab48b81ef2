#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Adding an appointment from the keyboard alone: Ctrl+N asks for the description, Enter takes it,
# and after the close the appointments file holds it for today (the calendar's day at start-up).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

mkdir diary
day_before=$(date +%F)
start_program diary
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
day_after=$(date +%F)

# The focus starts in the notes pane; Ctrl+N works wherever it is. Openbox now and then misses a
# key right after a window came up, so the key is pressed again while no dialog has come; a
# second press that arrives once the dialog is up is refused by the program.
dialog=""
for attempt in 1 2 3; do
  press_key "$main" ctrl+n
  e2e_dialog_up() { other_windows "$main" | grep -q .; }
  if poll_until 5 e2e_dialog_up; then
    dialog=$(wait_other_window "$main" 1) || exit 1
    break
  fi
  echo "note: no dialog 5 s after Ctrl+N press $attempt" >&2
done
[[ -n $dialog ]] || fail "Ctrl+N brought up no dialog"
timeout 10 xdotool windowactivate --sync "$dialog" || fail "could not activate the input dialog"
xdotool type --delay 20 "Dentista a las 5"
xdotool key --clearmodifiers Return
wait_window_gone "$dialog" 15
[[ -z $(other_windows "$main") ]] || fail "a second dialog is up: $(describe_windows)"

close_by_wm "$main"
wait_exit 30
expect_exit_code 0
written() {
  cmp -s diary/Calendario.ddt <(printf '%s;Dentista a las 5\r\n' "$day_before") ||
    cmp -s diary/Calendario.ddt <(printf '%s;Dentista a las 5\r\n' "$day_after")
}
written || fail "after the close Calendario.ddt holds: $(od -c diary/Calendario.ddt 2>&1 | head -n 5)"
# The notes pane had the focus: the key typed nothing into it.
[[ ! -s diary/Tarvel.ddt ]] || fail "Tarvel.ddt holds: $(od -c diary/Tarvel.ddt | head -n 5)"
echo "PASS"
