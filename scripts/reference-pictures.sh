#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the reference pictures of the look test (tests/reference/: the main window collapsed and
# expanded and the About window, at one and at two device pixels per pixel) and the README's
# pictures (docs/), which are the same pictures at one device pixel per pixel. Run it after a
# change of look that is meant, look at the pictures, and commit them with the change.
#
#   scripts/reference-pictures.sh [build directory]     (default: build-test)
#
# Builds the look test in the build directory first. The pictures are rendered offscreen with
# fixed data on a fixed day, so they depend only on the program and the installed packages (Qt,
# fonts-wine, fonts-liberation2, fonts-dejavu-core).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build-test}
[[ -f $build/CMakeCache.txt ]] || cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target look_reference_test >/dev/null
test_exe=$build/tests/look_reference_test

export QT_QPA_PLATFORM=offscreen TARVEL_WRITE_REFERENCES=1
"$test_exe" --gtest_brief=1
QT_SCALE_FACTOR=2 "$test_exe" --gtest_brief=1

mkdir -p "$repo/docs"
for picture in main-window main-window-expanded; do
  cp "$repo/tests/reference/$picture.png" "$repo/docs/$picture.png"
  echo "wrote $repo/docs/$picture.png"
done
