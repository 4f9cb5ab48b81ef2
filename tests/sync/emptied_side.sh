#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A side that loses every synced event at once empties nothing of the other side unless asked:
# an emptied diary leaves the server as it is, says why and how to go ahead (--sync --force);
# forced, the events go from the server, each first appended to sync-KEY.removed.ics, which
# --import brings back. An ordinary removal is journaled there too. An emptied server gets the
# diary's lines again; forced, the diary follows it, its lines first kept in sync-KEY.removed.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_diary uno
write_diary uno "2099-06-01;Uno" "2099-06-02;Dos" "2099-06-03;Tres" "2099-06-04;Cuatro"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up failed"
sync_run uno || fail "first sync failed: $(cat last.err)"
[[ $(server_count) -eq 4 ]] || fail "server holds $(server_count) events"

# One line removed is an ordinary removal, kept as the event was.
write_diary uno "2099-06-01;Uno" "2099-06-02;Dos" "2099-06-03;Tres"
sync_run uno || fail "sync of a removal failed: $(cat last.err)"
[[ $(server_count) -eq 3 ]] || fail "the removal did not reach the server: $(server_count)"
journal=("$XDG_STATE_HOME"/mi-tarvel/sync-*.removed.ics)
[[ -f ${journal[0]} ]] || fail "no journal of removed events"
[[ $(tr -d '\r' <"${journal[0]}" | grep -c '^SUMMARY:Cuatro$') -eq 1 ]] || fail "journal: $(cat "${journal[0]}")"

: >"$SYNC_WORK/uno/Calendario.ddt"
sync_run uno && fail "a sync of an emptied diary went ahead"
grep -q -- "--sync --force" last.err && grep -q "3" last.err || fail "held: $(cat last.err)"
[[ $(wc -l <last.err) -eq 1 ]] || fail "more than one line: $(cat last.err)"
[[ $(server_count) -eq 3 ]] || fail "an emptied diary emptied the server: $(server_count)"
[[ ! -s $SYNC_WORK/uno/Calendario.ddt ]] || fail "the held sync changed the diary: $(diary_lines uno)"

"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync --force >last.out 2>last.err || fail "forced sync failed: $(cat last.err)"
grep -q "3 quitadas del servidor" last.out || fail "forced: $(cat last.out)"
[[ $(server_count) -eq 0 ]] || fail "the forced sync left $(server_count) events"
[[ $(tr -d '\r' <"${journal[0]}" | grep -c '^BEGIN:VEVENT$') -eq 4 ]] || fail "journal: $(cat "${journal[0]}")"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --import "${journal[0]}" >/dev/null 2>import.err || fail "import of the journal: $(cat import.err)"
expect_lines uno "2099-06-01;Uno" "2099-06-02;Dos" "2099-06-03;Tres" "2099-06-04;Cuatro"

# The server emptied: the lines go up again; forced, they leave the diary instead.
sync_run uno || fail "sync after the import failed: $(cat last.err)"
[[ $(server_count) -eq 4 ]] || fail "server holds $(server_count) events"
rm -f "$RADICALE_STORE/collection-root/$SYNC_USER/diario/"*.ics
rm -rf "$RADICALE_STORE/collection-root/$SYNC_USER/diario/.Radicale.cache"
sync_run uno || fail "sync with an emptied server failed: $(cat last.err)"
[[ $(server_count) -eq 4 ]] || fail "the emptied server got $(server_count) events back"
rm -f "$RADICALE_STORE/collection-root/$SYNC_USER/diario/"*.ics
rm -rf "$RADICALE_STORE/collection-root/$SYNC_USER/diario/.Radicale.cache"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync --force >last.out 2>last.err || fail "forced sync failed: $(cat last.err)"
expect_lines uno
[[ $(grep -c "2099-06" "$XDG_STATE_HOME"/mi-tarvel/sync-*.removed) -eq 4 ]] || fail "the lines were not kept"
echo "PASS"
