#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sync's figures against a real Radicale on 127.0.0.1, beside the server's own answer time
# for the same work (bench/sync_reference.py, a bare client):
#   - a first sync that sends N appointments (10,000 by default) as N new events;
#   - a sync with nothing changed, on either side.
# Run on a private session bus (the password goes to a scratch secret store):
#   tests/support/private-session-bus bash bench/sync.sh build/mi-tarvel [N]
source "$(dirname "${BASH_SOURCE[0]}")/../tests/sync/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/diary_files.sh"
n=${2:-10000}
export MI_TARVEL_SYNC_TIMEOUT=120
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_diary uno
diary_file "$n" 10 2090 >"$SYNC_WORK/uno/Calendario.ddt"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up failed"

seconds() { /usr/bin/python3 -c 'import time; print(f"{time.monotonic():.3f}")'; }
elapsed() { /usr/bin/python3 -c "print(f'{$2 - $1:.2f}')"; }

start=$(seconds)
sync_run uno || fail "first sync failed: $(cat last.err)"
first=$(elapsed "$start" "$(seconds)")
[[ $(server_count) -eq $n ]] || fail "the server holds $(server_count) events, not $n"
start=$(seconds)
sync_run uno || fail "quiet sync failed: $(cat last.err)"
quiet=$(elapsed "$start" "$(seconds)")
grep -q "^Sincronizado: 0 enviadas, 0 recibidas" last.out || fail "the quiet sync moved: $(cat last.out)"

# The same work for a bare client, on a second calendar of the same server.
mkdir -p "$RADICALE_STORE/collection-root/$SYNC_USER/referencia"
cp "$RADICALE_STORE/collection-root/$SYNC_USER/diario/.Radicale.props" \
  "$RADICALE_STORE/collection-root/$SYNC_USER/referencia/"
reference="http://127.0.0.1:$RADICALE_PORT/$SYNC_USER/referencia/"
ref_put=$(/usr/bin/python3 "$SYNC_HERE/../../bench/sync_reference.py" put "$reference" "$SYNC_USER" "$SYNC_PASSWORD" "$n")
ref_quiet=$(/usr/bin/python3 "$SYNC_HERE/../../bench/sync_reference.py" quiet "$reference" "$SYNC_USER" "$SYNC_PASSWORD")

printf '%-40s %10s %14s\n' "case ($n appointments)" "mi-tarvel" "server alone"
printf '%-40s %9ss %13ss\n' "first sync: every line sent" "$first" "$ref_put"
printf '%-40s %9ss %13ss\n' "sync with nothing changed" "$quiet" "$ref_quiet"
