#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the import's size limit costs: the time and the peak memory (maximum resident set) of
# --import refusing a device that never ends (/dev/zero, read up to the 256 MiB limit), a sparse
# file far past it (refused by its size), and reading a 64 MiB calendar from a FIFO (the
# command's own copy of the bytes, which is all a window is handed). Each is one run; the memory
# is the kernel's own count for the child.
# Usage: bench/import_limits.sh BUILD_DIR
set -euo pipefail
exe="$(realpath "${1:-build}/mi-tarvel")"
dir="$(mktemp -d /dev/shm/tarvel-limits-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/diary"
export XDG_RUNTIME_DIR="$dir" XDG_STATE_HOME="$dir/state" LC_ALL=C.UTF-8
truncate -s 1T "$dir/huge.ics"
# A calendar of 64 MiB whose one event carries a long note of its own: the bytes count here, not
# the events.
{
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:a\r\n'
  printf 'DTSTART;VALUE=DATE:%s\r\nSUMMARY:Cita\r\n' "$(date -d '10 days' +%Y%m%d)"
  awk 'BEGIN { line = sprintf("%70s", ""); gsub(/ /, "x", line)
    for (i = 0; i < (64 * 1048576) / 79; i++) printf "X-NOTA:%s\r\n", line }'
  printf 'END:VEVENT\r\nEND:VCALENDAR\r\n'
} >"$dir/big.ics"
mkfifo "$dir/cola"

measure() { # measure <what> <file> [feeder...]
  local what=$1 file=$2
  shift 2
  [[ $# -gt 0 ]] && "$@" &
  python3 - "$exe" "$file" "$dir/diary" "$what" <<'PY'
import resource, subprocess, sys, time
exe, file, folder, what = sys.argv[1:5]
start = time.monotonic()
done = subprocess.run([exe, "--import", file], cwd=folder, capture_output=True)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(f"{what}: {took * 1000:.0f} ms, peak {peak} MiB, exit {done.returncode}")
PY
  wait
}
measure "--import /dev/zero (refused at 256 MiB)" /dev/zero
measure "--import of a 1 TiB sparse file (refused by its size)" "$dir/huge.ics"
measure "--import of a $(($(stat -c %s "$dir/big.ics") >> 20)) MiB calendar through a FIFO" \
  "$dir/cola" cp "$dir/big.ics" "$dir/cola"
