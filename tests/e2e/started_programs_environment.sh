#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program runs on xcb when the user chose no platform, but the programs it starts (here the
# web opener behind the About window's link) get the user's environment: no QT_QPA_PLATFORM when
# the user had none, the user's own value when there was one.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

# A stand-in for the desktop's opener, found first on PATH: it writes down its environment.
mkdir bin diary
cat >bin/xdg-open <<SCRIPT
#!/bin/sh
env >"$E2E_WORK/opener-env.tmp" && mv "$E2E_WORK/opener-env.tmp" "$E2E_WORK/opener-env"
SCRIPT
chmod +x bin/xdg-open
export PATH="$E2E_WORK/bin:$PATH"

# opener_environment: starts the program, opens the About window with its button, clicks the
# link, closes both windows, and leaves what the opener saw in opener-env.
opener_environment() {
  rm -f opener-env
  start_program diary
  local main about
  main=$(wait_window "$E2E_CAPTION_DATE") || exit 1
  # The About button covers 233,168 to 258,193 of the client area, the link 16,80 to 175,93 of
  # the About window's.
  timeout 10 xdotool windowactivate --sync "$main" || fail "could not activate the main window"
  xdotool mousemove --sync --window "$main" 245 180 click 1 || fail "could not click the About button"
  about=$(wait_window '^Acerca de\.\.\.$' 15) || exit 1
  xdotool mousemove --sync --window "$about" 40 86 click 1 || fail "could not click the link"
  poll_until 15 test -f opener-env || fail "the link started no opener"
  close_by_wm "$about"
  close_by_wm "$main"
  wait_exit 30
  expect_exit_code 0
}

opener_environment
! grep '^QT_QPA_PLATFORM=' opener-env ||
  fail "the opener was given QT_QPA_PLATFORM, which the user had not set"

E2E_PLATFORM=xcb opener_environment
grep -qx 'QT_QPA_PLATFORM=xcb' opener-env || fail "the opener did not get the user's QT_QPA_PLATFORM=xcb"
echo "PASS"
