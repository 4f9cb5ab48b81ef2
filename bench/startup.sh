#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up and exit of mi-tarvel as the X server sees them (bench/window_timer: the main window's
# MapNotify and its first paint after the process's start; the process's end after the close
# request), under a private Xvfb and openbox, beside a bare Qt window (alone, and with one button)
# and beside `LC_ALL=C sort` of the same appointment files. The cases run in interleaved rounds,
# so a burst of load on a shared machine spreads over all of them; each figure is a median, with
# the spread (min-max).
#
#   bench/startup.sh [BUILD_DIR] [ROUNDS]    (defaults: build, 11; use a Release build)
#
# CASES="bare empty ..." times only those cases (the ratios of cases left out are not shown).
#
# It runs on the cores it is given, the X server and the window manager with it: run it under
# `taskset -c 0,1` for a machine of two cores, `taskset -c 0-3` for one of four. The header says
# how many it had; a million lines are to start within 1.2x of `LC_ALL=C sort` on two cores (sort
# too runs on what it is given), within 1.0x on more.
#
# BUILD_DIR must hold mi-tarvel, bench/minimal_window and bench/window_timer
# (cmake -DTARVEL_BUILD_BENCH=ON). The files lie on /dev/shm when it is there.
#
# A desktop session announces its session bus, and Qt's accessibility bridge connects to it as
# the first window with children is made; without one, the bridge has dbus-launch look for a bus
# first, which takes milliseconds. The bare window and the empty start are also timed with a bus
# of their own, as on a desktop: the tests' private bus (tests/support/private-session-bus), which
# starts none of the machine's services, so no installed daemon comes into the figures.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${TARVEL_BENCH_BUS:-} ]] && command -v dbus-daemon >/dev/null; then
  TARVEL_BENCH_BUS=1 exec "$repo/tests/support/private-session-bus" bash "${BASH_SOURCE[0]}" "$@"
fi
build=${1:-build}
rounds=${2:-11}
source "$repo/tests/e2e/lib.sh"
source "$repo/bench/diary_files.sh"
timer=$(realpath "$build/bench/window_timer" 2>/dev/null)
minimal=$(realpath "$build/bench/minimal_window" 2>/dev/null)
[[ -x $timer && -x $minimal ]] ||
  fail "no $build/bench/window_timer or minimal_window: configure with -DTARVEL_BUILD_BENCH=ON"
((rounds >= 1)) || fail "ROUNDS must be a positive number"
e2e_init "$build/mi-tarvel"
tarvel=$E2E_EXE
start_display
start_wm

data=$(mktemp -d "$([[ -d /dev/shm ]] && echo /dev/shm || echo "$E2E_WORK")/tarvel-startup.XXXXXX")
bus_address=${TARVEL_BENCH_BUS:+$DBUS_SESSION_BUS_ADDRESS}
trap 'rm -rf "$data"; e2e_cleanup' EXIT
first_year=$(($(date +%Y) + 1))
cases=(bare bare-child empty 100k 1m 1m-accented 1m-sorted sort-1m sort-1m-accented)
[[ -n $bus_address ]] && cases+=(bare-bus bare-child-bus empty-bus)
[[ -n ${CASES:-} ]] && read -ra cases <<<"$CASES"
# Whether a case of this name is timed.
timed() { [[ " ${cases[*]} " == *" $1 "* ]]; }
timed 100k && diary_file 100000 0 "$first_year" >"$data/100k.ddt"
if timed 1m || timed sort-1m || timed 1m-sorted; then
  diary_file 1000000 0 "$first_year" >"$data/1m.ddt"
  LC_ALL=C sort "$data/1m.ddt" >"$data/1m-sorted.ddt"
fi
{ timed 1m-accented || timed sort-1m-accented; } && diary_file 1000000 30 "$first_year" >"$data/1m-accented.ddt"

declare -A map paint quit

# One start of a case; appends "map paint exit" to the case's figures.
run_case() { # <case>
  local c=$1 kind=${1%-bus} dir="$data/run" out t0 t1
  rm -rf "$dir" && mkdir "$dir"
  # Every window starts through the same environment, so no case pays for an exec of its own;
  # only the -bus cases see a session bus.
  local run=(env -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime")
  [[ $c == *-bus ]] && run+=(DBUS_SESSION_BUS_ADDRESS="$bus_address")
  case $kind in
    sort-*)
      t0=$(date +%s%N)
      LC_ALL=C sort "$data/${c#sort-}.ddt" >/dev/null
      t1=$(date +%s%N)
      map[$c]+="$(((t1 - t0) / 1000)) "
      return
      ;;
    bare)
      out=$(cd "$dir" && "${run[@]}" "$timer" start minimal_window -- "$minimal") ;;
    bare-child)
      out=$(cd "$dir" && "${run[@]}" "$timer" start minimal_window -- "$minimal" child) ;;
    *)
      [[ $kind == empty ]] || cp "$data/$kind.ddt" "$dir/Calendario.ddt"
      out=$(cd "$dir" && "${run[@]}" "$timer" start mi-tarvel -- "$tarvel") ;;
  esac
  [[ $out =~ ^[0-9.]+\ [0-9.]+\ [0-9.]+$ ]] || fail "the $c case failed: $out"
  read -r m p q <<<"$out"
  # In microseconds, so the shell's whole numbers keep the precision.
  map[$c]+="$(awk -v v="$m" 'BEGIN { printf "%d", v * 1000 }') "
  paint[$c]+="$(awk -v v="$p" 'BEGIN { printf "%d", v * 1000 }') "
  quit[$c]+="$(awk -v v="$q" 'BEGIN { printf "%d", v * 1000 }') "
}

for c in "${cases[@]}"; do run_case "$c"; done # warms the caches; not counted
for c in "${cases[@]}"; do map[$c]="" paint[$c]="" quit[$c]=""; done
for ((r = 1; r <= rounds; r++)); do
  for c in "${cases[@]}"; do run_case "$c"; done
done

# "median min max" in ms of a list of microseconds.
stats() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.1f %.1f %.1f", m / 1000, v[1] / 1000, v[NR] / 1000 }'; }

cores=$(nproc)
sort_target=1.0
((cores <= 2)) && sort_target=1.2
echo
echo "start-up on $cores of the machine's $(nproc --all) cores, $rounds interleaved rounds, medians (min-max) in ms"
printf '  %-34s %-22s %-22s %s\n' case "to MapNotify" "to first paint" "exit"
declare -A median
for c in "${cases[@]}"; do
  read -r mm mlo mhi <<<"$(stats "${map[$c]}")"
  median[$c]=$mm
  if [[ $c == sort-* ]]; then
    printf '  %-34s %-22s\n' "LC_ALL=C sort ${c#sort-}" "$mm ($mlo-$mhi)"
    continue
  fi
  read -r pm plo phi <<<"$(stats "${paint[$c]}")"
  read -r qm qlo qhi <<<"$(stats "${quit[$c]}")"
  median[$c-exit]=$qm
  printf '  %-34s %-22s %-22s %s\n' "$c" "$mm ($mlo-$mhi)" "$pm ($plo-$phi)" "$qm ($qlo-$qhi)"
done
# One ratio of two cases' medians, when both were timed.
ratio() { # <label> <case> <over case> [target]
  [[ -n ${median[$2]:-} && -n ${median[$3]:-} ]] || return 0
  awk -v a="${median[$2]}" -v b="${median[$3]}" -v l="$1" -v t="${4:-}" \
    'BEGIN { printf "  %-52s = %.2f%s\n", l, a / b, t == "" ? "" : " (target <= " t ")" }'
}
ratio "empty / bare window" empty bare 1.2
ratio "empty / bare window with a child" empty bare-child
ratio "1,000,000 / sort" 1m sort-1m "$sort_target"
ratio "1,000,000 accented / sort" 1m-accented sort-1m-accented 1.3
ratio "100,000 / empty" 100k empty 1.5
ratio "exit after random / after sorted" 1m-exit 1m-sorted-exit 1.1
ratio "with a session bus: empty / bare window" empty-bus bare-bus
ratio "with a session bus: empty / bare window with a child" empty-bus bare-child-bus
