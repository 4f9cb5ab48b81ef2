#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How often the resident reminder wakes while nothing is due: `mi-tarvel --remind` on a diary
# of 100,000 lines whose next reminder is hours away, on a private session bus with the tests'
# notification service, counted by its threads' context switches over a quiet stretch.
# Usage: bench/remind_wakeups.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="${1:-build}"
seconds="${2:-60}"
exe="$build/mi-tarvel"
service="$build/tests/fake-notifications"
dir="$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wakeups-XXXXXX")"
mkdir -m 0700 "$dir/run" "$dir/diary"
cat >"$dir/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <servicedir>$dir/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
mkdir "$dir/services"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  exec 4>&-
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
dbus-daemon --config-file="$dir/bus.conf" --print-address=3 --nofork 3>"$dir/address" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$dir/address" ] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$dir/address")"
# The service ends when its standard input closes: a FIFO this script holds open.
mkfifo "$dir/stdin"
exec 4<>"$dir/stdin"
"$service" --log "$dir/calls" --ready "$dir/ready" --close-after -1 <&4 &
pids+=($!)
for _ in $(seq 100); do [ -e "$dir/ready" ] && break; sleep 0.05; done
# The next reminder is twelve hours away, or tomorrow.
later=$(date -d '+12 hours' +%H:%M)
today=$(date +%Y-%m-%d)
awk -v today="$today" -v later="$later" 'BEGIN { srand(3)
  printf "%s;%s Cita lejana\r\n", today, later
  for (i = 0; i < 100000; i++)
    printf "%04d-%02d-%02d;Cita numero %06d\r\n", 2027 + int(rand() * 14), 1 + int(rand() * 12),
           1 + int(rand() * 28), i }' >"$dir/diary/Calendario.ddt"
XDG_RUNTIME_DIR="$dir/run" "$exe" --remind -C "$dir/diary" 2>/dev/null &
remind=$!
pids+=($remind)
sleep 2  # the start: today's notification shown, the day planned
switches() {
  cat /proc/"$remind"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'
}
before=$(switches)
sleep "$seconds"
after=$(switches)
rss=$(awk '/VmRSS/ { print $2 }' /proc/"$remind"/status)
echo "--remind idle for $seconds s: $((after - before)) wake-ups (context switches of all its threads), resident $((rss / 1024)) MiB"
