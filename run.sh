#!/usr/bin/env bash
# Installs what is missing, builds Mi Tarvel and starts it in the current directory, where it keeps
# its files "Calendario.ddt", "Tarvel.ddt" and "Tarvel.ini".
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target mi-tarvel
exec "$here/build/mi-tarvel"
