#!/usr/bin/env bash
# Pictures of the main window for the documentation: docs/main-window.png (the window as it
# opens) and docs/main-window-expanded.png (with the past appointments in view). The program
# runs under a private Xvfb and openbox on a scratch diary of a few appointments around today.
#
#   scripts/screenshot.sh [path to mi-tarvel]     (default: build/mi-tarvel)
#
# Builds nothing. Needs xvfb, openbox, xdotool, x11-utils and imagemagick. A Spanish locale
# (es_ES.UTF-8) is used for the month and weekday names when the machine has one.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${1:-$repo/build/mi-tarvel}
source "$repo/tests/e2e/lib.sh"
command -v import >/dev/null || fail "missing tool: import (package imagemagick)"
e2e_init "$exe"
mkdir -p "$repo/docs"

E2E_LOCALE=$(locale -a 2>/dev/null | grep -i -m 1 '^es_ES\.utf-\?8$') || E2E_LOCALE=
if [[ -z $E2E_LOCALE ]]; then
  # No Spanish locale installed: compile one for this run alone, from the locales package's data.
  export LOCPATH="$E2E_WORK/locales"
  mkdir -p "$LOCPATH"
  if localedef -i es_ES -f UTF-8 "$LOCPATH/es_ES.UTF-8" >/dev/null 2>&1; then
    E2E_LOCALE=es_ES.UTF-8
  else
    E2E_LOCALE=C.UTF-8
    echo "note: no es_ES.UTF-8 locale here; names of months and days in English" >&2
  fi
fi

day() { date -d "$1" +%F; }
mkdir diary
# Code page 1252 bytes, as the program keeps them: \xe9 is "é", \xf3 is "ó", \xf1 is "ñ".
{
  printf '%s;Recoger las gafas\r\n' "$(day yesterday)"
  printf '%s;Dentista a las 5\r\n' "$(day today)"
  printf '%s;Reuni\xf3n de vecinos\r\n' "$(day '+2 days')"
  printf '%s;M\xe9dico de cabecera\r\n' "$(day '+5 days')"
  printf '%s;Cumplea\xf1os de Ana\r\n' "$(day '+12 days')"
  printf '%s;Renovar el pasaporte\r\n' "$(day '+30 days')"
} >diary/Calendario.ddt
printf 'Llevar el coche al taller\r\nComprar regalo para Ana\r\nLlamar al fontanero\r\n' >diary/Tarvel.ddt

start_display
start_wm
start_program diary

# Yesterday's appointment is past: the start-up notice comes first and is answered.
box=$(wait_window '^Tarvel$') || exit 1
press_key "$box" Return
main=$(wait_window "$E2E_CAPTION_DATE") || exit 1

# The frame's place and size on the screen, for cropping the screen's picture.
frame_box() {
  local frame
  frame=$(frame_window "$main") || fail "no frame around window $main"
  client_geometry "$frame" | awk '{ printf "%dx%d+%d+%d\n", $3, $4, $1, $2 }'
}

# Keeps taking the frame's picture until two in a row are alike, so the window has painted.
shoot() { # <output png>
  local previous="" current box i
  xdotool mousemove 1279 1023 # no hover frame or hint in the picture
  for ((i = 0; i < 50; i++)); do
    box=$(frame_box)
    current=$(import -window root -crop "$box" +repage rgb:- | md5sum)
    [[ $current == "$previous" ]] && break
    previous=$current
    sleep 0.1
  done
  import -window root -crop "$(frame_box)" +repage "$1" || fail "could not write $1"
  echo "wrote $1 ($(frame_box))"
}

timeout 10 xdotool windowactivate --sync "$main" >/dev/null
shoot "$repo/docs/main-window.png"

# "Citas pasadas" makes the window taller; the client area grows from 376 to 506 pixels.
xdotool mousemove --sync --window "$main" 209 180 click 1
expanded() { [[ $(client_geometry "$main" | awk '{ print $4 }') -gt 376 ]]; }
poll_until 10 expanded || fail "the window did not grow after a click on \"Citas pasadas\""
shoot "$repo/docs/main-window-expanded.png"

close_by_wm "$main"
wait_exit 30
