#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test: once in the Debian package's
# build, with the package's checks; once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, together with the fuzz targets for a few seconds each; and the
# suites and the real program's starts once more under ThreadSanitizer. Any sanitizer report
# fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"
# The suites wait on their X servers, buses, servers and child programs about as long as they
# compute: two at a time on each core keeps the cores busy (on two cores the sanitizer suites
# took 138 and 112 s one to a core, 108 and 82 s two to a core; more gained nothing).
slots=$((2 * jobs))
# Each step says how long it took, so a slow one shows in the log.
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "--- $name: $((SECONDS - start)) s"
}
step "set-up" "$here/scripts/setup.sh" test
step "format" "$here/scripts/check-format.sh"
step "licence lines" "$here/scripts/check-spdx.sh"
step "includes" "$here/scripts/check-includes.sh"

# The Debian package, built with its suites, which run on the program as it is packaged; then
# lintian, the metadata validators, and the packaged program started under Xvfb.
step "package with its suites" "$here/scripts/test-package.sh" "$here/build-deb"

# The sanitizer trees are built by Ninja (on two cores about a tenth sooner than make); a tree
# left by an older run made for make is made anew, as CMake cannot change a tree's generator.
ninja_tree() {
  [[ ! -f $1/CMakeCache.txt ]] || grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$1/CMakeCache.txt" ||
    rm -rf -- "$1"
}

# Everything once more under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang,
# with the benchmarks (built, not run) and the fuzz targets, each run for a few seconds
# (scripts/fuzz.sh runs them longer). Linked by lld: over its fifty executables GNU ld took 21 s
# on two cores, lld 9 s. Its debugging data is line tables only, all that a sanitizer's report
# needs for its file and line numbers.
ninja_tree "$here/build-sanitize"
cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DTARVEL_SANITIZE=ON -DTARVEL_BUILD_BENCH=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
step "sanitizer build" cmake --build "$here/build-sanitize" -j"$jobs"
step "sanitizer suites and fuzzing" ctest --test-dir "$here/build-sanitize" --output-on-failure \
  -j"$slots"

# The unit and widget suites and the real program under Xvfb, once more under ThreadSanitizer:
# the start's reading threads, the parted passes, the closing thread. A tree of its own
# (ThreadSanitizer cannot share one with AddressSanitizer) with the suites and the program alone:
# no benchmarks, no fuzz targets (sanitizers/ThreadSanitizerOptions.cpp says what it leaves unchecked
# and why).
ninja_tree "$here/build-tsan"
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DTARVEL_TSAN=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
step "thread sanitizer build" cmake --build "$here/build-tsan" -j"$jobs"
# Left out here, run by the other two builds:
# - the reminders' suites: they start the tests' own session bus from a process whose Qt D-Bus
#   thread runs, and clang 14's ThreadSanitizer runtime fails its own check in that fork
#   ("CHECK failed: tsan_rtl.cpp"); the reminders start no thread of their own;
# - the command-line syncs against the tests' server: `--sync` runs on one thread (Qt Network's
#   requests go side by side in its event loop). The window's sync, which has a thread of its own,
#   runs here (sync_window_sync, WindowSyncTest);
# - the long notes line's table and the notes pane's line pitch: the pane runs on the window's
#   thread alone, and those tables (thousands of key presses on the longest lines) were a fifth of
#   this step's time; the notes pane's load and the window's threads run here in the other window
#   suites and the real program's starts.
step "thread sanitizer suites" ctest --test-dir "$here/build-tsan" --output-on-failure \
  -j"$slots" -E '^(NotifyCommandTest|DayChangeReminderTest|WindowDayChangeTest|DesktopNotificationTest|ResidentReminderTest|AroundThePieceLength/LongNotesLine|LongLines/NotesPitch)\.|^sync_(both_sides|certificate|emptied_side|faults|first_sync|proxy_and_discovery|race_412|redirect_elsewhere|secret_store|stopped_mid_sync|without_sync_collection|xandikos)$'
echo "--- in all: $SECONDS s"
