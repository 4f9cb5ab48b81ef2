#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that Mi Tarvel needs, when they are missing:
#
#   scripts/setup.sh run     what building and running the program need (./run.sh)
#   scripts/setup.sh test    that and what the tests and the Debian package need (./test.sh)
#
# Only apt-get runs with root rights (sudo when we are not root). Without either, it names the
# missing packages and the command to run as root, and fails.
set -euo pipefail

# Running the program: the platform plugins, the design's fonts and the outline faces that stand
# in for them on a dense screen, the web page opener.
run_packages=(qt6-qpa-plugins fonts-wine fonts-liberation2 fonts-dejavu-core xdg-utils)
# Building it.
build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libgit2-dev libfontconfig-dev libical-dev)
# Testing it, measuring it, and building and checking the Debian package.
test_packages=(
  libgtest-dev googletest libbenchmark-dev clang-format clang libclang-rt-14-dev lld
  xvfb xauth openbox xdotool x11-utils imagemagick util-linux dbus-daemon
  debhelper dpkg-dev lintian desktop-file-utils appstream
  libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev
  calcurse khal tzdata
)
# Sync with a CalDAV server: Qt Network and libsecret to build; a real Radicale with an htpasswd
# user, a real Xandikos behind the tests' proxy, a scratch secret store on a private session bus,
# the tests' proxy and TLS certificates to test it.
build_packages+=(libsecret-1-dev)
test_packages+=(radicale xandikos python3-passlib apache2-utils gnome-keyring dbus dbus-bin libsecret-tools
  curl openssl)

case ${1:-test} in
run) packages=("${run_packages[@]}" "${build_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${build_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Mi Tarvel needs these Debian packages, which are not installed: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
