#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The notification's "Abrir": with no window on the diary, the notifying process becomes the
# diary's window (with the desktop's activation token); with one open, that window comes to the
# front and the notifying process ends with 0. The notification service is the tests' own, on a
# private session bus, and chooses the default action as soon as it has shown the notification.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
private_bus=$(realpath -e "$(dirname "${BASH_SOURCE[0]}")/../support/private-session-bus")
fake=$(realpath -e "${2:-}" 2>/dev/null)
[[ -x $fake ]] || fail "usage: $0 <path to mi-tarvel> <path to fake-notifications>"
e2e_init "$1"
start_display
start_wm

mkdir diario
printf '%s;Dentista\r\n' "$(date +%F)" >diario/Calendario.ddt

# The service reads its standard input until it closes: a pipe whose one writer is this script,
# which nothing else it starts inherits. On any exit the script closes it, so the service ends,
# and its bus with it, before the bus's own process is stopped.
mkfifo keep
"$private_bus" "$fake" --log calls --ready ready --invoke default --token prueba-1 <keep >>bus.log 2>&1 &
BUS_PID=$!
exec 7>keep
trap 'rc=$?; exec 7>&-; poll_until 10 e2e_bus_ended; e2e_stop_pid "$BUS_PID"; (exit $rc); e2e_cleanup' EXIT
e2e_bus_ended() { ! e2e_alive "$BUS_PID"; }
poll_until 20 test -s ready || fail "the notification service did not come up: $(cat bus.log)"
address=$(cat ready)

# mi-tarvel --notify in the test's environment (that of the other tests' windows); run in the
# background, so the process it replaces is the background job whose pid the test keeps.
notify() {
  cd / && exec env -u LANGUAGE -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_STATE_HOME="$E2E_WORK/state" \
    DBUS_SESSION_BUS_ADDRESS="$address" "$E2E_EXE" --notify -C "$E2E_WORK/diario" 7>&-
}
E2E_PROGRAM_LOG="$E2E_WORK/program.log"

# --- No window on the diary: the notifying process becomes it ---
notify >>"$E2E_PROGRAM_LOG" 2>&1 &
E2E_PROGRAM_PID=$!
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
grep -q '"summary":"Hoy: 1 cita"' calls || fail "no notification was sent: $(cat calls)"
[[ $(xdotool getwindowpid "$main") == "$E2E_PROGRAM_PID" ]] ||
  fail "the window is not the notifying process's"
tr '\0' '\n' <"/proc/$E2E_PROGRAM_PID/environ" | grep -qx 'XDG_ACTIVATION_TOKEN=prueba-1' ||
  fail "the window did not get the activation token"
echo "ok: Abrir opens the diary's window"

# --- A window is open: it comes to the front ---
timeout 10 xdotool windowminimize --sync "$main" || fail "could not minimise the window"
is_minimised() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
poll_until 10 is_minimised || fail "the window does not show as minimised"
notify >>"$E2E_PROGRAM_LOG" 2>&1 &
E2E_OTHER_PID=$!
e2e_other_ended() { ! e2e_alive "$E2E_OTHER_PID"; }
poll_until 20 e2e_other_ended || fail "the second notification's process did not end"
wait "$E2E_OTHER_PID"
code=$?
E2E_OTHER_PID=""
[[ $code == 0 ]] || fail "the second notification's process exited with $code"
[[ $(grep -c '"call":"Notify"' calls) == 2 ]] || fail "expected two notifications: $(cat calls)"
is_in_front() { ! is_minimised && [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }
poll_until 10 is_in_front || fail "the open window was not brought to the front"
[[ $(visible_windows | wc -l) == 1 ]] || fail "more than one window on screen: $(describe_windows)"
echo "ok: Abrir brings the open window to the front"

close_by_wm "$main"
wait_exit 30
expect_exit_code 0
echo "PASS"
