#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stored position is in force when the window first comes up, and SIGTERM, SIGHUP and SIGINT
# close the program the normal way: its exit sequence writes the position, the notes and the
# appointments, and the process exits with 0. A signal that comes while the start-up notice of
# past appointments is up ends that box, and the start goes on to its exit sequence.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

# The fixtures end lines with LF alone where the check needs to see that the exit rewrote the
# file: whatever the program writes ends its lines with CR LF.
seed_diary() { # <dir> <position file bytes> <appointments file bytes>
  mkdir "$1"
  printf '%b' "$2" >"$1/Tarvel.ini"
  printf '%b' "$3" >"$1/Calendario.ddt"
  printf 'Comprar pan\nLlamar a Luis' >"$1/Tarvel.ddt"
}

expect_saved() { # <dir>
  expect_bytes "$1/Tarvel.ini" '200\r\n300\r\n'
  expect_bytes "$1/Tarvel.ddt" 'Comprar pan\r\nLlamar a Luis\r\n'
  expect_bytes "$1/Calendario.ddt" '2099-01-01;Lejana\r\n'
}

# The position file names Top first, then Left; the same position with either line end.
positions=('200\r\n300\r\n' '200\n300\n' '200\r\n300\r\n')
signals=(TERM HUP INT)

for i in "${!signals[@]}"; do
  sig=${signals[$i]}
  dir=upcoming-$sig
  seed_diary "$dir" "${positions[$i]}" '2099-01-01;Lejana\n'
  start_program "$dir"

  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  # The first position ever seen: the window must come up where it was, never at its design
  # place first.
  read -r left top < <(window_frame_position "$main")
  [[ "$left $top" == "300 200" ]] ||
    fail "SIG$sig case: the window first came up with its frame at $left,$top, not at 300,200"

  kill "-$sig" "$E2E_PROGRAM_PID"
  wait_exit 30
  expect_exit_code 0
  expect_saved "$dir"
  echo "ok: SIG$sig with the window up"
done

for sig in "${signals[@]}"; do
  dir=past-$sig
  seed_diary "$dir" '200\r\n300\r\n' '2000-01-01;Vieja\r\n2099-01-01;Lejana\r\n'
  start_program "$dir"

  # The notice comes up before the main window has ever been shown, under its caption at
  # creation.
  box=$(wait_window '.') || exit 1
  name=$(window_name "$box")
  [[ $name == Tarvel ]] || fail "SIG$sig case: expected the notice of past appointments first, got \"$name\""
  [[ -z $(other_windows "$box") ]] ||
    fail "SIG$sig case: the main window is up before the notice was answered: $(describe_windows)"

  # The signal ends the box itself: no one has to answer it.
  kill "-$sig" "$E2E_PROGRAM_PID"
  wait_exit 30
  expect_exit_code 0
  expect_saved "$dir"
  echo "ok: SIG$sig while the notice of past appointments is up"
done
echo "PASS"
