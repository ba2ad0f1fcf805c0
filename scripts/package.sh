#!/usr/bin/env bash
# Builds the Debian package of Kestrel (kestrel_VERSION_ARCH.deb): the program
# and the command line, built in BUILD_DIR (a new Release build in
# build-package unless the folder is configured already), installed under /usr
# by cpack -G DEB. The package lands in BUILD_DIR/package; its path is all
# that goes to standard output. Install it with: sudo apt install ./kestrel_*.deb
#
# usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=$(nproc 2>/dev/null || echo 2)
# Everything but the package's path goes to standard error.
exec 3>&1 1>&2
scripts/install-deps.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_UI=ON \
    -DKESTREL_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
fi
# cpack installs without building the whole folder first (its tests and
# benchmarks are not in the package); the two programs are built here.
cmake -S . -B "$build" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$jobs" --target kestrel kestrel-dbc
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
deb=$(find "$build/package" -maxdepth 1 -name 'kestrel_*.deb' -print -quit)
[ -n "$deb" ] || { echo "package: cpack made no kestrel_*.deb" >&2; exit 1; }
echo "$deb" >&3
