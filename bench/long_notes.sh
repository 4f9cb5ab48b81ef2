#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program with a notes file of one line without blanks (20 MiB, ended by CR LF, so the
# exit save must write it back byte for byte): how long from the process's start until its window
# is on screen, and until the window, closed at once, has gone (the loop answered, the pane
# painted and the exit save done), beside an empty start. Under a private Xvfb and openbox, the
# median of several runs.
#
#   bench/long_notes.sh [BUILD_DIR] [RUNS] [MIB]    (defaults: build, 5, 20; a Release build)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
runs=${2:-5}
mib=${3:-20}
source "$repo/tests/e2e/lib.sh"
((runs >= 1)) || fail "RUNS must be a positive number"
e2e_init "$build/mi-tarvel"
start_display
start_wm

mkdir empty long
{ head -c $((mib << 20)) /dev/zero | tr '\0' 'x'; printf '\r\n'; } >notes.ddt

# "<ms until mapped> <ms until gone>" for one start in the directory.
one_run() { # <directory>
  local t0 t1 t2 id
  t0=$(date +%s%N)
  start_program "$1"
  until id=$(visible_windows | head -n 1) && [[ -n $id ]]; do
    e2e_alive "$E2E_PROGRAM_PID" || fail "the program ended before its window came up"
    (($(date +%s%N) - t0 < 120000000000)) || fail "no window within 120 s"
    sleep 0.003
  done
  t1=$(date +%s%N)
  close_by_wm "$id"
  wait_exit 120
  t2=$(date +%s%N)
  echo "$(((t1 - t0) / 1000000)) $(((t2 - t0) / 1000000))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() { # <case>
  local i mapped=() gone=() a b
  for ((i = 0; i <= runs; i++)); do
    rm -f "$1"/*
    [[ $1 == long ]] && cp notes.ddt long/Tarvel.ddt
    read -r a b < <(one_run "$1")
    ((i == 0)) && continue # warms the caches; not counted
    mapped+=("$a")
    gone+=("$b")
  done
  [[ $1 == long ]] && { cmp -s notes.ddt long/Tarvel.ddt || fail "the notes file changed"; }
  echo "$1: mapped ${mapped[*]}; gone ${gone[*]}" >&2
  echo "$(printf '%s\n' "${mapped[@]}" | median) $(printf '%s\n' "${gone[@]}" | median)"
}

read -r empty_mapped empty_gone < <(measure empty)
read -r long_mapped long_gone < <(measure long)
awk -v em="$empty_mapped" -v eg="$empty_gone" -v lm="$long_mapped" -v lg="$long_gone" \
  -v n="$runs" -v mib="$mib" 'BEGIN {
  printf "\nmedian of %d runs, ms from the start\n", n
  printf "  %-34s %10s %10s\n", "case", "mapped", "closed"
  printf "  %-34s %10.0f %10.0f\n", "empty directory", em, eg
  printf "  %-34s %10.0f %10.0f\n", sprintf("notes: one line of %d MiB", mib), lm, lg
  printf "  mapped after the empty start: %+.0f ms (target within 2000)\n", lm - em }'
