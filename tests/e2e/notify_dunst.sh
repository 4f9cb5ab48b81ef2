#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The notifications with a real notification daemon, Debian's dunst, on a private session bus
# of the test's own (its configuration lists no service folder of the machine) under a private
# Xvfb: what dunst displayed, as `dunstctl history` tells it; its "default" action, as
# `dunstctl action` chooses it, opens the diary's window; the resident reminder's notification
# before an appointment with a time, with its buttons; its end on SIGTERM.
# The bus: the tests' own (tests/support/private-session-bus), so nothing of the machine can
# answer or be started on it.
if [[ -z ${TARVEL_DUNST_BUS:-} ]]; then
  TARVEL_DUNST_BUS=1 exec "$(dirname "${BASH_SOURCE[0]}")/../support/private-session-bus" \
    bash "${BASH_SOURCE[0]}" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v dunst >/dev/null && command -v dunstctl >/dev/null ||
  fail "missing dunst and dunstctl (package dunst)"
e2e_init "$1"
start_display
start_wm

mkdir diario
today=$(date +%F)
printf '%s;Dentista\r\n' "$today" >diario/Calendario.ddt

DUNST_PID=""
REMIND_PID=""
trap 'rc=$?; e2e_stop_pid "$REMIND_PID"; e2e_stop_pid "$DUNST_PID"; (exit $rc); e2e_cleanup' EXIT

# dunst with a configuration of the test's own: notifications stay until closed, none is
# idle-hidden, a click on one chooses its action.
mkdir -p dunst-config
cat >dunstrc <<'CONF'
[global]
    timeout = 0
    idle_threshold = 0
    show_indicators = no
    mouse_left_click = do_action, close_current
    history_length = 50
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
CONF
XDG_CONFIG_HOME="$E2E_WORK/dunst-config" dunst -config "$E2E_WORK/dunstrc" >dunst.log 2>&1 &
DUNST_PID=$!
dunst_up() {
  e2e_alive "$DUNST_PID" || fail "dunst ended at start: $(cat dunst.log)"
  dunstctl count displayed >/dev/null 2>&1
}
poll_until 20 dunst_up || fail "dunst did not come up on the bus: $(cat dunst.log)"
displayed() { [[ $(dunstctl count displayed 2>/dev/null) == "$1" ]]; }

# Always run in the background: the job's pid is the program's.
run_tarvel() {
  exec env -u LANGUAGE -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    XDG_STATE_HOME="$E2E_WORK/state" "$E2E_EXE" "$@"
}
E2E_PROGRAM_LOG="$E2E_WORK/program.log"

# --- --notify: dunst shows it; closed there, the command ends ---
run_tarvel --notify -C "$E2E_WORK/diario" >>"$E2E_PROGRAM_LOG" 2>&1 &
E2E_OTHER_PID=$!
poll_until 20 displayed 1 || fail "dunst displays no notification: $(cat "$E2E_PROGRAM_LOG")"
dunstctl close
other_ended() { ! e2e_alive "$E2E_OTHER_PID"; }
poll_until 10 other_ended || fail "--notify did not end when dunst closed its notification"
wait "$E2E_OTHER_PID"
code=$?
E2E_OTHER_PID=""
[[ $code == 0 ]] || fail "--notify exited with $code"
history=$(dunstctl history)
grep -q '"Hoy: 1 cita"' <<<"$history" || fail "dunst's history has not got the summary: $history"
grep -q '"Dentista"' <<<"$history" || fail "dunst's history has not got the body: $history"
echo "ok: dunst shows --notify's notification, and its close ends the command"

# --- Its default action opens the diary's window ---
run_tarvel --notify -C "$E2E_WORK/diario" >>"$E2E_PROGRAM_LOG" 2>&1 &
E2E_PROGRAM_PID=$!
poll_until 20 displayed 1 || fail "dunst displays no notification"
dunstctl action 0
main=$(wait_window "$E2E_CAPTION_DATE") || fail "the default action opened no window"
[[ $(xdotool getwindowpid "$main") == "$E2E_PROGRAM_PID" ]] ||
  fail "the window is not the notifying process's"
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
E2E_PROGRAM_PID=""
echo "ok: dunst's action opens the diary's window"
dunstctl close-all

# --- The resident reminder: the day's notification, then the appointment's, with its buttons ---
soon=$(date -d '+2 minutes' +%H:%M)
[[ $(date -d '+2 minutes' +%F) == "$today" ]] || soon=""
if [[ -n $soon ]]; then
  printf '%s;Dentista\r\n%s;%s Tren a Sevilla\r\n' "$today" "$today" "$soon" >diario/Calendario.ddt
  # Five minutes before: due at once.
  run_tarvel --remind --remind-before=5 -C "$E2E_WORK/diario" >>"$E2E_PROGRAM_LOG" 2>&1 &
  REMIND_PID=$!
  poll_until 20 displayed 2 || fail "dunst does not display the two notifications: $(dunstctl history)"
  dunstctl close-all
  history=$(dunstctl history)
  grep -q "\"$soon Tren a Sevilla\"" <<<"$history" ||
    fail "dunst's history has not got the appointment's reminder: $history"
  grep -q '"Hoy: 2 citas"' <<<"$history" || fail "no day's notification: $history"
  kill -TERM "$REMIND_PID"
  remind_ended() { ! e2e_alive "$REMIND_PID"; }
  poll_until 10 remind_ended || fail "--remind did not end on SIGTERM"
  wait "$REMIND_PID"
  code=$?
  REMIND_PID=""
  [[ $code == 0 ]] || fail "--remind exited with $code on SIGTERM"
  echo "ok: dunst shows the resident reminder's notifications; SIGTERM ends it"
else
  echo "ok: (the resident reminder's case needs two minutes before midnight: skipped)"
fi
echo "PASS"
