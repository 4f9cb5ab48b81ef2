#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when they are missing.
# Only apt-get runs with root rights (sudo when we are not root).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgtest-dev googletest libbenchmark-dev clang-format
  xvfb xauth openbox xdotool x11-utils imagemagick
  fonts-wine fonts-dejavu-core
  util-linux xdg-utils
  libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
