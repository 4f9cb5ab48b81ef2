#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The calendar options on a 100,000-line diary of upcoming appointments: how long --export takes
# (best of five), how many items calcurse -i reads from it, how long --import of that export into
# an empty folder takes, and whether it gives the diary back byte for byte.
# Usage: bench/calendar_files.sh BUILD_DIR
set -euo pipefail
exe="$(realpath "${1:-build}/mi-tarvel")"
dir="$(mktemp -d /dev/shm/tarvel-ics-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/diary" "$dir/copy" "$dir/calcurse"
export XDG_RUNTIME_DIR="$dir" XDG_STATE_HOME="$dir/state" LC_ALL=C.UTF-8
from=$(date -d tomorrow +%s)
awk -v from="$from" 'BEGIN { srand(7); for (i = 0; i < 100000; i++)
  printf "%s;Cita n\xfamero %06d, con una descripci\xf3n corriente\n",
         strftime("%Y-%m-%d", from + int(rand() * 700) * 86400), i }' >"$dir/lines"
# The diary as the program writes it: in its order, each line ended by CR LF.
sed 's/$/\r/' "$dir/lines" >"$dir/diary/Calendario.ddt"
(cd "$dir/diary" && "$exe" --export ../seed.ics && "$exe" -C ../copy --import ../seed.ics >/dev/null)
mv "$dir/copy/Calendario.ddt" "$dir/diary/Calendario.ddt"

best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  (cd "$dir/diary" && "$exe" --export ../out.ics)
  took=$((($(date +%s%N) - start) / 1000000))
  [[ -z $best || $took -lt $best ]] && best=$took
done
echo "--export of 100,000 lines: $best ms (best of 5), $(($(stat -c %s "$dir/out.ics") / 1024)) KiB"
calcurse -D "$dir/calcurse" -i "$dir/out.ics" 2>&1 | grep -o '[0-9]* events' | sed 's/^/calcurse -i reads /'
start=$(date +%s%N)
(cd "$dir/copy" && "$exe" --import ../out.ics >/dev/null)
echo "--import of it into an empty folder: $((($(date +%s%N) - start) / 1000000)) ms"
cmp -s "$dir/diary/Calendario.ddt" "$dir/copy/Calendario.ddt" && echo "the same Calendario.ddt byte for byte" ||
  echo "Calendario.ddt DIFFERS"
