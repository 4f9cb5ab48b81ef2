#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of a process that loads a 1,000,000-line appointments file, less that of one that
# loads an empty file, beside the file's size: for short lines (20 and 34 bytes with their line
# end, as most descriptions are) and long ones (61 bytes). Usage: bench/store_memory.sh BUILD_DIR
set -euo pipefail
bench="${1:-build}/bench/appointment_store_bench"
dir="$(mktemp -d /dev/shm/tarvel-mem-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/empty" "$dir/full"
: >"$dir/empty/Calendario.ddt"
empty=$("$bench" --peak-rss "$dir/empty/Calendario.ddt")
# <bytes of a line> <description's format> <how many numbers it takes>
for length_format in "20|Cita %02d|100" "34|Revision numero %05d|100000" \
  "61|Cita numero %06d con una descripcion corriente|1000000"; do
  IFS='|' read -r length format numbers <<<"$length_format"
  awk -v f="$format" -v n="$numbers" 'BEGIN { srand(7); for (i = 0; i < 1000000; i++)
    printf "%04d-%02d-%02d;" f "\r\n", 2027 + int(rand() * 14), 1 + int(rand() * 12),
           1 + int(rand() * 28), int(rand() * n) }' >"$dir/full/Calendario.ddt"
  full=$("$bench" --peak-rss "$dir/full/Calendario.ddt")
  size=$(($(stat -c %s "$dir/full/Calendario.ddt") / 1024))
  awk -v e="$empty" -v f="$full" -v s="$size" -v l="$length" 'BEGIN {
    printf "lines of %d bytes: file %d KiB, peak with empty file %d KiB, with 1,000,000 lines %d KiB\n", l, s, e, f
    printf "extra memory / file size, lines of %d bytes = %.2f (target < 2)\n", l, (f - e) / s }'
done
