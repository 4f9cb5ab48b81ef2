#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The password goes only to the scheme, host and port that were set up: a server that redirects
# to another host or another port, at the set-up or at a sync, is not followed there, and the
# one line names both addresses. The other address, a listener on 127.0.0.2 and one on another
# port, never sees a request.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_start_proxy
elsewhere_log() { cat "$SYNC_WORK"/elsewhere-*.control.log 2>/dev/null; }
start_elsewhere() {
  local address=$1 port
  port=$("$SYNC_PYTHON" -c "import socket; s=socket.socket(); s.bind(('$address',0)); print(s.getsockname()[1])")
  echo "status 207" >"$SYNC_WORK/elsewhere-$address.control"
  "$SYNC_PYTHON" "$SYNC_HERE/proxy.py" "$port" "$RADICALE_PORT" \
    "$SYNC_WORK/elsewhere-$address.control" "$address" >>"$SYNC_WORK/elsewhere.log" 2>&1 &
  SYNC_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    "$SYNC_PYTHON" -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('$address',$port)))" && break
    sleep 0.1
  done
  ELSEWHERE="http://$address:$port"
}
proxy_port=${PROXY_URL#http://127.0.0.1:}
proxy_port=${proxy_port%%/*}
sync_diary uno
write_diary uno "2099-05-01;Cita"

start_elsewhere 127.0.0.2
other_host=$ELSEWHERE
# Another port on the same host is another origin too: the listener that answers there is ours.
other_port="http://127.0.0.1:$(sync_free_port)"

for target in "$other_host" "$other_port"; do
  echo "redirect $target" >"$PROXY_CONTROL"
  sync_setup uno "$PROXY_URL" >out.txt 2>err.txt && fail "a set-up redirected to $target succeeded"
  grep -qF "127.0.0.1:$proxy_port" err.txt && grep -qF "${target#http://}" err.txt ||
    fail "the refusal does not name both addresses: $(cat err.txt)"
  [[ $(wc -l <err.txt) -eq 1 ]] || fail "more than one line: $(cat err.txt)"
  [[ -z $(find "$XDG_CONFIG_HOME" -type f 2>/dev/null) ]] || fail "a refused set-up left a set-up"
done

echo pass >"$PROXY_CONTROL"
sync_setup uno "$PROXY_URL" >/dev/null 2>err.txt || fail "set-up failed: $(cat err.txt)"
sync_run uno || fail "sync failed: $(cat last.err)"
append_diary uno "2099-05-02;Otra"
before=$(md5sum <"$SYNC_WORK/uno/Calendario.ddt")
echo "redirect $other_host" >"$PROXY_CONTROL"
sync_run uno && fail "a sync redirected to another host succeeded"
grep -qF "127.0.0.1:$proxy_port" last.err && grep -qF "${other_host#http://}" last.err ||
  fail "the sync's refusal does not name both addresses: $(cat last.err)"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "the diary changed"
[[ -z $(elsewhere_log) ]] || fail "the other host was asked: $(elsewhere_log)"
[[ $(server_count) -eq 1 ]] || fail "the server holds $(server_count) events"
echo "PASS"
