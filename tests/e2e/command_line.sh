#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command-line table of the real executable, with no display: help and version print and
# exit 0, a wrong option or a missing value is one line and the hint on standard error and exit 2,
# a start that needs a window says it needs a display and exits 1. None of them may make a file,
# in the folder it runs in or in the home folder.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

mkdir home
# case: name | expected exit code | expected start of standard output | expected standard error
# (a regex over its whole text; "" for none) | arguments...
check() {
  local name=$1 code=$2 out_start=$3 err_regex=$4
  shift 4
  rm -rf run && mkdir run
  local rc=0
  (cd run && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C.UTF-8 \
    HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_STATE_HOME="$E2E_WORK/state" \
    "$E2E_EXE" "$@" >../out 2>../err) || rc=$?
  [[ $rc == "$code" ]] || fail "$name: exit code $rc, expected $code (stderr: $(cat err))"
  [[ $(head -c ${#out_start} out) == "$out_start" ]] ||
    fail "$name: standard output begins \"$(head -c 80 out)\", expected \"$out_start\""
  if [[ -z $err_regex ]]; then
    [[ ! -s err ]] || fail "$name: unexpected standard error: $(cat err)"
  else
    [[ $(cat err) =~ $err_regex ]] || fail "$name: standard error \"$(cat err)\" does not match $err_regex"
  fi
  [[ -z $(ls -A run) ]] || fail "$name: made files in its folder: $(ls -A run)"
  [[ -z $(ls -A home) ]] || fail "$name: made files in the home folder: $(ls -A home)"
  [[ ! -e state ]] || fail "$name: made the state folder"
}

hint='Pruebe «mi-tarvel --help» para ver las opciones\.$'
check "--help" 0 "Uso: mi-tarvel" "" --help
check "-h" 0 "Uso: mi-tarvel" "" -h
check "--help beside other options" 0 "Uso: mi-tarvel" "" --export x.ics --help
check "--version" 0 "Mi Tarvel 2.0" "" --version
check "-v" 0 "Mi Tarvel 2.0" "" -v
check "unknown long option" 2 "" "^mi-tarvel: opción desconocida: --bogus"$'\n'"$hint" --bogus
check "unknown short option" 2 "" "^mi-tarvel: opción desconocida: -x"$'\n'"$hint" -x
check "--export without its file" 2 "" "^mi-tarvel: falta el valor de la opción --export"$'\n'"$hint" --export
check "--import without its file" 2 "" "^mi-tarvel: falta el valor de la opción --import"$'\n'"$hint" --import
check "-C without its folder" 2 "" "^mi-tarvel: falta el valor de la opción -C"$'\n'"$hint" -C
check "two actions" 2 "" "^mi-tarvel: las opciones se piden de una en una"$'\n'"$hint" --export a --import b
check "-C with --home" 2 "" "^mi-tarvel: -C y --home no pueden ir juntas"$'\n'"$hint" -C . --home
check "a second file" 2 "" "^mi-tarvel: argumento de más: b\.ics"$'\n'"$hint" a.ics b.ics
check "no display" 1 "" "^mi-tarvel: Mi Tarvel necesita una pantalla gráfica \(DISPLAY o WAYLAND_DISPLAY\)\.$"
check "no display, -C" 1 "" "necesita una pantalla gráfica" -C .
check "no display, --home" 1 "" "necesita una pantalla gráfica" --home
check "-C to no folder" 1 "" "^mi-tarvel: no se puede abrir la carpeta nada:" -C nada
check "--import of no file" 1 "" "^mi-tarvel: «.*/run/nada\.ics» no se puede leer; el diario no ha cambiado\.$" --import nada.ics
echo "PASS"
