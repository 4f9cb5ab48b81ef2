#!/usr/bin/env bash
# Start-up time of mi-tarvel: from the process's start until its window is on screen, under a
# private Xvfb and openbox, as the median of several runs for each case: an empty diary, a diary
# of 100,000 upcoming appointments in random order, and a bare Qt window (the floor).
#
#   bench/startup.sh [BUILD_DIR] [RUNS]    (defaults: build, 7; use a Release build)
#
# BUILD_DIR must hold mi-tarvel and bench/minimal_window (cmake -DTARVEL_BUILD_BENCH=ON).
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
runs=${2:-7}
source "$repo/tests/e2e/lib.sh"
minimal=$(realpath "$build/bench/minimal_window" 2>/dev/null)
if [[ ! -x $minimal ]]; then
  fail "no $build/bench/minimal_window: configure with -DTARVEL_BUILD_BENCH=ON and build it"
fi
((runs >= 1)) || fail "RUNS must be a positive number"
e2e_init "$build/mi-tarvel"
tarvel=$E2E_EXE
start_display
start_wm

mkdir empty full floor
awk -v first="$(($(date +%Y) + 1))" 'BEGIN { srand(11); for (i = 0; i < 100000; i++)
  printf "%04d-%02d-%02d;Cita numero %06d con una descripcion corriente\r\n",
         first + int(rand() * 20), 1 + int(rand() * 12), 1 + int(rand() * 28), int(rand() * 1000000) }' \
  >full.ddt

# Milliseconds from the start until a window of the class is on screen. xdotool's own --sync
# looks only every half second, far too coarse here, so the search is repeated every few ms.
time_to_window() { # <executable> <window class> <directory>
  local t0 t1
  E2E_EXE=$1
  E2E_WINDOW_CLASS=$2
  t0=$(date +%s%N)
  start_program "$3"
  until [[ -n $(visible_windows) ]]; do
    e2e_alive "$E2E_PROGRAM_PID" || fail "$1 ended before its window came up"
    (($(date +%s%N) - t0 < 30000000000)) || fail "$1 showed no window within 30 s"
    sleep 0.003
  done
  t1=$(date +%s%N)
  close_by_wm "$(visible_windows | head -n 1)"
  wait_exit 30
  echo $(((t1 - t0) / 1000000))
}

# Each run starts from the same files: the exit writes the diary back sorted, and a sorted file
# loads faster than the random one that the case is about.
prepare() { # <case>
  case $1 in
    empty) rm -f empty/* ;;
    full) rm -f full/* && cp full.ddt full/Calendario.ddt ;;
  esac
}

median_of() { # <case> <executable> <window class> <directory>
  local i times=()
  prepare "$1"
  time_to_window "$2" "$3" "$4" >/dev/null # warm the caches; not counted
  for ((i = 0; i < runs; i++)); do
    prepare "$1"
    times+=("$(time_to_window "$2" "$3" "$4")")
    [[ ${times[-1]} =~ ^[0-9]+$ ]] || fail "run $((i + 1)) of the $1 case failed"
  done
  echo "$1 runs: ${times[*]}" >&2
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

empty_ms=$(median_of empty "$tarvel" mi-tarvel empty) || exit 1
full_ms=$(median_of full "$tarvel" mi-tarvel full) || exit 1
floor_ms=$(median_of floor "$minimal" minimal_window floor) || exit 1

awk -v e="$empty_ms" -v f="$full_ms" -v m="$floor_ms" -v n="$runs" 'BEGIN {
  printf "\nstart-up until the window is mapped, median of %d runs\n", n
  printf "  %-38s %8s\n", "case", "ms"
  printf "  %-38s %8.1f\n", "mi-tarvel, empty directory", e
  printf "  %-38s %8.1f\n", "mi-tarvel, 100,000 upcoming appointments", f
  printf "  %-38s %8.1f\n", "bare Qt window", m
  printf "  empty / bare window = %.2f (target <= 1.5)\n", e / m
  printf "  100,000 / empty     = %.2f (target <= 2)\n", f / e }'
