#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A start and a close on a diary large enough for the start's reading, sorting and the exit's
# write to run in parts, side by side: the window comes up with no box, the program ends with
# status 0, and the file holds the same appointments in order, each once. In the
# ThreadSanitizer build this is the start's threads at their full width.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
start_display
start_wm

# 200,000 upcoming appointments in random order (about 4.6 MB), lines ended by LF alone; the
# descriptions have numbers of one width, so byte order is the diary's order too.
mkdir diary
awk 'BEGIN { srand(5); for (i = 0; i < 200000; i++)
  printf "%04d-%02d-%02d;cita %06d\n", 2100 + int(rand() * 20), 1 + int(rand() * 12),
    1 + int(rand() * 28), i }' >diary/Calendario.ddt
LC_ALL=C sort diary/Calendario.ddt | sed 's/$/\r/' >expected.ddt

start_program diary
main=$(wait_window "$E2E_CAPTION_DATE" 60) || exit 1
[[ -z $(other_windows "$main") ]] || fail "more than the main window is on screen: $(describe_windows)"
close_by_wm "$main"
wait_exit 60
expect_exit_code 0
cmp -s expected.ddt diary/Calendario.ddt ||
  fail "Calendario.ddt is not its appointments in order: $(cmp expected.ddt diary/Calendario.ddt 2>&1)"
echo "PASS"
