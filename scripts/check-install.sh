#!/usr/bin/env bash
# Installs a build under a fresh prefix and checks that what landed there
# works: the command line reads the demo database, the program starts
# offscreen and saves a picture of its window, and the desktop files, manual
# pages, completion and metainfo are there.
#
# usage: scripts/check-install.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/kestrel-dbc" check examples/demo.dbc >/dev/null
files=(share/man/man1/kestrel-dbc.1.gz share/bash-completion/completions/kestrel-dbc)
if [ -x "$prefix/bin/kestrel" ]; then
  files+=(share/applications/kestrel.desktop share/mime/packages/kestrel-document.xml
          share/icons/hicolor/48x48/apps/kestrel.png share/man/man1/kestrel.1.gz
          share/metainfo/org.example.kestrel.metainfo.xml)
fi
for f in "${files[@]}"; do
  [ -f "$prefix/$f" ] || { echo "check-install: $f is missing" >&2; exit 1; }
done
if [ -x "$prefix/bin/kestrel" ]; then
  home=$(mktemp -d)
  # A file that opens, and one whose refusal box is up when the picture is
  # taken: both must give a picture and end by themselves.
  for file in examples/demo.dbc tests/data/cli/refused.dbc; do
    rm -f "$prefix/shot.png"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      QT_QPA_PLATFORM=offscreen KESTREL_SCREENSHOT="$prefix/shot.png" \
      timeout 120 "$prefix/bin/kestrel" "$file" >/dev/null 2>&1 ||
      { echo "check-install: the installed program did not end by itself on $file" >&2; exit 1; }
    [ -s "$prefix/shot.png" ] ||
      { echo "check-install: the installed program saved no picture of $file" >&2; exit 1; }
  done
  rm -rf "$home"
fi
echo "check-install: kestrel and kestrel-dbc work from $prefix"
