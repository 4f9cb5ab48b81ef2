#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same steps against a real Xandikos, behind the tests' proxy for the password: the first
# sync up and down by discovery from the server's address; edits on both sides, a phone's timed
# event edited in the diary and changed in place, one day of its weekly event removed as an
# EXDATE; and a 412 race of two diaries, the line added on both kept once.
export MI_TARVEL_SYNC_TIMEOUT=15 TZ=UTC
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_xandikos

# First sync, by discovery from the server's own address.
sync_diary a
write_diary a "2001-02-03;Pasada" "2099-01-10;Dentista" "2099-03-05;Cumple; con punto y coma"
server_put phone-1.ics "$(phone_event phone-1 'Desde el teléfono' 'DTSTART;VALUE=DATE:20990205')" >/dev/null
sync_setup a "$SERVER_URL" >setup.out 2>setup.err || fail "set-up by discovery failed: $(cat setup.err)"
grep -aqF "$CALENDAR_URL" setup.out || fail "set-up did not find the calendar: $(cat setup.out)"
sync_run a || fail "first sync failed: $(cat last.err)"
[[ $(dav_events | wc -l) -eq 3 ]] || fail "the server holds $(dav_events | wc -l) events: $(dav_summaries)"
dav_summaries | grep -qx 'Cumple\\; con punto y coma' || fail "summaries: $(dav_summaries)"
diary_lines a | iconv -f cp1252 -t utf-8 | grep -qx "2099-02-05;Desde el teléfono" ||
  fail "the phone's event is not in the diary: $(diary_lines a)"
sync_run a || fail "quiet sync failed: $(cat last.err)"
grep -q "0 enviadas, 0 recibidas, 0 quitadas del diario, 0 quitadas del servidor" last.out ||
  fail "a quiet sync moved something: $(cat last.out)"

# Edits: the diary edits a line and the phone's timed event, the phone changes another event.
server_put reunion.ics "$(phone_event reunion 'Reunión equipo' 'DTSTART:20990105T093000Z' \
  'DTEND:20990105T103000Z' 'BEGIN:VALARM' 'ACTION:DISPLAY' 'TRIGGER:-PT15M' 'DESCRIPTION:Aviso' \
  'END:VALARM')" >/dev/null
# A recurrence is expanded two years ahead: this one starts today.
start=$(date -u +%Y-%m-%d)
day() { date -u -d "$start + $1 days" +%Y-%m-%d; }
week1=$(day 0) week2=$(day 7) week3=$(day 14)
server_put semanal.ics "$(phone_event semanal Semanal "DTSTART:${week1//-/}T080000Z" 'RRULE:FREQ=WEEKLY;COUNT=3')" >/dev/null
sync_run a || fail "sync of the phone's events failed: $(cat last.err)"
diary_lines a | iconv -f cp1252 -t utf-8 | sed 's/09:30 Reunión equipo$/09:30 Reunión equipo sala 2/' |
  grep -av "$week2;08:00 Semanal" | iconv -f utf-8 -t cp1252 | sed 's/Dentista/Dentista a las 5/; s/$/\r/' \
  >"$SYNC_WORK/a/Calendario.ddt.new"
mv "$SYNC_WORK/a/Calendario.ddt.new" "$SYNC_WORK/a/Calendario.ddt"
phone=$(curl -s -u "$SYNC_USER:$SYNC_PASSWORD" "${CALENDAR_URL}phone-1.ics" | sed 's/Desde el teléfono/Desde el teléfono, cambiada/')
[[ $(server_put phone-1.ics "$phone") == 20? ]] || fail "the phone's change failed"
sync_run a || fail "sync after the edits failed: $(cat last.err)"
reunion=$(curl -s -u "$SYNC_USER:$SYNC_PASSWORD" "${CALENDAR_URL}reunion.ics" | tr -d '\r')
grep -qx "SUMMARY:Reunión equipo sala 2" <<<"$reunion" && grep -qx "TRIGGER:-PT15M" <<<"$reunion" &&
  grep -qx "DTSTART:20990105T093000Z" <<<"$reunion" || fail "the timed event was not changed in place: $reunion"
curl -s -u "$SYNC_USER:$SYNC_PASSWORD" "${CALENDAR_URL}semanal.ics" | tr -d '\r' |
  grep -q "^EXDATE.*${week2//-/}T080000Z" || fail "the removed week is no EXDATE"
expected=("2001-02-03;Pasada" "$week1;08:00 Semanal" "$week3;08:00 Semanal"
  "2099-01-05;09:30 Reunión equipo sala 2" "2099-01-10;Dentista a las 5"
  "2099-02-05;Desde el teléfono, cambiada" "2099-03-05;Cumple; con punto y coma")
got=$(diary_lines a | iconv -f cp1252 -t utf-8 | sort)
[[ $got == "$(printf '%s\n' "${expected[@]}")" ]] || fail "the diary holds:
$got"
[[ -z $(dav_summaries | grep -x Dentista) ]] || fail "the edited line's old event stayed"

# A race: b sends the same new line while a's writes are held; a's write gets 412 and a merges.
sync_diary b
sync_setup b "$CALENDAR_URL" >/dev/null || fail "set-up of b failed"
sync_run b || fail "first sync of b failed: $(cat last.err)"
append_diary a "2099-04-01;Nuevo"
append_diary b "2099-04-01;Nuevo"
echo hold-writes >"$PROXY_CONTROL"
: >"$PROXY_CONTROL.log"
"$SYNC_EXE" -C "$SYNC_WORK/a" --sync >a.out 2>a.err &
held=$!
for ((i = 0; i < 100; i++)); do
  grep -qE '^(PUT|DELETE) ' "$PROXY_CONTROL.log" && break
  sleep 0.1
done
grep -qE '^(PUT|DELETE) ' "$PROXY_CONTROL.log" || fail "a's sync never wrote"
# b's own writes pass: only a's, already waiting, are held.
echo hold-writes-after 1000000 >"$PROXY_CONTROL"
sync_run b || fail "b's sync failed: $(cat last.err)"
echo pass >"$PROXY_CONTROL"
wait "$held" || fail "a's sync failed after the 412: $(cat a.err)"
[[ $(dav_summaries | grep -cx Nuevo) -eq 1 ]] || fail "Nuevo is not on the server once: $(dav_summaries)"
[[ $(diary_lines a | grep -cx "2099-04-01;Nuevo") -eq 1 ]] || fail "a holds Nuevo not once"
echo "PASS"
