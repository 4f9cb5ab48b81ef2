#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --import against khal on the same file, each in a zone of its own set-up (the Canary Islands):
# a Windows zone name without a VTIMEZONE, an occurrence moved by a RECURRENCE-ID in its zone, an
# RDATE beside DTSTART, a daily time the clocks skip on one night. Both must give the same days
# and times. Then calcurse reads an export that holds the last day of the year 9999 whole.
# Usage: same_as_khal.sh MI_TARVEL
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" TZ=Atlantic/Canary LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/khal" "$work/diary"
chmod 700 "$XDG_RUNTIME_DIR"

# Next year: its June and its change to summer time are ahead, within two years.
year=$(($(date +%Y) + 1))
for d in 31 30 29 28 27 26 25; do
  [[ $(date -d "$year-03-$d" +%u) == 7 ]] && { spring=$d; break; }
done
before=$(printf '%02d' $((spring - 2)))
printf '%s\r\n' \
  'BEGIN:VCALENDAR' 'VERSION:2.0' 'PRODID:-//prueba//ES' \
  'BEGIN:VEVENT' 'UID:w' "DTSTART;TZID=W. Europe Standard Time:${year}0610T090000" \
  "DTEND;TZID=W. Europe Standard Time:${year}0610T100000" 'SUMMARY:Berlín' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:m' "DTSTART;TZID=Europe/Berlin:${year}0602T090000" \
  "DTEND;TZID=Europe/Berlin:${year}0602T093000" 'RRULE:FREQ=DAILY;COUNT=3' 'SUMMARY:Serie' \
  'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:m' "RECURRENCE-ID;TZID=Europe/Berlin:${year}0603T090000" \
  "DTSTART;TZID=Europe/Berlin:${year}0603T150000" "DTEND;TZID=Europe/Berlin:${year}0603T153000" \
  'SUMMARY:Serie movida' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:r' "DTSTART;VALUE=DATE:${year}0605" "RDATE;VALUE=DATE:${year}0612" \
  'SUMMARY:Riego' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:d' "DTSTART;TZID=Europe/Madrid:${year}03${before}T023000" \
  "DTEND;TZID=Europe/Madrid:${year}03${before}T030000" 'RRULE:FREQ=DAILY;COUNT=4' \
  'SUMMARY:Pastilla' 'END:VEVENT' \
  'END:VCALENDAR' >"$work/citas.ics"

cat >"$work/khal.conf" <<CONF
[calendars]
[[citas]]
path = $work/khal
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = Atlantic/Canary
default_timezone = Atlantic/Canary
[sqlite]
path = $work/khal.db
CONF
khal -c "$work/khal.conf" import --batch -a citas "$work/citas.ics" 2>/dev/null
khal -c "$work/khal.conf" list --format '{start-date} {start-time} {title}' --day-format '' \
  "$year-01-01" "$year-12-31" | sort >"$work/khal.txt"

(cd "$work/diary" && "$exe" --import ../citas.ics >/dev/null)
# "yyyy-mm-dd;HH:MM title" and "yyyy-mm-dd;title" as khal writes them.
iconv -f CP1252 -t UTF-8 "$work/diary/Calendario.ddt" | tr -d '\r' |
  sed -E 's/^([0-9-]{10});([0-9]{2}:[0-9]{2}) /\1 \2 /; t; s/^([0-9-]{10});/\1  /' |
  sort >"$work/ours.txt"
if ! diff -u "$work/khal.txt" "$work/ours.txt"; then
  echo "FAIL: the import differs from khal's reading (above: - khal, + mi-tarvel)"
  exit 1
fi
[[ $(wc -l <"$work/ours.txt") -eq 10 ]] || { echo "FAIL: $(wc -l <"$work/ours.txt") lines, not 10"; exit 1; }

# The last day the diary holds goes out as an event that calcurse takes, beside the others.
mkdir "$work/last" "$work/calcurse"
printf '9999-12-31;Fin\r\n%s-06-01;Antes\r\n' "$year" >"$work/last/Calendario.ddt"
(cd "$work/last" && "$exe" --export ../last.ics)
if grep -q 'DTEND;VALUE=DATE:1' "$work/last.ics"; then
  echo "FAIL: a date of five digits in the export"
  exit 1
fi
report=$(calcurse -D "$work/calcurse" -i "$work/last.ics" 2>&1)
if ! grep -q '2 events / 0 todos / 0 skipped' <<<"$report" || ! grep -q '12/31/9999' "$work/calcurse/apts"; then
  echo "FAIL: calcurse did not take the export whole: $report"
  exit 1
fi
echo PASS
