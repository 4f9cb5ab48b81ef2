#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGTERM, SIGHUP and SIGINT end every box, so a log-out or a service stop never waits on one: the
# start-up box "Hay citas caducadas" ends and the start goes on to its exit sequence at once,
# saving as any exit does (the past appointment leaves the file); a second start's "ya está
# abierto" box ends with exit code 0, and the second start touches nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

# wait_box <pid>: waits until the program (pid) shows a window, prints its id.
wait_box() {
  local pid=$1 id
  e2e_box_up() {
    e2e_alive "$pid" || fail "the program ended before its box came up"
    id=$(visible_windows | head -n 1)
    [[ -n $id ]]
  }
  poll_until 30 e2e_box_up || fail "no box came up within 30 s"
  echo "$id"
}

# --- The start-up box ---
for signal in TERM HUP INT; do
  dir=diary-$signal
  mkdir "$dir"
  printf '2000-01-01;Pasada\r\n2099-01-01;Lejana\r\n' >"$dir/Calendario.ddt"
  printf 'Notas\r\n' >"$dir/Tarvel.ddt"
  start_program "$dir"
  box=$(wait_box "$E2E_PROGRAM_PID")
  [[ $(xdotool getwindowname "$box") == Tarvel ]] ||
    fail "SIG$signal: the window up is \"$(xdotool getwindowname "$box")\", not the box"
  kill -"$signal" "$E2E_PROGRAM_PID"
  wait_exit 10
  expect_exit_code 0
  expect_bytes "$dir/Calendario.ddt" '2099-01-01;Lejana\r\n'
  expect_bytes "$dir/Tarvel.ddt" 'Notas\r\n'
  [[ -f $dir/Tarvel.ini ]] || fail "SIG$signal: the exit sequence wrote no position"
  echo "ok: SIG$signal ends the start-up box and the exit sequence saves"
done

# --- A second start's box, while the running diary does not answer ---
mkdir diario
printf '2099-01-01;Lejana\r\n' >diario/Calendario.ddt
start_program diario
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
snapshot() { (cd diario && ls -A && stat -c '%n %s %i %Y' -- * && cat -- *); }
before=$(snapshot)
kill -STOP "$E2E_PROGRAM_PID"
for signal in TERM HUP INT; do
  start_another diario
  e2e_other_box() {
    e2e_alive "$E2E_OTHER_PID" || fail "SIG$signal: the second start ended without its box"
    [[ -n $(other_windows "$main" | head -n 1) ]]
  }
  poll_until 30 e2e_other_box || fail "SIG$signal: the second start showed no box"
  kill -"$signal" "$E2E_OTHER_PID"
  e2e_other_ended() { ! e2e_alive "$E2E_OTHER_PID"; }
  poll_until 10 e2e_other_ended || fail "SIG$signal: the second start's box did not end"
  wait "$E2E_OTHER_PID"
  code=$?
  E2E_OTHER_PID=""
  [[ $code == 0 ]] || fail "SIG$signal: the second start exited with $code, expected 0"
  [[ $(snapshot) == "$before" ]] || fail "SIG$signal: the second start changed the folder"
  echo "ok: SIG$signal ends the second start's box with exit code 0"
done
kill -CONT "$E2E_PROGRAM_PID"
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
echo "PASS"
