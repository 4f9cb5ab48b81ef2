#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The server killed in the middle of a first sync of a few hundred lines: the sync stops with
# one line and exit 1 and leaves the diary as it was; once the server is back, the next sync
# finishes the job with every line on the server once, and the one after moves nothing. A server
# that has lost every event gets them again, and the diary loses none.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_diary uno
lines=()
for ((i = 1; i <= 400; i++)); do lines+=("2099-08-$(printf %02d $((i % 28 + 1)));Cita $i"); done
write_diary uno "${lines[@]}"
sync_start_proxy
sync_setup uno "$PROXY_URL" >/dev/null || fail "set-up failed"
before=$(md5sum <"$SYNC_WORK/uno/Calendario.ddt")

# Forty events go up; the server is killed while the next writes wait in the proxy.
echo hold-writes-after 40 >"$PROXY_CONTROL"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync >sync.out 2>sync.err &
pid=$!
for ((i = 0; i < 300 && $(grep -c '^PUT' "$PROXY_CONTROL.log") <= 40; i++)); do sleep 0.05; done
sleep 0.5
kill -KILL "$RADICALE_PID"
wait "$RADICALE_PID" 2>/dev/null
echo pass >"$PROXY_CONTROL"
wait "$pid" && fail "the sync did not notice the server stopped (it had $(server_count) events)"
[[ $(wc -l <sync.err) -eq 1 ]] || fail "not one line: $(cat sync.err)"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "the diary changed"
(($(server_count) == 40)) || fail "the server had $(server_count) events when it stopped, not 40"

RADICALE_PORT_AGAIN=$RADICALE_PORT sync_start_radicale server
sync_run uno || fail "sync after the restart failed: $(cat last.err)"
[[ $(server_count) -eq 400 ]] || fail "the server holds $(server_count) events, not 400"
[[ $(server_summaries | sort -u | wc -l) -eq 400 ]] || fail "events doubled on the server"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "the diary changed"
sync_run uno || fail "quiet sync failed: $(cat last.err)"
grep -q "0 enviadas, 0 recibidas, 0 quitadas del diario, 0 quitadas del servidor" last.out ||
  fail "a quiet sync moved something: $(cat last.out)"

# The server loses everything.
sync_stop_pid "$RADICALE_PID"
rm -f "$RADICALE_STORE/collection-root/$SYNC_USER/diario/"*.ics
rm -rf "$RADICALE_STORE/collection-root/$SYNC_USER/diario/.Radicale.cache"
RADICALE_PORT_AGAIN=$RADICALE_PORT sync_start_radicale server
sync_run uno || fail "sync with an emptied server failed: $(cat last.err)"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "an emptied server emptied the diary"
[[ $(server_count) -eq 400 ]] || fail "the emptied server got $(server_count) events back, not 400"
echo "PASS"
