#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./run.sh never starts a diary inside the checkout, where "git clean" would delete it: a folder
# there is refused before anything is made, installed or built, and so is a folder whose parent
# is not there; without a graphical display it says so before it builds anything.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for folder in "$repo" "$repo/docs" "$repo/docs/../packaging" "$repo/docs/nueva"; do
  output=$(HOME=/nonexistent "$repo/run.sh" "$folder" 2>&1)
  status=$?
  [[ $status -eq 1 ]] || fail "./run.sh $folder exits $status, not 1: $output"
  grep -q 'inside the checkout' <<<"$output" || fail "./run.sh $folder does not say why: $output"
done
[[ -e $repo/docs/nueva ]] && fail "./run.sh made a folder inside the checkout"
output=$("$repo/run.sh" /nonexistent/diary 2>&1)
[[ $? -eq 1 && $output == *"no such folder: /nonexistent"* ]] ||
  fail "./run.sh with a folder whose parent is not there: $output"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-run.XXXXXX") || fail "no scratch folder"
trap 'rm -rf -- "$scratch"' EXIT
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$repo/run.sh" "$scratch/nueva" 2>&1)
[[ $? -eq 1 && $output == *"no graphical display"* ]] || fail "./run.sh without a display: $output"
echo "PASS"
