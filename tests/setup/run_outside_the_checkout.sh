#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./run.sh never starts a diary inside the checkout, where "git clean" would delete it: a folder
# there is refused before anything is installed or built, and so is a folder that is not there.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for folder in "$repo" "$repo/docs" "$repo/docs/../packaging"; do
  output=$(HOME=/nonexistent "$repo/run.sh" "$folder" 2>&1)
  status=$?
  [[ $status -eq 1 ]] || fail "./run.sh $folder exits $status, not 1: $output"
  grep -q 'inside the checkout' <<<"$output" || fail "./run.sh $folder does not say why: $output"
done
output=$("$repo/run.sh" /nonexistent/diary 2>&1)
[[ $? -eq 1 && $output == *"no such folder: /nonexistent/diary"* ]] ||
  fail "./run.sh with a folder that is not there: $output"
echo "PASS"
