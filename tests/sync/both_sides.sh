#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Changes on both sides between two syncs, merged by the file merge's rules: a line removed in
# the diary leaves the server, an event removed on the server leaves the diary (and the journal
# keeps it), an event changed on the server replaces its line, the same line added on both sides
# is kept once, and events the diary cannot hold as they are (a time, a recurrence) come in as
# the import brings them and are never sent back as new events.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=UTC
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_diary uno
write_diary uno "2099-01-01;Alfa" "2099-01-02;Beta" "2099-01-03;Gamma"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up failed"
sync_run uno || fail "first sync failed: $(cat last.err)"
[[ $(server_count) -eq 3 ]] || fail "expected 3 events, found $(server_count)"

events=$RADICALE_STORE/collection-root/$SYNC_USER/diario
href_of() { basename "$(grep -l "SUMMARY:$1" "$events"/*.ics)"; }

# The diary: Alfa out, Delta and Mismo in.
write_diary uno "2099-01-02;Beta" "2099-01-03;Gamma" "2099-01-04;Delta" "2099-01-06;Mismo"
# The server: Gamma removed, Beta changed, Mismo added, a timed event and a weekly one added.
[[ $(server_delete "$(href_of Gamma)") == 20? ]] || fail "could not remove Gamma on the server"
beta=$(href_of Beta)
sed 's/SUMMARY:Beta/SUMMARY:Beta cambiada/' "$events/$beta" >beta.ics
[[ $(server_put "$beta" "$(cat beta.ics)") == 20? ]] || fail "could not change Beta on the server"
server_put mismo.ics "$(phone_event mismo Mismo 'DTSTART;VALUE=DATE:20990106' 'DTEND;VALUE=DATE:20990107')" >/dev/null
server_put reunion.ics "$(phone_event reunion 'Reunión' 'DTSTART:20990105T103000Z' 'DTEND:20990105T113000Z')" >/dev/null
start=$(date -u +%Y%m%d)
server_put semanal.ics "$(phone_event semanal Semanal "DTSTART;VALUE=DATE:$start" 'RRULE:FREQ=WEEKLY;COUNT=3')" >/dev/null

sync_run uno || fail "sync after changes failed: $(cat last.err)"
day() { date -u -d "$start + $1 days" +%Y-%m-%d; }
expected=("$(day 0);Semanal" "$(day 7);Semanal" "$(day 14);Semanal"
  "2099-01-02;Beta cambiada" "2099-01-04;Delta" "2099-01-05;10:30 Reunión" "2099-01-06;Mismo")
got=$(diary_lines uno | iconv -f cp1252 -t utf-8)
[[ $got == "$(printf '%s\n' "${expected[@]}")" ]] || fail "merged diary holds:
$got"
[[ -z $(server_summaries | grep -x Alfa) ]] || fail "Alfa is still on the server"
[[ $(server_summaries | grep -cx Mismo) -eq 1 ]] || fail "Mismo is not on the server once"
[[ $(server_summaries | grep -cx Delta) -eq 1 ]] || fail "Delta did not go up"
[[ $(server_count) -eq 5 ]] || fail "server holds $(server_count) events, expected 5: $(server_summaries)"
grep -aq "2099-01-03;Gamma" "$XDG_STATE_HOME"/mi-tarvel/*.removed || fail "the journal lacks Gamma"

# Nothing changed: nothing moves, and the imported lines are not sent back.
sync_run uno || fail "quiet sync failed: $(cat last.err)"
grep -q "0 enviadas, 0 recibidas, 0 quitadas del diario, 0 quitadas del servidor" last.out ||
  fail "a quiet sync moved something: $(cat last.out)"

# The timed event's line removed: its event goes. One day of the weekly event removed: the
# event stays with that day as an EXDATE, and the removal stays.
printf '%s\n' "${expected[@]}" | grep -v -e Reuni -e "$(day 7)" | iconv -f utf-8 -t cp1252 |
  sed 's/$/\r/' >"$SYNC_WORK/uno/Calendario.ddt"
sync_run uno || fail "sync after removals failed: $(cat last.err)"
[[ -f $events/reunion.ics ]] && fail "the timed event was not removed from the server"
[[ -f $events/semanal.ics ]] || fail "the weekly event was removed from the server"
grep -q "^EXDATE.*$(day 7 | tr -d -)" "$events/semanal.ics" || fail "the removed day is no EXDATE on the server"
sync_run uno || fail "sync after removals failed: $(cat last.err)"
diary_lines uno | grep -q "$(day 7)" && fail "the removed day of the weekly event came back"
diary_lines uno | grep -q "$(day 14);Semanal" || fail "the weekly event's other days went"
echo "PASS"
