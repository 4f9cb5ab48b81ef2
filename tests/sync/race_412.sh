#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two diaries and the server: while one diary's write is held in the tests' proxy, the other
# diary (or a phone) changes the same event; the held write gets 412, and its sync fetches,
# merges and tries again: the line added on both sides is there once, and an event removed in
# one diary but changed on the server comes back changed.
export MI_TARVEL_SYNC_TIMEOUT=15
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_start_proxy
sync_diary a
sync_diary b
write_diary a "2099-02-01;Comun"
sync_setup a "$PROXY_URL" >/dev/null || fail "set-up of a failed"
sync_setup b "$CALENDAR_URL" >/dev/null || fail "set-up of b failed"
sync_run a || fail "first sync of a failed: $(cat last.err)"
sync_run b || fail "first sync of b failed: $(cat last.err)"

# run_held ACTION...: a's sync with its writes held until ACTION has run.
run_held() {
  echo hold-writes >"$PROXY_CONTROL"
  : >"$PROXY_CONTROL.log"
  "$SYNC_EXE" -C "$SYNC_WORK/a" --sync >a.out 2>a.err &
  local pid=$! i
  for ((i = 0; i < 100; i++)); do
    grep -qE '^(PUT|DELETE) ' "$PROXY_CONTROL.log" && break
    sleep 0.1
  done
  grep -qE '^(PUT|DELETE) ' "$PROXY_CONTROL.log" || fail "a's sync never wrote"
  "$@"
  echo pass >"$PROXY_CONTROL"
  wait "$pid" || fail "a's sync failed after the 412: $(cat a.err)"
  # After the refused write, a lists the collection again.
  sed -n '/^\(PUT\|DELETE\) /,$p' "$PROXY_CONTROL.log" | grep -q '^REPORT' || fail "a did not fetch again"
}

# The same new line in both diaries; b's goes up first.
write_diary a "2099-02-01;Comun" "2099-02-02;Nuevo"
write_diary b "2099-02-01;Comun" "2099-02-02;Nuevo"
run_held sync_run b
[[ $(server_summaries | grep -cx Nuevo) -eq 1 ]] || fail "Nuevo is not on the server once: $(server_summaries)"
expect_lines a "2099-02-01;Comun" "2099-02-02;Nuevo"

# a removes Comun while a phone changes it.
write_diary a "2099-02-02;Nuevo"
events=$RADICALE_STORE/collection-root/$SYNC_USER/diario
comun=$(basename "$(grep -l "SUMMARY:Comun" "$events"/*.ics)")
change_on_phone() {
  sed 's/SUMMARY:Comun/SUMMARY:Comun cambiada/' "$events/$comun" >comun.ics
  [[ $(server_put "$comun" "$(cat comun.ics)") == 20? ]] || fail "the phone's change failed"
}
run_held change_on_phone
expect_lines a "2099-02-01;Comun cambiada" "2099-02-02;Nuevo"
server_summaries | grep -qx "Comun cambiada" || fail "the changed event left the server"
echo "PASS"
