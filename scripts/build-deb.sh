#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package mi-tarvel (dpkg-buildpackage -us -uc -b) from the files of this
# checkout, in a copy of them, so the checkout stays as it was. The .deb and its build records
# land in the output folder, which is made anew.
#
#   scripts/build-deb.sh [output folder]     (default: build-deb)
#
# Needs debhelper and the build dependencies of debian/control (scripts/setup.sh installs them).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$repo/build-deb}")
[[ $out != "$repo" ]] || { echo "the output folder cannot be the checkout itself" >&2; exit 1; }

rm -rf -- "$out"
mkdir -p "$out/mi-tarvel"
# The files the checkout tracks or would track, as they stand in the working tree; without git,
# everything but build folders.
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$out/mi-tarvel"
else
  tar -C "$repo" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$out/mi-tarvel"
fi

(cd "$out/mi-tarvel" && dpkg-buildpackage -us -uc -b -j"$(nproc)")
rm -rf -- "$out/mi-tarvel"
ls "$out"/mi-tarvel_*.deb
