#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --export against real calendar programs: the file and standard output hold the same calendar,
# a line without a readable date is left out and counted, calcurse and khal import every
# appointment with its text, and an export runs beside a window open on the same diary.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
command -v calcurse >/dev/null || fail "calcurse is missing (scripts/setup.sh installs it)"
command -v khal >/dev/null || fail "khal is missing (scripts/setup.sh installs it)"


mkdir diary
# The diary's bytes are code page 1252, as the program writes them.
{
  printf '%s\r\n' "$(day 3);Dentista, revisión; sala 2 \\ planta 1" "$(day 3);Dentista, revisión; sala 2 \\ planta 1" \
    "$(day 5);Café con Ana: 5 €" "$(day 9);$(printf 'x%.0s' {1..120})" "$(day -4);Pasada" "$(day 7)"
  printf 'sin fecha\r\n'
} | iconv -f UTF-8 -t CP1252 >diary/Calendario.ddt
expected_titles=("Dentista, revisión; sala 2 \\ planta 1" "Dentista, revisión; sala 2 \\ planta 1"
  "Café con Ana: 5 €" "$(printf 'x%.0s' {1..120})" "Pasada" "")

tarvel diary --export "$E2E_WORK/out.ics" 2>err || fail "--export failed: $(cat err)"
[[ $(cat err) == "mi-tarvel: 1 línea de Calendario.ddt no tiene fecha legible y no se ha exportado." ]] ||
  fail "the unreadable line was not reported: $(cat err)"
[[ $(grep -c '^BEGIN:VEVENT' out.ics) == 6 ]] || fail "not six events: $(cat out.ics)"
tarvel diary --export - >stdout.ics 2>/dev/null || fail "--export - failed"
cmp <(grep -v '^DTSTAMP' out.ics) <(grep -v '^DTSTAMP' stdout.ics) ||
  fail "standard output differs from the file"
# Relative to the folder it was started in, not to -C's.
tarvel . -C diary --export here.ics 2>/dev/null || fail "--export with -C failed"
[[ -s here.ics && ! -e diary/here.ics ]] || fail "-C moved the export file into the diary's folder"

# calcurse: every appointment an all-day event with its text.
mkdir calcurse
calcurse -D "$E2E_WORK/calcurse" -i out.ics >calcurse.log 2>&1 || fail "calcurse -i failed: $(cat calcurse.log)"
grep -q '0 apps / 6 events / 0 todos / 0 skipped' calcurse.log || fail "calcurse read: $(cat calcurse.log)"
for title in "${expected_titles[@]}"; do
  [[ -z $title ]] && continue
  grep -qF "] $title" calcurse/apts || fail "calcurse lacks \"$title\": $(cat calcurse/apts)"
done

# khal: a scratch calendar folder of its own.
mkdir -p khal/cal
cat >khal/config <<EOC
[calendars]
[[diario]]
path = $E2E_WORK/khal/cal
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[default]
default_calendar = diario
EOC
# khal keeps its cache under the home folder: a scratch one.
khal() { HOME="$E2E_WORK/khal" XDG_DATA_HOME="$E2E_WORK/khal/data" XDG_CACHE_HOME="$E2E_WORK/khal/cache" \
  XDG_CONFIG_HOME="$E2E_WORK/khal" LC_ALL=C.UTF-8 command khal "$@"; }
khal -c khal/config import --batch -a diario out.ics >khal.log 2>&1 || fail "khal import failed: $(cat khal.log)"
[[ $(find khal/cal -name '*.ics' | wc -l) == 6 ]] || fail "khal holds $(find khal/cal -name '*.ics' | wc -l) events, not 6"
khal -c khal/config list "$(day -10)" 30d --format '{start-date};{title}' >khal.list 2>&1 ||
  fail "khal list failed: $(cat khal.list)"
for line in "$(day 3);${expected_titles[0]}" "$(day 5);${expected_titles[2]}" "$(day -4);Pasada" \
  "$(day 9);${expected_titles[3]}"; do
  grep -qxF "$line" khal.list || fail "khal lacks \"$line\": $(cat khal.list)"
done
[[ $(grep -cxF "$(day 3);${expected_titles[0]}" khal.list) == 2 ]] || fail "khal lost one of two identical lines"

# Beside a window on the same diary: it only reads.
start_display
start_wm
cp diary/Calendario.ddt before.ddt
start_program diary
wait_window '.' >/dev/null || exit 1
tarvel diary --export "$E2E_WORK/beside.ics" 2>/dev/null || fail "--export beside a window failed"
cmp <(grep -v '^DTSTAMP' out.ics) <(grep -v '^DTSTAMP' beside.ics) || fail "the export beside a window differs"
cmp before.ddt diary/Calendario.ddt || fail "--export changed the diary"
echo "PASS"
