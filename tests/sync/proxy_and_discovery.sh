#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The set-up finds the calendar from the server's bare address through /.well-known/caldav
# (RFC 6764). The environment's http_proxy carries the requests of a plain http server (the
# proxy sees each whole address), no_proxy keeps a host off it, and HTTP_PROXY, which a CGI
# request may set, is not taken.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_start_proxy
proxy=${PROXY_URL%/$SYNC_USER/diario/}
log=$PROXY_CONTROL.log

sync_diary uno
write_diary uno "2099-08-01;Uno"
sync_setup uno "$proxy/" >setup.out 2>setup.err || fail "set-up by the server's address failed: $(cat setup.err)"
grep -q "^PROPFIND /.well-known/caldav" "$log" || fail "no look at /.well-known/caldav: $(cat "$log")"
grep -aqF "$proxy/$SYNC_USER/diario/" setup.out || fail "the calendar was not found: $(cat setup.out)"

sync_diary dos
write_diary dos "2099-08-02;Dos"
: >"$log"
http_proxy=$proxy sync_setup dos "$CALENDAR_URL" >/dev/null 2>setup.err || fail "set-up through the proxy failed: $(cat setup.err)"
http_proxy=$proxy sync_run dos || fail "sync through the proxy failed: $(cat last.err)"
grep -q "^REPORT http://127.0.0.1:$RADICALE_PORT/$SYNC_USER/diario/" "$log" ||
  fail "the sync did not go through the proxy: $(cat "$log")"
[[ $(server_count) -eq 1 ]] || fail "the server holds $(server_count) events"

: >"$log"
append_diary dos "2099-08-03;Tres"
http_proxy=$proxy no_proxy=example.org,127.0.0.1 sync_run dos || fail "sync past the proxy failed: $(cat last.err)"
HTTP_PROXY=$proxy sync_run dos || fail "sync with HTTP_PROXY failed: $(cat last.err)"
[[ ! -s $log ]] || fail "no_proxy or HTTP_PROXY sent requests through the proxy: $(cat "$log")"
[[ $(server_count) -eq 2 ]] || fail "the server holds $(server_count) events"
echo "PASS"
