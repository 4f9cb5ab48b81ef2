#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One diary per folder: a second start on the folder of a running diary, by a symbolic link, a bind
# mount or another path to it, reads and writes nothing, brings the running window back (un-minimised and
# active) and exits with 0. When the running diary does not answer, the second start says that
# the diary is open in this folder, and still touches no file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

mkdir diario
printf '200\r\n300\r\n' >diario/Tarvel.ini
printf '2099-01-01;Lejana\r\n' >diario/Calendario.ddt
printf 'Notas\r\n' >diario/Tarvel.ddt
ln -s diario enlace

# What the folder holds, byte for byte and with each file's times and inode.
snapshot() {
  (cd diario && ls -A && for f in *; do
    stat -c '%n %s %i %Y.%y' "$f"
    od -c "$f"
  done)
}

start_program diario
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
before=$(snapshot)

# --- The running diary answers: its window comes back ---
timeout 10 xdotool windowminimize --sync "$main" || fail "could not minimise the window"
is_minimised() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
poll_until 10 is_minimised || fail "the window does not show as minimised"

start_another enlace
e2e_other_ended() { ! e2e_alive "$E2E_OTHER_PID"; }
poll_until 10 e2e_other_ended || fail "the second start through a link did not end within 10 s"
wait "$E2E_OTHER_PID"
code=$?
E2E_OTHER_PID=""
[[ $code == 0 ]] || fail "the second start exited with $code, expected 0"

is_in_front() { ! is_minimised && [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }
poll_until 10 is_in_front ||
  fail "the running window was not brought back: active $(xdotool getactivewindow 2>/dev/null), state $(xprop -id "$main" _NET_WM_STATE)"
[[ $(visible_windows | wc -l) == 1 ]] || fail "more than one window on screen: $(describe_windows)"
[[ $(snapshot) == "$before" ]] || fail "the second start changed the folder:
$(diff <(echo "$before") <(snapshot))"
echo "ok: a second start through a symbolic link brings the running window back"

# --- Through a bind mount of the folder (where the system allows one: in a mount namespace of
# its own, so nothing is left mounted) the second start reaches the running diary too ---
if unshare -m --propagation private true 2>/dev/null; then
  mkdir montaje
  timeout 10 xdotool windowminimize --sync "$main" || fail "could not minimise the window"
  poll_until 10 is_minimised || fail "the window does not show as minimised"
  (exec unshare -m --propagation private bash -c 'mount --bind diario montaje && cd montaje &&
    exec env -u LANGUAGE -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$1" \
      XDG_STATE_HOME="$2" "$3"' _ "$E2E_WORK/runtime" "$E2E_WORK/state" "$E2E_EXE") \
    >>"$E2E_WORK/program.log" 2>&1 &
  E2E_OTHER_PID=$!
  # Well within the 2 s after which an unanswered start would show its own box.
  poll_until 10 e2e_other_ended || fail "the second start through a bind mount did not end"
  wait "$E2E_OTHER_PID"
  code=$?
  E2E_OTHER_PID=""
  [[ $code == 0 ]] || fail "the second start through a bind mount exited with $code, expected 0"
  poll_until 10 is_in_front || fail "a second start through a bind mount did not bring the window back"
  [[ $(visible_windows | wc -l) == 1 ]] || fail "more than one window on screen: $(describe_windows)"
  [[ $(snapshot) == "$before" ]] || fail "the second start through a bind mount changed the folder"
  echo "ok: a second start through a bind mount brings the running window back"
else
  echo "note: no mount namespace here; the bind mount case is left out"
fi

# --- The running diary does not answer: the second start says so ---
kill -STOP "$E2E_PROGRAM_PID"
start_another "$E2E_WORK/enlace/../diario"
# The first one, stopped, makes no window: a new one of the program is the second start's.
box_of_other() { other_windows "$main" | head -n 1; }
has_box() {
  e2e_alive "$E2E_OTHER_PID" || fail "the second start ended without a message: $(wait "$E2E_OTHER_PID"; echo "exit code $?")"
  [[ -n $(box_of_other) ]]
}
poll_until 30 has_box ||
  fail "the second start showed no message within 30 s while the first one did not answer; on screen: $(describe_windows)"
box=$(box_of_other)
[[ $(window_name "$box") == "Mi tarvel" ]] || fail "the message's caption is \"$(window_name "$box")\""
[[ $(snapshot) == "$before" ]] || fail "the second start changed the folder while its message is up"
timeout 10 xdotool windowactivate --sync "$box" key --clearmodifiers Return ||
  fail "could not answer the message"
poll_until 10 e2e_other_ended || fail "the second start did not end after its message"
wait "$E2E_OTHER_PID"
code=$?
E2E_OTHER_PID=""
[[ $code == 0 ]] || fail "the unanswered second start exited with $code, expected 0"
kill -CONT "$E2E_PROGRAM_PID"
[[ $(snapshot) == "$before" ]] || fail "the unanswered second start changed the folder"
echo "ok: an unanswered second start says the diary is open here and touches nothing"

# The first diary still runs as before and saves at its exit.
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
expect_bytes diario/Calendario.ddt '2099-01-01;Lejana\r\n'
echo "PASS"
