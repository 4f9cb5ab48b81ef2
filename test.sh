#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build, then
# the Debian package's checks, and once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# where any report fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" test
jobs="$(nproc)"
"$here/scripts/check-format.sh"

cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_BENCH=ON >/dev/null
cmake --build "$here/build-test" -j"$jobs"
(cd "$here/build-test" && ctest --output-on-failure -j"$jobs")

# The Debian package: lintian, the metadata validators, and its program started from it.
"$here/scripts/test-package.sh" "$here/build-deb"

cmake -S "$here" -B "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON >/dev/null
cmake --build "$here/build-sanitize" -j"$jobs"
(cd "$here/build-sanitize" && ctest --output-on-failure -j"$jobs")
