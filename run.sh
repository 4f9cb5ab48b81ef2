#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Mi Tarvel and starts it where the diary lives:
#
#   ./run.sh [folder]
#
# The program keeps its files "Calendario.ddt", "Tarvel.ddt" and "Tarvel.ini" in the folder it
# runs in: the one named, or else the home folder, as when it is started from the desktop's menu.
# Never inside the checkout, where a "git clean" would delete the diary.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
diary=${1:-$HOME}
[[ -d $diary ]] || { echo "no such folder: $diary" >&2; exit 1; }
diary=$(cd "$diary" && pwd -P)
case $diary/ in
"$(cd "$here" && pwd -P)"/*)
  echo "the diary would be inside the checkout ($diary), where git clean deletes it; name another folder: ./run.sh FOLDER" >&2
  exit 1
  ;;
esac
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target mi-tarvel
cd "$diary"
exec "$here/build/mi-tarvel"
