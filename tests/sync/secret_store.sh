#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The password lives in the Secret Service and nowhere else: with no secret store (a bus
# without one, or no bus at all) the set-up says so, exits 1 and keeps nothing; with one, the
# password is there and in no file; a sync whose password is gone says what to do; --sync-off
# forgets the set-up, its state and its password, and leaves the diary as it is, but never the
# password another diary on the same address and user still syncs with (nor one kept before
# passwords were kept by diary). On a terminal the password is asked for without echo.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_radicale server
sync_diary uno
write_diary uno "2099-07-01;Uno"

# A session bus of its own that can start no service.
cat >bus.conf <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$SYNC_WORK/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
CONF
printf '%s\n' "$SYNC_PASSWORD" | dbus-run-session --config-file="$SYNC_WORK/bus.conf" -- \
  "$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-setup "$CALENDAR_URL" "$SYNC_USER" >/dev/null 2>err.txt &&
  fail "set-up without a secret store succeeded"
[[ $(grep -vc "^dbus-daemon" err.txt) -eq 1 ]] && grep -q "almacén de contraseñas" err.txt || fail "no store: $(cat err.txt)"
printf '%s\n' "$SYNC_PASSWORD" | env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY \
  "$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-setup "$CALENDAR_URL" "$SYNC_USER" >/dev/null 2>err.txt &&
  fail "set-up without a session bus succeeded"
grep -q "almacén de contraseñas" err.txt || fail "no bus: $(cat err.txt)"
[[ -z $(find "$XDG_CONFIG_HOME" -type f 2>/dev/null) ]] || fail "a refused set-up left files"

sync_start_keyring
# On a terminal the password is asked for and not shown.
/usr/bin/python3 "$SYNC_HERE/terminal.py" "$SYNC_PASSWORD" "$SYNC_EXE" -C "$SYNC_WORK/uno" \
  --sync-setup "$CALENDAR_URL" "$SYNC_USER" >terminal.txt || fail "set-up on a terminal failed: $(cat terminal.txt)"
grep -q "Contraseña de $SYNC_USER" terminal.txt || fail "no prompt on the terminal: $(cat terminal.txt)"
grep -qF "$SYNC_PASSWORD" terminal.txt && fail "the password was shown on the terminal"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up failed"
[[ $(secret-tool lookup url "$CALENDAR_URL" user "$SYNC_USER") == "$SYNC_PASSWORD" ]] ||
  fail "the password is not in the secret store"
grep -rqF "$SYNC_PASSWORD" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$SYNC_WORK/uno" 2>/dev/null &&
  fail "the password is in a file"
sync_run uno || fail "sync failed: $(cat last.err)"

secret-tool clear url "$CALENDAR_URL" user "$SYNC_USER"
sync_run uno && fail "a sync without its password succeeded"
grep -q -- "--sync-setup" last.err || fail "no password: $(cat last.err)"

sync_setup uno "$CALENDAR_URL" >/dev/null || fail "second set-up failed"
before=$(md5sum <"$SYNC_WORK/uno/Calendario.ddt")
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-off >/dev/null || fail "--sync-off failed"
[[ -z $(secret-tool lookup url "$CALENDAR_URL" user "$SYNC_USER") ]] || fail "--sync-off kept the password"
[[ -z $(find "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" -name 'sync-*.conf' -o -name 'sync-*.state') ]] ||
  fail "--sync-off kept the set-up or the state"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "--sync-off changed the diary"
sync_run uno && fail "a sync after --sync-off succeeded"
grep -q -- "--sync-setup" last.err || fail "after --sync-off: $(cat last.err)"

# Two diaries on the same address and user: either one's --sync-off leaves the other syncing.
sync_diary dos
write_diary dos "2099-07-02;Dos"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up of uno failed"
sync_setup dos "$CALENDAR_URL" >/dev/null || fail "set-up of dos failed"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-off >/dev/null || fail "--sync-off of uno failed"
sync_run dos || fail "dos lost its password with uno's --sync-off: $(cat last.err)"
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up of uno again failed"
"$SYNC_EXE" -C "$SYNC_WORK/dos" --sync-off >/dev/null || fail "--sync-off of dos failed"
sync_run uno || fail "uno lost its password with dos's --sync-off: $(cat last.err)"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-off >/dev/null || fail "--sync-off of uno failed"
[[ -z $(secret-tool lookup url "$CALENDAR_URL" user "$SYNC_USER") ]] ||
  fail "the last --sync-off kept a password"

# A password kept for the address and user alone, as an earlier release kept it, still serves,
# and goes with the last set-up that names it.
sync_setup uno "$CALENDAR_URL" >/dev/null || fail "set-up of uno failed"
secret-tool clear url "$CALENDAR_URL" user "$SYNC_USER"
printf '%s' "$SYNC_PASSWORD" | secret-tool store --label=antes \
  xdg:schema org.example.MiTarvel.CalDAV url "$CALENDAR_URL" user "$SYNC_USER" ||
  fail "secret-tool store failed"
sync_run uno || fail "the earlier kind of password did not serve: $(cat last.err)"
"$SYNC_EXE" -C "$SYNC_WORK/uno" --sync-off >/dev/null || fail "--sync-off failed"
[[ -z $(secret-tool lookup url "$CALENDAR_URL" user "$SYNC_USER") ]] ||
  fail "--sync-off kept the earlier kind of password"
echo "PASS"
