#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory and time of `mi-tarvel --notify` on a large diary (2 GiB by default), beside the
# time a plain read of the same file takes. No session bus: the command reads the whole diary,
# says it cannot notify, and ends. Usage: bench/notify_memory.sh BUILD_DIR [MIB]
set -euo pipefail
exe="${1:-build}/mi-tarvel"
mib="${2:-2048}"
dir="$(mktemp -d "${TMPDIR:-/tmp}/tarvel-notify-XXXXXX")"
trap 'rm -rf "$dir"' EXIT
today=$(date +%Y-%m-%d)
# Lines of many days, one in a thousand today; written a block at a time up to the size.
awk -v today="$today" -v bytes=$((mib * 1024 * 1024)) 'BEGIN { srand(7); n = 0
  while (n < bytes) {
    if (int(rand() * 1000) == 0) line = sprintf("%s;%02d:%02d Cita de hoy %07d", today,
                                                int(rand() * 24), int(rand() * 60), n % 9999999)
    else line = sprintf("%04d-%02d-%02d;Cita numero %06d con una descripcion corriente",
                        2027 + int(rand() * 14), 1 + int(rand() * 12), 1 + int(rand() * 28),
                        int(rand() * 1000000))
    printf "%s\r\n", line; n += length(line) + 2 } }' >"$dir/Calendario.ddt"
size=$(stat -c %s "$dir/Calendario.ddt")
cat "$dir/Calendario.ddt" >/dev/null  # both runs start from the page cache
read_start=$(date +%s.%N)
cat "$dir/Calendario.ddt" >/dev/null
read_end=$(date +%s.%N)
/usr/bin/time -f "%M %e" -o "$dir/time" env -u DISPLAY -u WAYLAND_DISPLAY \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" "$exe" --notify -C "$dir" 2>/dev/null || true
read -r peak elapsed <"$dir/time"
awk -v s="$size" -v p="$peak" -v e="$elapsed" -v r0="$read_start" -v r1="$read_end" 'BEGIN {
  printf "diary of %.0f MiB: --notify %.2f s, a read of the file %.2f s\n", s / 1048576, e, r1 - r0
  printf "  --notify peak memory, MiB = %.1f (target < 64)\n", p / 1024 }'
