#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/setup.sh as a user who is not root and has no sudo, with packages missing: it names the
# missing packages of the lists asked for, and the one command to run as root, and fails; "run"
# names none of the packages that only the tests need.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-setup.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf -- "$scratch"' EXIT
chmod 755 "$scratch"
# A PATH of the few tools the script uses, and no sudo; dpkg-query says nothing is installed.
# The script itself is copied there too: the user it runs as may not enter the checkout's folder
# (a clone in /root, mode 0700).
# It reads the build dependencies from debian/control, beside it as in the checkout.
mkdir "$scratch/bin" "$scratch/debian"
cp "$repo/scripts/setup.sh" "$scratch/bin/setup.sh" || fail "cannot copy setup.sh"
cp "$repo/debian/control" "$scratch/debian/control" || fail "cannot copy debian/control"
chmod 755 "$scratch/bin/setup.sh" "$scratch/debian"
chmod 644 "$scratch/debian/control"
for tool in grep id awk sed tr; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool" || fail "no $tool"
done
printf '#!/bin/sh\nprintf "unknown ok not-installed"\n' >"$scratch/bin/dpkg-query"
chmod 755 "$scratch/bin/dpkg-query"

# As root, the script would install; it runs as nobody instead.
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

# setup <mode>: runs the script; sets status and output (what it printed on either stream).
setup() {
  output=$("${as_user[@]}" env -i PATH="$scratch/bin" HOME="$scratch" "$BASH" "$scratch/bin/setup.sh" "$1" 2>&1)
  status=$?
}

for mode in run test; do
  setup "$mode"
  [[ $status -eq 1 ]] || fail "setup.sh $mode exits $status, not 1; it said: $output"
  grep -q '^  apt-get install --no-install-recommends .*qt6-base-dev' <<<"$output" ||
    fail "setup.sh $mode names no apt-get command with the missing packages: $output"
  grep -q 'fonts-wine' <<<"$output" || fail "setup.sh $mode does not name fonts-wine: $output"
  grep -qi 'sudo: ' <<<"$output" && fail "setup.sh $mode tried sudo: $output"
done

setup run
for only_for_tests in googletest libgtest-dev libbenchmark-dev xvfb openbox xdotool imagemagick lintian; do
  grep -qw -- "$only_for_tests" <<<"$output" && fail "setup.sh run asks for $only_for_tests: $output"
done
setup test
# Every build dependency of the package is asked for, and what a Debian package build takes for
# granted, and llvm's symbolizer for the sanitizer builds.
depends=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$repo/debian/control" | sed '$d' |
  sed 's/^Build-Depends://' | tr ',' '\n' | sed -E 's/\(.*\)//; s/<.*>//; s/[[:space:]]//g' |
  sed 's/^debhelper-compat$/debhelper/' | grep -v '^$')
for for_tests in googletest xvfb openbox lintian build-essential llvm-14 $depends; do
  grep -qw -- "$for_tests" <<<"$output" || fail "setup.sh test does not ask for $for_tests: $output"
done
echo "PASS"
