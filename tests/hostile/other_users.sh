#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Another local user against the installed program: in a shared sticky folder another user plants
# citas.ics as a link to a file in the victim's home; the victim's --export there is refused in
# one line, exit 1, and the file stays as it was, while the victim's own link in that folder is
# followed. Root makes the users' files and runs the program as an unprivileged user; run by
# anyone else the case is skipped.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
e2e_init "$@"

if [[ $(id -u) != 0 ]]; then
  echo "SKIP: only root can plant a link of another user"
  exit 0
fi
victim=65534 other=65533
chmod 0755 "$E2E_WORK"
# The program where the victim may run it (the checkout may sit in a folder only root enters).
install -m 0755 "$E2E_EXE" "$E2E_WORK/mi-tarvel"
mkdir -m 1777 shared
mkdir -m 0700 home
printf '%s;Cita\r\n' "$(date -d '3 days' +%Y-%m-%d)" >home/Calendario.ddt
printf 'mío\n' >home/secreto
chown -R "$victim:$victim" home
ln -s "$E2E_WORK/home/secreto" shared/citas.ics
chown -h "$other:$other" shared/citas.ics
ln -s "$E2E_WORK/home/propio.ics" shared/propio.ics
chown -h "$victim:$victim" shared/propio.ics

as_victim() {
  (cd home && setpriv --reuid="$victim" --regid="$victim" --clear-groups -- \
    env -u LANGUAGE LC_ALL=C.UTF-8 HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/home" \
    XDG_STATE_HOME="$E2E_WORK/home/state" "$E2E_WORK/mi-tarvel" "$@")
}

rc=0
as_victim --export "$E2E_WORK/shared/citas.ics" >out 2>err || rc=$?
[[ $rc == 1 && ! -s out ]] || fail "--export through another user's link: exit code $rc, $(cat out)"
link="$E2E_WORK/shared/citas.ics"
[[ $(cat err) == "mi-tarvel: no se puede escribir «$link»: «$link» es un enlace de otro usuario en una carpeta compartida; no se sigue." ]] ||
  fail "--export through another user's link: $(cat err)"
[[ $(cat home/secreto) == "mío" ]] || fail "the victim's file was written: $(cat home/secreto)"
entries() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
[[ $(entries shared) == "citas.ics propio.ics " ]] ||
  fail "something was made in the shared folder: $(entries shared)"
[[ $(entries home) == "Calendario.ddt secreto " ]] ||
  fail "something was made beside the link's file: $(entries home)"

as_victim --export "$E2E_WORK/shared/propio.ics" 2>err || fail "--export through the user's own link: $(cat err)"
grep -q "SUMMARY:Cita" home/propio.ics || fail "the user's own link was not written through"
[[ -L shared/propio.ics ]] || fail "the user's own link was replaced"
echo "PASS"
