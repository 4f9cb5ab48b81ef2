#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked C++, CMake or shell source does not name its licence in its first lines
# ("SPDX-License-Identifier: MIT"); prints the files that lack it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# How far down the line may stand: after a shebang and an editor or tool line, if any.
readonly lines=3

is_source() {
  case $1 in
  *.cpp | *.cc | *.h | *.hpp | *.sh | CMakeLists.txt | */CMakeLists.txt | *.cmake) return 0 ;;
  esac
  # Scripts without an extension, such as .ci/run, by their shebang.
  head -n 1 -- "$1" 2>/dev/null | grep -Eq '^#!.*(/|env )(ba|da|z)?sh\b'
}

missing=0
while IFS= read -r -d '' file; do
  [[ -f $file ]] || continue # deleted in the working tree
  is_source "$file" || continue
  if ! head -n "$lines" -- "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "no licence line: $file"
    missing=1
  fi
done < <(git ls-files -z)
exit "$missing"
