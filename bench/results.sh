#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark of bench/ on a Release build and writes bench/RESULTS.md anew: how the
# figures are taken, the machine and the commit, one table of the figures against their targets,
# and each benchmark's own output. What the file holds from its "## History" heading on is kept as
# it is: the earlier runs, written up by hand.
#
#   bench/results.sh [BUILD_DIR] [ROUNDS]    (defaults: build-bench, 11)
#
# BUILD_DIR is configured and built when it holds no benchmarks yet (Release, with the benchmarks,
# without the suites; JOBS sets the build's parallel jobs, 4 by default). On a shared machine, pin
# the run to cores of its own (taskset -c 0-11 bench/results.sh) and run it when the machine is
# quiet: the same binaries run 10-40% slower at busy hours.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
rounds=${2:-11}
results=$repo/bench/RESULTS.md

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || fail "ROUNDS must be a positive whole number"

if [[ ! -x $build/bench/appointment_store_bench ]]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"${JOBS:-4}" >/dev/null

# How busy the machine was as the run began: 1, 5 and 15 minutes.
load=$(cut -d' ' -f1-3 /proc/loadavg)
out=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-results.XXXXXX")
trap 'rm -rf -- "$out"' EXIT

# run <name> <command...>: what the command prints goes to $out/<name>, and then on the screen;
# its progress (on its error stream) goes to the screen alone.
run() {
  local name=$1
  shift
  echo "--- $name" >&2
  "$@" >"$out/$name" || fail "$name failed"
  cat "$out/$name" >&2
}

# Start-up on two cores, on four and on all this run may use, as users' machines have them: the
# last two and four of the cores it may use (the X server runs on them too).
allowed=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status | tr ',' '\n' |
  awk -F- '{ for (i = $1; i <= (NF == 2 ? $2 : $1); i++) print i }')
usable=$(wc -l <<<"$allowed")
startups=()
declare -A pinned
for n in 2 4; do
  ((usable > n)) || continue
  cpus=$(tail -n "$n" <<<"$allowed" | paste -sd,)
  run "startup-$n" taskset -c "$cpus" bash "$repo/bench/startup.sh" "$build" "$rounds"
  startups+=("startup-$n")
  pinned[startup-$n]="taskset -c $cpus "
done
run startup-all bash "$repo/bench/startup.sh" "$build" "$rounds"
startups+=(startup-all)
run edits bash "$repo/bench/edit_timing.sh" "$build" "$rounds"
run memory bash "$repo/bench/store_memory.sh" "$build"
run import-memory bash "$repo/bench/import_memory.sh" "$build"
# The import's figures stand beside the store's, in its section and in the table.
cat "$out/import-memory" >>"$out/memory"
run store "$build/bench/appointment_store_bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true
# The plain write and the merging write of the same file, interleaved in one run.
run merges "$build/bench/appointment_merge_bench" --benchmark_filter='Unchanged|Merge' \
  --benchmark_enable_random_interleaving=true --benchmark_repetitions=15 \
  --benchmark_report_aggregates_only=true
awk '/^BM_WriteUnchangedFile_median/ { plain = $2 } /^BM_MergeChangedFile.*_median/ { merge = $2 }
  END { if (plain > 0) printf "  merging write of 1,000 changed lines / plain write = %.2f (target <= 2)\n", merge / plain }' \
  "$out/merges" >>"$out/merges"
run notes-pane env QT_QPA_PLATFORM=offscreen "$build/bench/notes_pane_bench"
run long-notes bash "$repo/bench/long_notes.sh" "$build" 3
run reminders bash "$repo/bench/notify_memory.sh" "$build"
run remind-wakeups bash "$repo/bench/remind_wakeups.sh" "$build" 60

# Every line "<what> = <figure> (target <= <limit>)" of the outputs, as a row of the table.
targets() {
  local f label
  for f in "${startups[@]}" edits memory merges long-notes reminders; do
    case $f in
      startup-all) label="start-up on $usable cores: " ;;
      startup-*) label="start-up on ${f#startup-} cores: " ;;
      *) label="" ;;
    esac
    awk -v label="$label" '
    match($0, /\(target (<=|<|within) [0-9.]+\)/) {
      line = $0
      target = substr(line, RSTART + 8, RLENGTH - 9)
      split(target, t, " ")
      head = substr(line, 1, RSTART - 1)
      sub(/^ +/, "", head)
      n = split(head, words, /[=:] /)
      what = words[1]
      for (i = 2; i < n; i++) what = what ": " words[i]
      figure = words[n]
      gsub(/ +$/, "", what)
      gsub(/ +$/, "", figure)
      value = figure
      gsub(/[^0-9.]/, "", value)
      reached = (t[1] == "<" ? value + 0 < t[2] + 0 : value + 0 <= t[2] + 0) ? "reached" : "not reached"
      printf "| %s%s | %s | %s %s | %s |\n", label, what, figure, t[1] == "within" ? "<=" : t[1], t[2], reached
    }' "$out/$f"
  done
}

history=""
if [[ -f $results ]]; then
  history=$(awk '/^## History/ { keep = 1 } keep' "$results")
fi
commit=$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)
# Changes to the documents alone do not change a figure.
git -C "$repo" diff --quiet HEAD -- . ':!*.md' 2>/dev/null || commit+=" with changes not committed"
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
cores=$(nproc)
qt=$(pkg-config --modversion Qt6Core 2>/dev/null || echo unknown)
files="on $([[ -d /dev/shm ]] && echo tmpfs || echo the scratch folder)"

{
  cat <<EOF
# Mi Tarvel: speed and memory

Written by \`bench/results.sh\`; everything above "History" is rewritten at each run.

## Method

The real executable runs under a private Xvfb with openbox. \`bench/window_timer\` starts it and
watches the X server itself, with no polling: start-up ends at the main window's \`MapNotify\`
(and, in the second column, at its first drawing, by XDamage); an edit is input given through
XTEST and ends at the first damage inside the upcoming list's rectangle; the exit is the time from
the close request (\`WM_DELETE_WINDOW\`) to the process's end. The cases run in interleaved
rounds, so a burst of load from other work spreads over all of them; each figure is the median of
the rounds, with the lowest and highest in brackets. The appointment files hold upcoming lines in
random order over twenty years (\`bench/diary_files.sh\`); "accented" has 30% of descriptions with
accented letters. The rows "with a session bus" run with a bus of their own (\`tests/support/private-session-bus\`), as
on a desktop; the others with none, as under a bare Xvfb. The floors: a bare Qt Widgets window
(\`bench/minimal_window\`, alone and with one button), \`LC_ALL=C sort\` of the same file, the same
file's bytes written to a temporary, synced and renamed (\`bench/file_write\`), and a
\`std::vector<std::string>\` read and \`std::sort\`ed (\`appointment_store_bench\`). Runs on a
shared machine differ by 10-30% from one to the next; the ratios, taken within one run, move less.

## Latest run

$(date -u +%Y-%m-%d), commit $commit: $cpu, $cores cores, Qt $qt, the files $files, $rounds
rounds; the machine's load average as the run began: $load. The start-up runs on two and four of
the $usable cores this run could use (\`taskset\`, the X server with it) and on all of them.

| target | figure | limit | |
|---|---|---|---|
$(targets)

$(for f in "${startups[@]}"; do
    n=${f#startup-}
    [[ $n == all ]] && n=$usable
    # shellcheck disable=SC2016
    printf '### Start-up and exit on %s cores (`%sbench/startup.sh %s`)\n\n```\n%s\n```\n\n' \
      "$n" "${pinned[$f]:-}" "$rounds" "$(cat "$out/$f")"
  done)

### Addition and deletion through the window (\`bench/edit_timing.sh $rounds\`)

\`\`\`
$(cat "$out/edits")
\`\`\`

### Memory (\`bench/store_memory.sh\`, \`bench/import_memory.sh\`)

\`\`\`
$(cat "$out/memory")
\`\`\`

### The store alone (\`appointment_store_bench\`, medians of three)

\`\`\`
$(cat "$out/store")
\`\`\`

### The merging write (\`appointment_merge_bench\`, fifteen interleaved repetitions)

\`\`\`
$(cat "$out/merges")
\`\`\`

### Long notes (\`notes_pane_bench\` offscreen, \`bench/long_notes.sh 3\`)

\`\`\`
$(cat "$out/notes-pane")
$(cat "$out/long-notes")
\`\`\`

### Reminders (\`bench/notify_memory.sh\`, \`bench/remind_wakeups.sh 60\`)

\`\`\`
$(cat "$out/reminders")
$(cat "$out/remind-wakeups")
\`\`\`

EOF
  if [[ -n $history ]]; then
    printf '%s\n' "$history"
  else
    printf '## History\n\nNo earlier runs.\n'
  fi
} >"$results.new"
mv -- "$results.new" "$results"
echo "wrote $results" >&2
