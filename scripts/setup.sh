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
# Building the program and its package, and running the package's suites, need exactly what
# debian/control's Build-Depends names: read from there, so the two lists cannot drift. The names
# marked <!nocheck> are the suites' own; debhelper-compat is debhelper's; build-essential is what
# every Debian package build takes for granted.
control_depends() { # $1: build (the names the build needs) or check (the suites' names)
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") } on && /^[^ \t]/ && !/^Build-Depends:/ { on = 0 }
       on { printf "%s ", $0 }' "$here/../debian/control" | tr ',' '\n' |
    sed -E 's/\|.*//; s/\([^)]*\)//g; s/\[[^]]*\]//g; s/^[[:space:]]+|[[:space:]]+$//g' | grep -v '^$' |
    while read -r name profile; do
      [[ $name == debhelper-compat ]] && name=debhelper
      if [[ $profile == *'!nocheck'* ]]; then
        [[ $1 == check ]] && echo "$name"
      else
        [[ $1 == build ]] && echo "$name"
      fi
    done
}
here="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"
mapfile -t build_packages < <(control_depends build)
mapfile -t check_packages < <(control_depends check)
[[ ${#build_packages[@]} -gt 0 ]] || {
  echo "cannot read the build dependencies from debian/control" >&2
  exit 1
}
build_packages=(build-essential "${build_packages[@]}")
# Running the program: the platform plugins, the design's fonts and the outline faces that stand
# in for them on a dense screen, the web page opener.
run_packages=(qt6-qpa-plugins fonts-wine fonts-liberation2 fonts-dejavu-core xdg-utils)
# What ./test.sh needs beyond the package's own suites: clang with its sanitizer runtimes, lld
# and llvm's symbolizer (for readable sanitizer reports), the benchmarks' library, the format
# check, lintian and the metadata validators, the start-up benchmark's X libraries, and what the
# end-to-end tests and setpriv's unprivileged cases use.
test_packages=(
  "${check_packages[@]}"
  googletest libbenchmark-dev clang-format clang libclang-rt-14-dev lld llvm-14
  imagemagick util-linux dpkg-dev lintian appstream
  libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev
)

case ${1:-test} in
run) # The program alone, not its package: no debhelper.
  packages=("${run_packages[@]}")
  for p in "${build_packages[@]}"; do [[ $p == debhelper ]] || packages+=("$p"); done
  ;;
test) packages=("${run_packages[@]}" "${build_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac

missing=()
declare -A asked=()
for p in "${packages[@]}"; do
  [[ -n ${asked[$p]:-} ]] && continue
  asked[$p]=1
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
# Font packages installed together can leave a folder newer than its font cache (the X server's
# Type 1 fonts are indexed after fontconfig's trigger has run). Every program would then read
# that folder anew at each start until something rebuilds the cache; a dozen started at once wait
# on each other for half a minute. Brought up to date here, once.
if command -v fc-cache >/dev/null; then
  "${sudo[@]}" fc-cache
fi
