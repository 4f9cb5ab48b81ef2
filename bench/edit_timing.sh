#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An addition and a deletion through the real window, timed by the X server (bench/window_timer):
# the input is given through XTEST and the end is the first damage of the upcoming list after it.
# An addition is the Return key in the description dialog up to the list drawn again (the file
# written, read back and the lists rebuilt); a deletion is the click on "Eliminar cita" with the
# first line selected. Beside them, the floor of a save: the same file's bytes written to a
# temporary, synced and renamed (bench/file_write). Interleaved rounds, medians with min-max.
#
#   bench/edit_timing.sh [BUILD_DIR] [ROUNDS]    (defaults: build, 11; use a Release build)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
rounds=${2:-11}
source "$repo/tests/e2e/lib.sh"
source "$repo/bench/diary_files.sh"
timer=$(realpath "$build/bench/window_timer" 2>/dev/null)
writer=$(realpath "$build/bench/file_write" 2>/dev/null)
[[ -x $timer && -x $writer ]] ||
  fail "no $build/bench/window_timer or file_write: configure with -DTARVEL_BUILD_BENCH=ON"
((rounds >= 1)) || fail "ROUNDS must be a positive number"
e2e_init "$build/mi-tarvel"
tarvel=$E2E_EXE
start_display
start_wm

data=$(mktemp -d "$([[ -d /dev/shm ]] && echo /dev/shm || echo "$E2E_WORK")/tarvel-edit.XXXXXX")
trap 'rm -rf "$data"; e2e_cleanup' EXIT
first_year=$(($(date +%Y) + 1))
sizes=(1000 100000 1000000)
for n in "${sizes[@]}"; do diary_file "$n" 0 "$first_year" >"$data/$n.ddt"; done

declare -A figures
# The button "Añadir cita" at 39,180 of the client area, "Eliminar cita" at 71,180.
run_case() { # <add|delete|write> <lines>
  local what=$1 n=$2 dir="$data/run" out
  rm -rf "$dir" && mkdir "$dir" && cp "$data/$n.ddt" "$dir/Calendario.ddt"
  local program=(env -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime" "$tarvel")
  case $what in
    add) out=$(cd "$dir" && "$timer" add mi-tarvel "Dentista" 39,180 -- "${program[@]}") ;;
    delete) out=$(cd "$dir" && "$timer" delete mi-tarvel 71,180 -- "${program[@]}") ;;
    write) out=$("$writer" "$dir/Calendario.ddt") ;;
  esac
  [[ $out =~ ^[0-9.]+ ]] || fail "the $what case at $n lines failed: $out"
  figures[$what-$n]+="$(awk -v v="${out%% *}" 'BEGIN { printf "%d", v * 1000 }') "
}

for n in "${sizes[@]}"; do for w in add delete write; do run_case "$w" "$n"; done; done # warm-up
figures=()
for ((r = 1; r <= rounds; r++)); do
  for n in "${sizes[@]}"; do for w in add delete write; do run_case "$w" "$n"; done; done
done

stats() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.2f %.2f %.2f", m / 1000, v[1] / 1000, v[NR] / 1000 }'; }

echo
echo "edits through the window, $rounds interleaved rounds, medians (min-max) in ms"
printf '  %-10s %-24s %-24s %s\n' lines "addition to the screen" "deletion to the screen" "write+fsync+rename"
declare -A median
for n in "${sizes[@]}"; do
  line=""
  for w in add delete write; do
    read -r m lo hi <<<"$(stats "${figures[$w-$n]}")"
    median[$w-$n]=$m
    line+=$(printf '%-25s' "$m ($lo-$hi)")
  done
  printf '  %-10s %s\n' "$n" "$line"
done
awk -v a="${median[add-1000000]}" -v w="${median[write-1000000]}" \
  -v d1="${median[delete-1000000]}" -v d0="${median[delete-1000]}" 'BEGIN {
  printf "  addition at 1,000,000 / write alone = %.2f (target <= 2)\n", a / w
  printf "  deletion at 1,000,000 / at 1,000    = %.2f (target <= 2)\n", d1 / d0 }'
