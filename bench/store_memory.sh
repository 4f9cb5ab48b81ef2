#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of a process that loads a 1,000,000-line appointments file, less that of one that
# loads an empty file, beside the file's size. Usage: bench/store_memory.sh BUILD_DIR
set -euo pipefail
bench="${1:-build}/bench/appointment_store_bench"
dir="$(mktemp -d /dev/shm/tarvel-mem-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/empty" "$dir/full"
: >"$dir/empty/Calendario.ddt"
awk 'BEGIN { srand(7); for (i = 0; i < 1000000; i++)
  printf "%04d-%02d-%02d;Cita numero %06d con una descripcion corriente\r\n",
         2027 + int(rand() * 14), 1 + int(rand() * 12), 1 + int(rand() * 28), int(rand() * 1000000) }' \
  >"$dir/full/Calendario.ddt"
empty=$("$bench" --peak-rss "$dir/empty/Calendario.ddt")
full=$("$bench" --peak-rss "$dir/full/Calendario.ddt")
size=$(( $(stat -c %s "$dir/full/Calendario.ddt") / 1024 ))
awk -v e="$empty" -v f="$full" -v s="$size" 'BEGIN {
  printf "file %d KiB, peak with empty file %d KiB, with 1,000,000 lines %d KiB\n", s, e, f
  printf "extra memory / file size = %.2f (target < 2)\n", (f - e) / s }'
