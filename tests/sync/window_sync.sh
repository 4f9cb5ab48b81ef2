#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The running window syncs on its own: soon after the start it brings the server's events into
# its lists and writes them; a line another program adds to the file goes up after that write;
# and with its server gone the window still closes at once on SIGTERM, keeping every line.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_diary uno
write_diary uno "2099-10-01;En el diario"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up failed"
sync_run uno || fail "first sync failed: $(cat last.err)"
server_put telefono.ics "$(phone_event telefono Telefono 'DTSTART;VALUE=DATE:20991002')" >/dev/null

poll() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
(cd "$SYNC_WORK/uno" && exec env QT_QPA_PLATFORM=offscreen "$SYNC_EXE") >window.log 2>&1 &
window=$!
SYNC_PIDS+=("$window")
poll grep -aq "2099-10-02;Telefono" "$SYNC_WORK/uno/Calendario.ddt" ||
  fail "the window did not bring the server's event: $(diary_lines uno)"

append_diary uno "2099-10-03;Desde otro programa"
poll eval 'server_summaries | grep -qx "Desde otro programa"' ||
  fail "the line another program added did not go up: $(server_summaries)"

sync_stop_pid "$RADICALE_PID"
append_diary uno "2099-10-04;Sin servidor"
sleep 3
kill -TERM "$window"
start=$SECONDS
wait "$window" || fail "the window did not exit cleanly"
((SECONDS - start < 5)) || fail "the window took $((SECONDS - start)) s to close"
expect_lines uno "2099-10-01;En el diario" "2099-10-02;Telefono" "2099-10-03;Desde otro programa" \
  "2099-10-04;Sin servidor"
echo "PASS"
