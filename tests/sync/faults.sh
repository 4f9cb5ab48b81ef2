#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sync that meets a fault (an answer of 401, 403, 404 or 5xx, an answer cut in the middle, a
# server that does not answer, a server that is down) stops with one clear line on standard
# error and exit 1, leaves the diary byte for byte as it was with no temporary beside it, and the
# next sync, once the server is back, brings both sides together with no line lost or doubled.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_start_proxy
sync_diary uno
write_diary uno "2099-03-01;Uno" "2099-03-02;Dos"
sync_setup uno "$PROXY_URL" >/dev/null || fail "set-up failed"
sync_run uno || fail "first sync failed: $(cat last.err)"
n=0

# Each fault meets a sync that has something to send and something to fetch.
check_fault() {
  local mode=$1 expected=$2 before
  n=$((n + 1))
  append_diary uno "2099-04-0$n;Aqui $n"
  server_put "telefono-$n.ics" "$(phone_event "telefono-$n" "Teléfono $n" "DTSTART;VALUE=DATE:2099050$n")" >/dev/null
  before=$(md5sum <"$SYNC_WORK/uno/Calendario.ddt")
  echo "$mode" >"$PROXY_CONTROL"
  local start=$SECONDS
  MI_TARVEL_SYNC_TIMEOUT=2 sync_run uno && fail "$mode: the sync said it succeeded"
  ((SECONDS - start < 15)) || fail "$mode: the sync took $((SECONDS - start)) s"
  [[ $(wc -l <last.err) -eq 1 ]] || fail "$mode: not one line on standard error: $(cat last.err)"
  grep -q -- "$expected" last.err || fail "$mode: the message does not say '$expected': $(cat last.err)"
  [[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "$mode: the diary changed"
  [[ $(find "$SYNC_WORK/uno" -type f | wc -l) -eq 1 ]] || fail "$mode: files left: $(ls -a "$SYNC_WORK/uno")"
  echo pass >"$PROXY_CONTROL"
}
check_fault "status 401" "401"
check_fault "status 403" "403"
check_fault "status 404" "404"
check_fault "status 500" "500"
check_fault "status 503" "503"
check_fault "cut" "no se puede conectar\|incompleta"
check_fault "cut-report" "no se puede conectar\|incompleta"
check_fault "slow" "no responde"

sync_run uno || fail "sync after the faults failed: $(cat last.err)"
for ((i = 1; i <= n; i++)); do
  [[ $(diary_lines uno | grep -ac "Aqui $i\$") -eq 1 ]] || fail "line $i is not in the diary once"
  [[ $(diary_lines uno | grep -ac "fono $i\$") -eq 1 ]] || fail "event $i is not in the diary once"
  [[ $(server_summaries | grep -c "Aqui $i\$") -eq 1 ]] || fail "line $i is not on the server once"
done
[[ $(server_count) -eq $((2 + 2 * n)) ]] || fail "server holds $(server_count) events"

# The server down, then back on the same port.
sync_diary dos
sync_setup dos "$CALENDAR_URL" >/dev/null || fail "set-up of dos failed"
append_diary dos "2099-06-01;Sin servidor"
sync_stop_pid "$RADICALE_PID"
before=$(md5sum <"$SYNC_WORK/dos/Calendario.ddt")
sync_run dos && fail "a sync with the server down succeeded"
# In Spanish, Qt's own text only in parentheses after it.
[[ $(wc -l <last.err) -eq 1 ]] && grep -q "no se puede conectar.*: el servidor rechaza la conexión (.*)$" last.err ||
  fail "server down: $(cat last.err)"
[[ $(md5sum <"$SYNC_WORK/dos/Calendario.ddt") == "$before" ]] || fail "server down: the diary changed"
RADICALE_PORT_AGAIN=$RADICALE_PORT sync_start_radicale server
sync_run dos || fail "sync with the server back failed: $(cat last.err)"
server_summaries | grep -qx "Sin servidor" || fail "the line did not go up once the server was back"

# A wrong password at set-up: refused and asked again; three wrong ones, nothing kept.
sync_diary tres
printf 'mala\nmala2\nmala3\n' | "$SYNC_EXE" -C "$SYNC_WORK/tres" --sync-setup "$CALENDAR_URL" "$SYNC_USER" \
  >/dev/null 2>set-up.err && fail "a wrong password was taken"
[[ $(grep -c "Pruebe otra vez" set-up.err) -eq 2 ]] && grep -q "401.*3 intentos" set-up.err ||
  fail "wrong password: $(cat set-up.err)"
grep -q -- "--sync-setup" set-up.err && fail "the set-up says to run the set-up again: $(cat set-up.err)"
"$SYNC_EXE" -C "$SYNC_WORK/tres" --sync >/dev/null 2>&1 && fail "a refused set-up was kept"
[[ -z $(secret-tool search --all url "$CALENDAR_URL" 2>&1 | grep -i mala) ]] || fail "kept a refused password"
printf 'mala\n%s\n' "$SYNC_PASSWORD" | "$SYNC_EXE" -C "$SYNC_WORK/tres" --sync-setup "$CALENDAR_URL" \
  "$SYNC_USER" >/dev/null 2>set-up.err || fail "the password given the second time: $(cat set-up.err)"
sync_run tres || fail "sync after a set-up at the second try failed: $(cat last.err)"

# Another command (an import) holding the diary while it writes: the sync waits for it.
append_diary tres "2099-06-02;Tras la espera"
flock --exclusive "$SYNC_WORK/tres/Calendario.ddt" sleep 2 &
holder=$!
sleep 0.3
sync_run tres || fail "a sync that met another command's write failed: $(cat last.err)"
wait "$holder"
server_summaries | grep -qx "Tras la espera" || fail "the line did not go up after the wait"
echo "PASS"
