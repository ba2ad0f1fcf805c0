#!/usr/bin/env bash
# Checks a Debian package of Kestrel: it declares its Qt dependencies; unpacked
# into a temporary root (dpkg -x), both programs answer --version with the
# package's version and the command line reads the demo database; the manual
# pages, the completion, the metainfo (valid, where appstreamcli is installed)
# and the desktop files are there. Where lintian is installed, it reports no
# error on the package.
#
# usage: scripts/check-package.sh FILE.deb
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$1
fail() { echo "check-package: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libqt6core6 qt6-qpa-plugins; do
  [[ $depends == *"$dependency"* ]] || fail "Depends does not name $dependency: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for program in kestrel-dbc kestrel; do
  said=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version) ||
    fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', the package $version"
done
"$root/usr/bin/kestrel-dbc" check examples/demo.dbc >/dev/null || fail "kestrel-dbc cannot read the demo"
for f in man/man1/kestrel.1.gz man/man1/kestrel-dbc.1.gz bash-completion/completions/kestrel-dbc \
         applications/kestrel.desktop mime/packages/kestrel-document.xml \
         icons/hicolor/48x48/apps/kestrel.png doc/kestrel/copyright doc/kestrel/changelog.gz; do
  [ -f "$root/usr/share/$f" ] || fail "/usr/share/$f is missing"
done
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml' -print -quit)
[ -n "$metainfo" ] || fail "no metainfo file"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not name $version"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli refuses the metainfo"
fi
"$root/usr/bin/kestrel-dbc" help convert | grep -q "^usage: kestrel-dbc convert" ||
  fail "kestrel-dbc help convert gives no usage"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian reports errors"
fi
echo "check-package: $(basename "$deb") installs kestrel and kestrel-dbc $version"
