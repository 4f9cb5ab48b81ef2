#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (ASan + UBSan) in build-fuzz and runs each for a while on its
# seed corpus; what a run finds (an input that breaks a check or crashes) is written to
# build-fuzz/tests/fuzz/findings/, and the inputs it learned to build-fuzz/tests/fuzz/corpus/.
#   scripts/fuzz.sh [seconds per target, 300 by default] [target names...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=${1:-300}
shift || true
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds] [targets...]" >&2; exit 2; }
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DTARVEL_FUZZ=ON >/dev/null
cmake --build "$here/build-fuzz" -j"$(nproc)"
fuzz="$here/build-fuzz/tests/fuzz"
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for corpus in "$here"/tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$t" "$fuzz/findings"
  log="$fuzz/$t.log"
  if "$fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$fuzz/findings/$t-" "$fuzz/corpus/$t" "$here/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FOUND something (see $log)"
    failed=1
  fi
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  echo "$t: ${runs:-?} executions in $seconds s: $result"
done
exit "$failed"
