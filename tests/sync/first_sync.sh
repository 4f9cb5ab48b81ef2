#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up through the server's address (discovery) and through the calendar's, then a first sync
# up and down: the diary's lines become events, the server's events become lines, a second sync
# moves nothing, and past lines stay in the file and off the server.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server

sync_diary uno
write_diary uno "2001-02-03;Pasada hace mucho" "2099-01-10;Dentista" "2099-01-10;Dentista" \
  "2099-03-05;Cumple; con punto y coma"
# Latin-1 text of the diary is code page 1252 on disk.
printf '2099-04-01;Caf\xe9 con Jos\xe9\r\n' >>"$SYNC_WORK/uno/Calendario.ddt"

# The server's root: the calendar is found through the principal and its home set.
sync_setup uno "http://127.0.0.1:$RADICALE_PORT/" >setup.out || fail "set-up by discovery failed"
grep -aq "$CALENDAR_URL" setup.out || fail "set-up did not name the calendar: $(cat setup.out)"
grep -rq "$SYNC_PASSWORD" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" 2>/dev/null && fail "the password is in a file"

# Another device already has an event.
server_put phone-1.ics $'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20990205\r\nDTEND;VALUE=DATE:20990206\r\nSUMMARY:Desde el teléfono\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' >/dev/null

sync_run uno || fail "first sync failed: $(cat last.err)"
[[ $(server_count) -eq 5 ]] || fail "server holds $(server_count) events, expected 5"
server_summaries | grep -qx "Cumple\\\\; con punto y coma" || fail "summary not escaped: $(server_summaries)"
server_summaries | grep -qx 'Café con José' || fail "1252 text not sent as UTF-8: $(server_summaries)"
grep -q "Pasada" "$RADICALE_STORE"/collection-root/*/diario/*.ics && fail "a past line went up"
diary_lines uno | grep -aqx "2099-02-05;Desde el teléfono" 2>/dev/null ||
  diary_lines uno | iconv -f cp1252 -t utf-8 | grep -qx "2099-02-05;Desde el teléfono" ||
  fail "server event not in the diary: $(diary_lines uno)"
diary_lines uno | grep -aqx "2001-02-03;Pasada hace mucho" || fail "the past line left the file"
[[ $(diary_lines uno | grep -acx "2099-01-10;Dentista") -eq 2 ]] || fail "two identical lines not kept"

before=$(cat "$SYNC_WORK/uno/Calendario.ddt" | md5sum)
sync_run uno || fail "second sync failed: $(cat last.err)"
grep -q "0 enviadas, 0 recibidas, 0 quitadas del diario, 0 quitadas del servidor" last.out ||
  fail "a sync with nothing changed moved something: $(cat last.out)"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "nothing changed, yet the file did"

# A second diary set up with the calendar's own address gets the same lines.
sync_diary dos
sync_setup dos "$CALENDAR_URL" >/dev/null || fail "set-up by calendar address failed"
sync_run dos || fail "sync of the second diary failed: $(cat last.err)"
[[ $(server_count) -eq 5 ]] || fail "the second diary sent events again: $(server_count)"
diff <(diary_lines uno | grep -av Pasada) <(diary_lines dos) || fail "the two diaries differ: $(diary_lines uno; echo ---; diary_lines dos)"
# Two calendars: the set-up by the server's address offers both and takes the one chosen.
mkdir -p "$RADICALE_STORE/collection-root/$SYNC_USER/trabajo"
printf '{"C:supported-calendar-component-set": "VEVENT", "D:displayname": "Trabajo", "tag": "VCALENDAR"}' \
  >"$RADICALE_STORE/collection-root/$SYNC_USER/trabajo/.Radicale.props"
sync_diary tres
sync_setup tres "http://127.0.0.1:$RADICALE_PORT/" 2 >setup.out 2>setup.err || fail "set-up with a choice failed: $(cat setup.err)"
grep -q "Trabajo" setup.err && grep -q "Diario" setup.err || fail "the calendars were not offered: $(cat setup.err)"
chosen=$(sed -n 's/^ *2) //p' setup.err | awk '{print $NF}')
grep -qF "$chosen" setup.out || fail "the set-up did not take calendar 2 ($chosen): $(cat setup.out)"
sync_diary cuatro
sync_setup cuatro "http://127.0.0.1:$RADICALE_PORT/" 7 >/dev/null 2>setup.err && fail "a calendar that is not offered was taken"
[[ -z $(find "$XDG_CONFIG_HOME" -name "sync-*.conf" -newer setup.out) ]] || fail "a refused choice left a set-up"
echo "PASS"
