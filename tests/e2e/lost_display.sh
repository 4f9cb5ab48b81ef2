#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The display goes away (the X server dies, as a crashed session or a dropped remote display
# does) while notes are typed and not saved: the exit sequence's saves run before the program
# ends, since what the window holds is in memory and needs no display to be written. Also with
# the input dialog up; a save that then fails leaves its rescue file. Each case kills the test's own Xvfb, then starts a new one for the next.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

# lose_display <what> <dialog: yes|no> [notes file: replaced|kept]
lose_display() {
  local dir=diary-$RANDOM
  mkdir "$dir"
  printf '2099-01-01;Lejana\r\n' >"$dir/Calendario.ddt"
  start_display
  start_wm
  start_program "$dir"
  local main
  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  # The focus starts in the notes pane.
  timeout 10 xdotool windowactivate --sync "$main" || fail "$1: could not activate the window"
  xdotool type --delay 20 "escrito sin guardar"
  # The input dialog coming up shows that the keys before its own were taken; cancelled, it adds
  # nothing.
  # Openbox now and then misses a key right after a window came up: the key is pressed again
  # while no dialog has come.
  local dialog="" attempt
  e2e_dialog_up() { other_windows "$main" | grep -q .; }
  for attempt in 1 2 3; do
    press_key "$main" ctrl+n
    if poll_until 5 e2e_dialog_up; then
      dialog=$(wait_other_window "$main" 1) || exit 1
      break
    fi
  done
  [[ -n $dialog ]] || fail "$1: Ctrl+N brought up no dialog"
  if [[ $2 == no ]]; then
    timeout 10 xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape ||
      fail "$1: could not cancel the input dialog"
    wait_window_gone "$dialog" 10
  fi
  [[ ${3:-kept} == replaced ]] && rm -f "$dir/Tarvel.ddt" && mkdir "$dir/Tarvel.ddt"
  kill -KILL "$E2E_XVFB_PID"
  wait "$E2E_XVFB_PID" 2>/dev/null
  E2E_XVFB_PID=""
  wait_exit 30
  expect_exit_code 0
  if [[ ${3:-kept} == replaced ]]; then
    # The write fails: the rescue file has the notes, and the error and the notice that names it
    # went to standard error, where a session's log keeps them.
    local rescued
    rescued=$(find "$E2E_WORK/state/mi-tarvel/rescue" -name '*_Tarvel.ddt')
    [[ $(wc -l <<<"$rescued") == 1 && -n $rescued ]] || fail "$1: no rescue file: $rescued"
    expect_bytes "$rescued" 'escrito sin guardar'
    grep -q "Lo que tenía la ventana está en $rescued" "$E2E_PROGRAM_LOG" ||
      fail "$1: the rescue's notice is not on standard error"
    rm -rf "$E2E_WORK/state/mi-tarvel/rescue"
  else
    expect_bytes "$dir/Tarvel.ddt" 'escrito sin guardar'
  fi
  expect_bytes "$dir/Calendario.ddt" '2099-01-01;Lejana\r\n'
  e2e_stop_pid "$E2E_WM_PID"
  E2E_WM_PID=""
  echo "ok: $1"
}

lose_display "the display lost with notes typed" no
lose_display "the display lost with the input dialog up" yes
lose_display "the display lost, and the notes cannot be written" no replaced
echo "PASS"
