#!/usr/bin/env bash
# Installs what is missing, builds, and checks FILE (default: the demo database)
# with the command-line reader.
set -euo pipefail
cd "$(dirname "$0")/.."
file="${1:-examples/demo.dbc}"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kestrel-dbc
exec build/src/cli/kestrel-dbc check "$file"
