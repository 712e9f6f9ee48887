#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon in the standard places,
# and the desktop entry passes desktop-file-validate.
#   installation.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
command -v desktop-file-validate >/dev/null ||
    { echo "desktop-file-validate is missing (make test-deps installs it)" >&2; exit 1; }
desktop-file-validate "$source/data/mots.desktop"
prefixe=$(mktemp -d)
trap 'rm -rf "$prefixe"' EXIT
cmake --install "$build" --prefix "$prefixe" >/dev/null
for f in bin/mots share/applications/mots.desktop share/icons/hicolor/scalable/apps/mots.svg; do
    [ -e "$prefixe/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ -x "$prefixe/bin/mots" ] || { echo "bin/mots is not executable" >&2; exit 1; }
grep -qx 'Exec=mots' "$prefixe/share/applications/mots.desktop"
echo "installation: 1 passed, 0 failed"
