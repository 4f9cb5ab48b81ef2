#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A server without sync-collection (the tests' proxy answers 501 to it): the sync lists the
# calendar by calendar-query and fetches only changed events by calendar-multiget, both ways as
# with it; a sync with nothing changed fetches no event.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
sync_start_radicale server
sync_start_proxy
echo no-sync-collection >"$PROXY_CONTROL"
sync_diary uno
write_diary uno "2099-11-01;Alfa" "2099-11-02;Beta"
server_put c.ics "$(phone_event c Gamma 'DTSTART;VALUE=DATE:20991103')" >/dev/null
sync_setup uno "$PROXY_URL" >/dev/null || fail "set-up failed"
sync_run uno || fail "first sync failed: $(cat last.err)"
expect_lines uno "2099-11-01;Alfa" "2099-11-02;Beta" "2099-11-03;Gamma"
[[ $(server_count) -eq 3 ]] || fail "server holds $(server_count) events"

write_diary uno "2099-11-02;Beta" "2099-11-03;Gamma"
[[ $(server_delete c.ics) == 20? ]] || fail "could not remove Gamma on the server"
sync_run uno || fail "second sync failed: $(cat last.err)"
expect_lines uno "2099-11-02;Beta"
[[ $(server_summaries) == Beta ]] || fail "server holds: $(server_summaries)"

: >"$PROXY_CONTROL.log"
sync_run uno || fail "quiet sync failed: $(cat last.err)"
grep -q "calendar-query" "$PROXY_CONTROL.log" || fail "no calendar-query: $(cat "$PROXY_CONTROL.log")"
grep -qE "calendar-multiget|^PUT|^DELETE" "$PROXY_CONTROL.log" &&
  fail "a quiet sync fetched or wrote: $(cat "$PROXY_CONTROL.log")"
echo "PASS"
