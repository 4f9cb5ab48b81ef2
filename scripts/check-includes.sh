#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked C++ source includes a file by a path with a ".." part, such as
# "../platform/controls/Look.h": a path that climbs out of its folder reaches past the include
# roots that keep each layer to the layers it may use. Prints each such line. Include through the
# roots instead, from the top of the tree ("platform/controls/Look.h").
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

found=0
while IFS= read -r -d '' file; do
  [[ -f $file ]] || continue # deleted in the working tree
  case $file in
  *.cpp | *.cc | *.h | *.hpp | *.inc) ;;
  *) continue ;;
  esac
  # An include whose path has a ".." part, in quotes or angle brackets.
  if grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?\.\.(/|[">])' -- "$file"; then
    found=1
  fi
done < <(git ls-files -z)
if [[ $found -ne 0 ]]; then
  echo "includes with a \"..\" part (above): include from the top of the tree" >&2
fi
exit "$found"
