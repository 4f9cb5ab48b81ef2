#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test: once in a normal build, then
# the Debian package's checks, and once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# where any report fails the run, and then the fuzz targets for a few seconds each.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" test
jobs="$(nproc)"
"$here/scripts/check-format.sh"
"$here/scripts/check-spdx.sh"

cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_BENCH=ON >/dev/null
cmake --build "$here/build-test" -j"$jobs"
(cd "$here/build-test" && ctest --output-on-failure -j"$jobs")

# The Debian package: lintian, the metadata validators, and its program started from it.
"$here/scripts/test-package.sh" "$here/build-deb"

cmake -S "$here" -B "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON >/dev/null
cmake --build "$here/build-sanitize" -j"$jobs"
(cd "$here/build-sanitize" && ctest --output-on-failure -j"$jobs")

# The fuzz targets, built with clang, each run for a few seconds (scripts/fuzz.sh runs them longer).
cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DTARVEL_FUZZ=ON >/dev/null
cmake --build "$here/build-fuzz" -j"$jobs"
(cd "$here/build-fuzz" && ctest --output-on-failure -j"$jobs")
