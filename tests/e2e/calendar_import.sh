#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --import of a file shaped as real calendar programs write them (a VTIMEZONE, a folded line, an
# escaped comma, UTC, floating and all-day times, a span, a weekly rule with an EXDATE, UTF-8, a
# character code page 1252 lacks, a duplicate, a past event): its lines and its counts; a second
# import changes nothing; a broken file and a window open on the diary leave the file untouched;
# an export imported into an empty folder gives the same file, past lines aside.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

export TZ=Europe/Madrid
ical_day() { date -d "$1 days" +%Y%m%d; }
stamp() { stat -c '%i %s %Y %Z' "$1"; }

printf '%s\r\n' \
  'BEGIN:VCALENDAR' 'PRODID:-//Organizador//ES' 'VERSION:2.0' \
  'BEGIN:VTIMEZONE' 'TZID:Madrid (oficina)' \
  'BEGIN:STANDARD' 'TZOFFSETFROM:+0200' 'TZOFFSETTO:+0100' 'DTSTART:19701025T030000' \
  'RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU' 'END:STANDARD' \
  'BEGIN:DAYLIGHT' 'TZOFFSETFROM:+0100' 'TZOFFSETTO:+0200' 'DTSTART:19700329T020000' \
  'RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU' 'END:DAYLIGHT' 'END:VTIMEZONE' \
  'BEGIN:VEVENT' 'UID:1@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;TZID=Madrid (oficina):$(ical_day 10)T103000" \
  'SUMMARY:Dentista\, revisión anual con la doctora Fernández en la clínica d' ' el centro' \
  'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:2@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART:$(ical_day 11)T080000Z" "DTEND:$(ical_day 11)T090000Z" 'SUMMARY:Reunión' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:3@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART:$(ical_day 12)T090000" 'SUMMARY:Mercado' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:4@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day 13)" "DTEND;VALUE=DATE:$(ical_day 16)" 'SUMMARY:Congreso' \
  'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:5@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day -14)" 'RRULE:FREQ=WEEKLY;COUNT=6' \
  "EXDATE;VALUE=DATE:$(ical_day 7)" 'SUMMARY:Yoga' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:6@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day 20)" 'SUMMARY:Café ☕ con Ana' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:6@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day 20)" 'SUMMARY:Café ☕ con Ana' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:7@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day 30)" 'SUMMARY:Revisión del coche' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:8@organizador' 'DTSTAMP:20250101T000000Z' \
  "DTSTART;VALUE=DATE:$(ical_day -30)" 'SUMMARY:Ya pasó' 'END:VEVENT' \
  'END:VCALENDAR' >invitations.ics

mkdir diary
printf '%s\r\n' "$(day -2);Pasada, sin anunciar aún" "$(day 30);Revisión del coche" |
  iconv -f UTF-8 -t CP1252 >diary/Calendario.ddt

tarvel diary --import ../invitations.ics >out 2>err || fail "--import failed: $(cat err)"
[[ $(cat out) == "Añadidas: 10; ya estaban: 2; pasadas: 1; caracteres cambiados: 1." && ! -s err ]] ||
  fail "counts: $(cat out) $(cat err)"
{
  printf '%s\n' "$(day -2);Pasada, sin anunciar aún" "$(day 30);Revisión del coche" \
    "$(day 10);10:30 Dentista, revisión anual con la doctora Fernández en la clínica del centro" \
    "$(day 11);$(date -d "$(day 11) 08:00 UTC" +%H:%M) Reunión" "$(day 12);09:00 Mercado" \
    "$(day 13);Congreso" "$(day 14);Congreso" "$(day 15);Congreso" \
    "$(day 0);Yoga" "$(day 14);Yoga" "$(day 21);Yoga" "$(day 20);Café ? con Ana"
} | LC_ALL=C sort >expected
iconv -f CP1252 -t UTF-8 diary/Calendario.ddt | tr -d '\r' | LC_ALL=C sort | diff expected - ||
  fail "the diary does not hold the expected lines"
[[ $(tail -c 2 diary/Calendario.ddt | od -An -c | tr -d ' ') == '\r\n' ]] || fail "the diary's last line has no CR LF"

# The same file again changes nothing, not even the file's stamp.
cp diary/Calendario.ddt once.ddt
before=$(stamp diary/Calendario.ddt)
tarvel diary --import ../invitations.ics >out 2>err || fail "second --import failed: $(cat err)"
[[ $(cat out) == "Añadidas: 0; ya estaban: 12; pasadas: 1; caracteres cambiados: 1." ]] ||
  fail "second counts: $(cat out)"
[[ $(stamp diary/Calendario.ddt) == "$before" ]] && cmp -s once.ddt diary/Calendario.ddt ||
  fail "a second import touched the diary"

# Files that are no whole calendar: a message, exit 1, the diary as it was.
half=$(($(wc -c <invitations.ics) / 2))
head -c "$half" invitations.ics >truncated.ics
printf 'Nombre,Fecha\r\nAna,2025-06-01\r\n' >agenda.csv
: >empty.ics
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nEND:VCALENDAR\r\n' >no-events.ics
for bad in truncated.ics:"está cortado" agenda.csv:"no es un calendario iCalendar" \
  empty.ics:"no es un calendario iCalendar" no-events.ics:"no tiene ningún evento"; do
  file=${bad%%:*} why=${bad#*:}
  rc=0
  tarvel diary --import "../$file" >out 2>err || rc=$?
  [[ $rc == 1 && ! -s out ]] || fail "$file: exit code $rc, output $(cat out)"
  [[ $(cat err) == "mi-tarvel: «$E2E_WORK/$file» $why; el diario no ha cambiado." ]] ||
    fail "$file: message $(cat err)"
  [[ $(stamp diary/Calendario.ddt) == "$before" ]] || fail "$file: the diary was touched"
done

# An export imported into an empty folder gives the same file, the past line aside.
tarvel diary --export ../round.ics 2>/dev/null || fail "--export failed"
mkdir empty
tarvel empty --import ../round.ics >out 2>err || fail "--import of the export failed: $(cat err)"
[[ $(cat out) == "Añadidas: 11; ya estaban: 0; pasadas: 1; caracteres cambiados: 0." ]] ||
  fail "round trip counts: $(cat out)"
grep -avF "$(printf '%s' "$(day -2);Pasada" | iconv -t CP1252)" diary/Calendario.ddt >upcoming.ddt
cmp upcoming.ddt empty/Calendario.ddt || fail "the round trip changed the file"

# While a window runs on the diary, the window adds the events itself, and its exit keeps them.
start_display
start_wm
start_program empty
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:n\r\nDTSTART;VALUE=DATE:%s\r\nSUMMARY:Nueva\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
  "$(ical_day 40)" >new.ics
tarvel empty --import ../new.ics >out 2>err || fail "an import beside a window failed: $(cat err)"
[[ $(cat out) == "Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0." ]] ||
  fail "counts beside a window: $(cat out)"
grep -qaxF "$(day 40);Nueva"$'\r' empty/Calendario.ddt || fail "the window did not write the new line"
# A file that is no calendar is refused before the window is asked.
before=$(stamp empty/Calendario.ddt)
rc=0
tarvel empty --import ../agenda.csv >out 2>err || rc=$?
[[ $rc == 1 && $(stamp empty/Calendario.ddt) == "$before" ]] || fail "a bad file beside a window: $rc"
# A window with a dialog open says so, and nothing changes.
# "Añadir cita": the input dialog.
timeout 10 xdotool windowactivate --sync "$main" >/dev/null || fail "could not activate the main window"
xdotool mousemove --sync --window "$main" 39 180 click 1
dialog=$(wait_other_window "$main" 15) || exit 1
rc=0
tarvel empty --import ../new.ics >out 2>err || rc=$?
[[ $rc == 1 && $(cat err) == *"tiene un cuadro de diálogo abierto"*"El diario no ha cambiado." ]] ||
  fail "an import beside a dialog: exit code $rc, $(cat err)"
[[ $(stamp empty/Calendario.ddt) == "$before" ]] || fail "an import beside a dialog touched the diary"
press_key "$dialog" Escape
wait_window_gone "$dialog" 15
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
grep -qaxF "$(day 40);Nueva"$'\r' empty/Calendario.ddt || fail "the window's exit lost the imported line"
echo "PASS"
