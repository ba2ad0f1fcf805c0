#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on FILE (default:
# the demo database).
#
# usage: scripts/run.sh [FILE...]
#
# KESTREL_SCREENSHOT=shot.png saves a picture of the window and quits; without
# a display that runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  set -- examples/demo.dbc
fi
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_BUILD_UI=ON >/dev/null
cmake --build build --target kestrel
if [ -n "${KESTREL_SCREENSHOT:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/src/ui/kestrel "$@"
fi
exec build/src/ui/kestrel "$@"
