#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Imports that could hang a window or eat the machine: standard input that never ends, a FIFO, a
# device that never ends and a file far too large are read by the command line itself, under its
# size limit, while the window beside them goes on answering and closes when asked; four imports
# at once wait for each other; an import while the start-up box is up is told to press Aceptar;
# a runtime folder that others may write is refused, from the command line and from the window,
# and nothing is written.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
e2e_init "$@"

calendar() { # calendar <days ahead> <summary>
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:%s\r\nDTSTART;VALUE=DATE:%s\r\nSUMMARY:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    "$2" "$(date -d "$1 days" +%Y%m%d)" "$2"
}
has_line() { grep -qaxF "$(day "$1");$2"$'\r' "$3"; }

# Four imports at once and no window: each waits for the one before it, and all four are added.
mkdir diary
pids=()
for n in 1 2 3 4; do
  calendar "$((10 + n))" "Cita $n" >"c$n.ics"
  tarvel diary --import "../c$n.ics" >"out$n" 2>"err$n" &
  pids+=($!)
done
for n in 1 2 3 4; do
  wait "${pids[$((n - 1))]}" || fail "import $n of four at once: $(cat "err$n")"
  [[ $(cat "out$n") == "Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0." ]] ||
    fail "import $n of four at once: $(cat "out$n")"
  has_line "$((10 + n))" "Cita $n" diary/Calendario.ddt || fail "import $n of four at once is not in the diary"
done

start_display
start_wm
start_program diary
wait_window "$E2E_CAPTION_DATE" >/dev/null || exit 1

# Standard input that never ends (a FIFO whose writer stays, writing nothing): the command line
# waits on it; the window does not even know.
mkfifo never
exec 7<>never
# The program itself is the background job (so its pid is the one stopped at the end), and it
# holds no writer of its own input.
(cd diary && exec env -u LANGUAGE LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
  XDG_STATE_HOME="$E2E_WORK/state" "$E2E_EXE" --import /dev/stdin) <never >stuck.out 2>&1 7>&- &
stuck=$!
sleep 0.5
e2e_alive "$stuck" || fail "the import of a silent standard input ended: $(cat stuck.out)"

# Meanwhile the window answers: an import through a FIFO and a second start that raises it.
mkfifo cola
calendar 20 "Por la cola" >cola.ics
# Bounded, so a writer whose reader never came does not outlive the test.
timeout 20 cp cola.ics cola &
tarvel diary --import ../cola >out 2>err &
wait $! || fail "an import through a FIFO beside a stuck one: $(cat err)"
[[ $(cat out) == "Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0." ]] ||
  fail "an import through a FIFO: $(cat out)"
has_line 20 "Por la cola" diary/Calendario.ddt || fail "the window did not write the FIFO's event"

# A device that never ends, and a file far past the limit: refused within moments, nothing
# changed, the limit named.
before=$(stat -c '%i %s %Y' diary/Calendario.ddt)
truncate -s 300M huge.ics
for big in /dev/zero "$E2E_WORK/huge.ics"; do
  rc=0
  SECONDS=0
  # shellcheck disable=SC2016 # the inner shell expands them
  timeout 20 env -u LANGUAGE LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    XDG_STATE_HOME="$E2E_WORK/state" bash -c 'cd diary && exec "$0" --import "$1"' \
    "$E2E_EXE" "$big" >out 2>err || rc=$?
  [[ $rc == 1 && ! -s out ]] || fail "$big: exit code $rc, $(cat out)"
  [[ $(cat err) == "mi-tarvel: «$big» pasa de 256 MiB, el mayor calendario que se importa; el diario no ha cambiado." ]] ||
    fail "$big: $(cat err)"
  ((SECONDS <= 10)) || fail "$big took $SECONDS s to refuse"
done
[[ $(stat -c '%i %s %Y' diary/Calendario.ddt) == "$before" ]] || fail "a refused import touched the diary"

# The window still closes at once when asked, the stuck import still waiting on its input.
kill -TERM "$E2E_PROGRAM_PID"
wait_exit 15
expect_exit_code 0
e2e_alive "$stuck" || fail "the stuck import ended with the window"
# Its input ends: it ends too, having read nothing that is a calendar.
exec 7>&-
poll_until 10 bash -c "! kill -0 $stuck 2>/dev/null" || fail "the stuck import did not end with its input"
rc=0
wait "$stuck" || rc=$?
[[ $rc == 1 ]] || fail "the import of an empty standard input: exit code $rc, $(cat stuck.out)"

# While the start-up box is up, an import is told to press Aceptar on it, and nothing changes;
# once the window is up, it imports.
mkdir past
printf '%s\r\n' "$(day -3);Pasada" >past/Calendario.ddt
start_program past
# "Hay citas caducadas", under the window's design caption: the date is not up yet.
box=$(wait_window '^Tarvel$') || exit 1
rc=0
tarvel past --import ../c1.ics >out 2>err || rc=$?
[[ $rc == 1 && $(cat err) == "mi-tarvel: la ventana de Mi Tarvel espera a que pulse Aceptar en su aviso; púlselo y vuelva a importar. El diario no ha cambiado." ]] ||
  fail "an import beside the start-up box: exit code $rc, $(cat err)"
has_line 11 "Cita 1" past/Calendario.ddt && fail "an import beside the start-up box changed the diary"
press_key "$box" Return
wait_window_gone "$box" 15
wait_window "$E2E_CAPTION_DATE" >/dev/null || exit 1
tarvel past --import ../c1.ics >out 2>err || fail "an import once the window is up: $(cat err)"
has_line 11 "Cita 1" past/Calendario.ddt || fail "the window did not write the import"
kill -TERM "$E2E_PROGRAM_PID"
wait_exit 15
expect_exit_code 0

# A runtime folder that others may write: the command line says so in one line and the window
# in a box, each exits 1, and neither holds a lock nor writes a file there.
chmod 0777 runtime/mi-tarvel
rm -f runtime/mi-tarvel/*
before=$(stat -c '%i %s %Y' diary/Calendario.ddt)
expected="la carpeta $E2E_WORK/runtime/mi-tarvel es de otro usuario o la pueden escribir otros, y no se usa para abrir el diario: bórrela, o defina XDG_RUNTIME_DIR con una carpeta solo suya, y vuelva a intentarlo."
rc=0
tarvel diary --import ../c1.ics >out 2>err || rc=$?
[[ $rc == 1 && ! -s out && $(cat err) == "mi-tarvel: $expected" ]] ||
  fail "an import beside an open runtime folder: exit code $rc, $(cat err)"
start_program diary
box=$(wait_window '^Mi tarvel$' 20) || exit 1
press_key "$box" Return
wait_exit 15
expect_exit_code 1
grep -qF "mi-tarvel: $expected" "$E2E_PROGRAM_LOG" || fail "the window's refusal: $(cat "$E2E_PROGRAM_LOG")"
[[ -z $(ls -A runtime/mi-tarvel) ]] || fail "the open runtime folder got $(ls -A runtime/mi-tarvel)"
[[ $(stat -c '%i %s %Y' diary/Calendario.ddt) == "$before" ]] || fail "a refused start touched the diary"
echo "PASS"
