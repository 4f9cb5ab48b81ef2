#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A server whose certificate does not verify: the set-up shows it and asks; refused, nothing is
# kept; trusted, that one certificate is kept and the sync works (also when set up by the bare
# host name); another certificate on the same
# address is refused with one line that says it changed, with the old and the new SHA-256, and
# the diary stays as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sync_init "$1"
sync_start_keyring
make_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$1.key" -out "$1.pem" 2>/dev/null ||
    fail "openssl could not make a certificate"
}
make_certificate first
make_certificate second
sync_start_radicale server --server-ssl True --server-certificate first.pem --server-key first.key
url="https://127.0.0.1:$RADICALE_PORT/$SYNC_USER/diario/"
sync_diary uno
write_diary uno "2099-09-01;Segura"

sync_setup uno "$url" n >out.txt 2>err.txt && fail "an untrusted certificate was taken"
grep -q "SHA-256" err.txt || fail "the certificate was not shown: $(cat err.txt)"
grep -q "no aceptado" err.txt || fail "refusal: $(cat err.txt)"
[[ -z $(find "$XDG_CONFIG_HOME" -type f 2>/dev/null) ]] || fail "a refused certificate left a set-up"

sync_setup uno "$url" s >/dev/null 2>err.txt || fail "set-up trusting the certificate failed: $(cat err.txt)"
grep -q "$(openssl x509 -in first.pem -noout -fingerprint -sha256 | sed 's/.*=//; s/://g' |
  tr 'A-F' 'a-f')" "$XDG_CONFIG_HOME"/mi-tarvel/sync-*.conf || fail "the trusted certificate is not kept"
sync_run uno || fail "sync with the trusted certificate failed: $(cat last.err)"
[[ $(server_count) -eq 1 ]] || fail "the line did not go up"
# A bare host name, as a phone takes it, is the server's https address, found through
# /.well-known/caldav.
sync_diary dos
sync_setup dos "127.0.0.1:$RADICALE_PORT" s >dos.out 2>err.txt || fail "set-up by a bare host name failed: $(cat err.txt)"
grep -aqF "$url" dos.out || fail "the bare host name did not lead to the calendar: $(cat dos.out)"
sync_run dos || fail "sync of dos failed: $(cat last.err)"
expect_lines dos "2099-09-01;Segura"

sync_stop_pid "$RADICALE_PID"
RADICALE_PORT_AGAIN=$RADICALE_PORT sync_start_radicale server --server-ssl True \
  --server-certificate second.pem --server-key second.key
append_diary uno "2099-09-02;Otra"
before=$(md5sum <"$SYNC_WORK/uno/Calendario.ddt")
sync_run uno && fail "another certificate was taken"
fingerprint() { openssl x509 -in "$1" -noout -fingerprint -sha256 | sed 's/.*=//; s/://g' | tr 'A-F' 'a-f'; }
[[ $(wc -l <last.err) -eq 1 ]] && grep -q "ha cambiado" last.err &&
  grep -q "$(fingerprint first.pem)" last.err && grep -q "$(fingerprint second.pem)" last.err ||
  fail "other certificate: $(cat last.err)"
[[ $(md5sum <"$SYNC_WORK/uno/Calendario.ddt") == "$before" ]] || fail "the diary changed"
echo "PASS"
