#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package, with its suites run in its build, and checks it as a packager and a
# user would: lintian finds no error and no warning; the installed tree passes
# desktop-file-validate and appstreamcli; the desktop entry, the AppStream data, the icons and the
# program agree on one application id; and the program from the package, unpacked into a scratch
# folder, starts under Xvfb, shows its window and writes its three files when it is closed.
#
#   scripts/test-package.sh [output folder]     (default: build-deb)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$repo/build-deb}")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The build runs the suites (unless DEB_BUILD_OPTIONS has nocheck); their whole output is in the
# log, and what failed is shown here.
# No debug symbols package here: nothing below looks at it, and making and compressing it costs
# every run its time (scripts/build-deb.sh alone still makes it).
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noddebs" \
  "$repo/scripts/build-deb.sh" "$out" >"$out.log" 2>&1 || {
  grep -E -B2 -A40 '^(\[  FAILED  \]|FAIL: )' "$out.log" | head -n 200 >&2 || true
  tail -n 60 "$out.log" >&2
  fail "the package did not build or its suites failed (whole log: $out.log)"
}
echo "--- the suites in the package's build"
grep -E '^[0-9]+% tests passed|^Total Test time' "$out.log" || echo "(not run: nocheck)"
deb=$(ls "$out"/mi-tarvel_*.deb)
changes=$(ls "$out"/mi-tarvel_*.changes)

# The notes' merge library is loaded when a merge needs it, so no link of the program names it.
echo "--- the merge library is a dependency"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ (^|[ ,])libgit2-[0-9] ]] || fail "the package does not depend on libgit2: $depends"

echo "--- lintian"
lintian --display-info --fail-on error,warning "$changes" || fail "lintian reports errors or warnings"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-package.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

echo "--- desktop-file-validate"
entries=("$root"/usr/share/applications/*.desktop)
[[ ${#entries[@]} -eq 1 && -f ${entries[0]} ]] || fail "the package holds ${#entries[@]} desktop entries, not one"
desktop-file-validate "${entries[0]}" || fail "desktop-file-validate rejects ${entries[0]##*/}"
autostart="$root/etc/xdg/autostart/mi-tarvel-notify.desktop"
[[ -f $autostart ]] || fail "the package holds no autostart entry for the notification at log-in"
desktop-file-validate "$autostart" || fail "desktop-file-validate rejects ${autostart##*/}"
grep -qx 'Exec=mi-tarvel --remind' "$autostart" || fail "the autostart entry does not run --remind"
echo "--- appstreamcli validate-tree --no-net"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

# One id everywhere: the entry's file name, its Icon, the AppStream id and launchable, the icons'
# names. The program's windows get it from the same build setting.
id=$(basename "${entries[0]}" .desktop)
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
[[ -f $metainfo ]] || fail "no AppStream data named $id.metainfo.xml"
grep -qx "Icon=$id" "${entries[0]}" || fail "the desktop entry's Icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream data does not launch $id.desktop"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
  [[ -f $root/usr/share/icons/hicolor/$size/apps/$id.png ]] || fail "no $size icon named $id.png"
done
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no scalable icon named $id.svg"
echo "application id $id: desktop entry, AppStream data and icons agree"

echo "--- the packaged program under Xvfb"
bash "$repo/tests/e2e/first_start.sh" "$root/usr/bin/mi-tarvel"
