#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Mi Tarvel and starts it where the diary lives:
#
#   ./run.sh [folder]
#
# The program keeps its files "Calendario.ddt", "Tarvel.ddt" and "Tarvel.ini" in the folder it
# runs in: the one named, or else the home folder, as when it is started from the desktop's menu.
# Never inside the checkout, where a "git clean" would delete the diary. A folder that does not
# exist yet is made (its parent must exist). The window needs a graphical display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
diary=${1:-$HOME}
# The folder as it will be, made or not: inside the checkout is refused before anything is made.
if [[ ! -e $diary ]]; then
  [[ -d $(dirname -- "$diary") ]] || { echo "no such folder: $(dirname -- "$diary") (for $diary)" >&2; exit 1; }
  where=$(realpath -m -- "$diary")
else
  [[ -d $diary ]] || { echo "not a folder: $diary" >&2; exit 1; }
  where=$(cd "$diary" && pwd -P)
fi
case $where/ in
"$(cd "$here" && pwd -P)"/*)
  echo "the diary would be inside the checkout ($where), where git clean deletes it; name another folder: ./run.sh FOLDER" >&2
  exit 1
  ;;
esac
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "no graphical display (DISPLAY and WAYLAND_DISPLAY are not set): start ./run.sh in a desktop session, or under a virtual one: xvfb-run ./run.sh [folder]" >&2
  exit 1
fi
if [[ ! -e $diary ]]; then
  mkdir -- "$diary"
  echo "made the folder $where for the diary"
fi
diary=$(cd "$diary" && pwd -P)
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target mi-tarvel
cd "$diary"
exec "$here/build/mi-tarvel"
