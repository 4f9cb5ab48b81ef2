#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop entry's Exec line, run as a launcher runs it from a folder other than the home
# folder: the diary is the home folder's. With a calendar file (the desktop's "Open with"), the
# events go into that diary and a box says what was added, also while a window runs on it.
# Usage: menu_folder.sh <mi-tarvel> <desktop entry>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
entry=$(realpath "${2:?usage: $0 <mi-tarvel> <desktop entry>}")
e2e_init "$1"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == "mi-tarvel "* ]] || fail "the entry's Exec line is \"$exec_line\""
grep -qx 'MimeType=text/calendar;' "$entry" || fail "the entry does not open calendar files"
start_display
start_wm

mkdir home elsewhere
# launch <folder> [calendar file] [other]: the Exec line with its field code %f expanded as the
# desktop's entry format says (the file, or nothing); "other" starts it beside the first.
launch() {
  local dir=$1 file=${2:-} words=() word
  for word in $exec_line; do
    case $word in
      mi-tarvel) words+=("$E2E_EXE") ;;
      %f) [[ -n $file ]] && words+=("$file") ;;
      *) words+=("$word") ;;
    esac
  done
  E2E_PROGRAM_LOG=$E2E_WORK/program.log
  (cd "$dir" && exec env -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C.UTF-8 HOME="$E2E_WORK/home" \
    XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_STATE_HOME="$E2E_WORK/state" "${words[@]}") \
    >>"$E2E_PROGRAM_LOG" 2>&1 &
  if [[ ${3:-} == other ]]; then E2E_OTHER_PID=$!; else E2E_PROGRAM_PID=$!; fi
}
calendar() { # calendar <days from today> <summary>
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:%s\r\nDTSTART;VALUE=DATE:%s\r\nSUMMARY:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    "$2" "$(date -d "$1 days" +%Y%m%d)" "$2"
}
holds() { # holds <days from today> <description>: the home folder's diary has that line (1252)
  grep -qaxF "$(printf '%s;%s' "$(date -d "$1 days" +%Y-%m-%d)" "$2" | iconv -f UTF-8 -t CP1252)"$'\r' \
    home/Calendario.ddt
}

# --- The menu's start opens the home folder's diary ---
launch elsewhere
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
[[ -z $(ls -A elsewhere) ]] || fail "the menu's start wrote into the folder it ran in: $(ls -A elsewhere)"
for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do
  [[ -f home/$f ]] || fail "the menu's start did not write home/$f"
done
echo "ok: the menu's start writes the home folder's diary"

# --- "Open with" and no window: the events go in, a box says so ---
calendar 5 Dentista >dentista.ics
launch elsewhere "$E2E_WORK/dentista.ics"
box=$(wait_window '^Mi tarvel$') || exit 1
holds 5 Dentista || fail "the opened calendar's event is not in the home folder's diary"
press_key "$box" Return
wait_exit 30
expect_exit_code 0
[[ -z $(ls -A elsewhere) ]] || fail "\"Open with\" wrote into the folder it ran in: $(ls -A elsewhere)"
echo "ok: \"Open with\" imports into the home folder's diary"

# --- "Open with" while the window runs: the window adds the events, a box says so ---
launch elsewhere
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
calendar 6 Peluquería >peluqueria.ics
launch elsewhere "$E2E_WORK/peluqueria.ics" other
box=$(wait_other_window "$main" 30) || exit 1
holds 6 Peluquería || fail "the running window did not add the opened calendar's event"
press_key "$box" Return
e2e_other_ended() { ! e2e_alive "$E2E_OTHER_PID"; }
poll_until 10 e2e_other_ended || fail "\"Open with\" did not end after its box"
wait "$E2E_OTHER_PID"
code=$?
E2E_OTHER_PID=""
[[ $code == 0 ]] || fail "\"Open with\" beside the window exited with $code"
close_by_wm "$main"
wait_exit 30
expect_exit_code 0
holds 5 Dentista && holds 6 Peluquería || fail "the window's exit lost an imported line"
echo "PASS"
