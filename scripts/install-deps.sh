#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build, the tests and the
# program need; only those that are missing, so a prepared machine costs nothing.
# The package needs dpkg-dev (dpkg-shlibdeps finds its dependencies); the tests
# validate the metainfo with appstream and the manual pages with groff.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  fonts-liberation
  clang libclang-rt-14-dev clang-format
  xvfb xauth python3 python3-canmatrix
  dpkg-dev appstream groff-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
