#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of --import of a calendar file of 1,000,000 events into an empty folder, less that of
# an import of one event, beside the file's size; and the same for the parse alone, where every
# event is past and nothing is written. Usage: bench/import_memory.sh BUILD_DIR
set -euo pipefail
exe="$(realpath "${1:-build}/mi-tarvel")"
dir="$(mktemp -d /dev/shm/tarvel-import-mem-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/one" "$dir/full" "$dir/past"
export XDG_RUNTIME_DIR="$dir" XDG_STATE_HOME="$dir/state" LC_ALL=C.UTF-8 TZ=UTC
calendar() { # FIRST_YEAR COUNT
  awk -v y="$1" -v n="$2" 'BEGIN { srand(7); printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//b//ES\r\n"
    for (i = 0; i < n; i++)
      printf "BEGIN:VEVENT\r\nUID:%07d@b\r\nDTSTART;VALUE=DATE:%04d%02d%02d\r\nSUMMARY:Cita %07d\r\nEND:VEVENT\r\n",
             i, y + int(rand() * 2), 1 + int(rand() * 12), 1 + int(rand() * 28), i
    printf "END:VCALENDAR\r\n" }'
}
this_year=$(date +%Y)
calendar $((this_year + 3)) 1 >"$dir/one.ics"
calendar $((this_year + 3)) 1000000 >"$dir/full.ics"
calendar 2001 1000000 >"$dir/past.ics"
peak() { # FOLDER FILE
  (cd "$1" && python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$exe" --import "$2")
}
one=$(peak "$dir/one" "$dir/one.ics")
full=$(peak "$dir/full" "$dir/full.ics")
past=$(peak "$dir/past" "$dir/past.ics")
size=$(($(stat -c %s "$dir/full.ics") / 1024))
awk -v o="$one" -v f="$full" -v p="$past" -v s="$size" 'BEGIN {
  printf "file of 1,000,000 events %d KiB; peak of an import of one event %d KiB\n", s, o
  printf "import of them all into an empty folder: peak %d KiB, extra / file size = %.2f (target < 4)\n", f, (f - o) / s
  printf "import of 1,000,000 past events (the parse alone): peak %d KiB, extra / file size = %.2f (target < 3)\n", p, (p - o) / s }'
