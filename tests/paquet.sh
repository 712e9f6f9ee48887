#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# The Debian package that `make deb` makes, built with cpack from this build and unpacked with
# dpkg -x: it holds the program and what goes with it, its metadata are no placeholders, every
# version it carries is the package's, the program starts from it, and lintian finds neither
# an error nor a warning in it.
#   paquet.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
# shellcheck source=verifications.sh
. "$(dirname "$0")/verifications.sh"
exiger_commandes cpack dpkg-deb lintian

travail=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$travail"' EXIT
# Made apart from the build's own packages, so that a `make deb` meanwhile is left alone.
if ! (cd "$build" && cpack -G DEB -B "$travail/cpack") >"$travail/cpack.log" 2>&1; then
    cat "$travail/cpack.log" >&2
    echo "paquet: cpack failed" >&2
    exit 1
fi
debs=("$travail"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "paquet: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}
echo "paquet: $(basename "$deb")"
racine=$travail/racine
dpkg-deb -x "$deb" "$racine"

# What it installs.
id=io.github.mots.Mots
for f in usr/bin/mots usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/mots.svg usr/share/icons/hicolor/48x48/apps/mots.png \
    usr/share/man/man1/mots.1.gz usr/share/man/fr/man1/mots.1.gz \
    usr/share/doc/mots/copyright usr/share/doc/mots/changelog.gz; do
    [ -f "$racine/$f" ] || echec "not in the package: /$f"
done
[ -x "$racine/usr/bin/mots" ] || echec "/usr/bin/mots is not executable"
[ "$echoues" -eq 0 ] || { echo "paquet: 0 passed, 1 failed"; exit 1; }

# Its control fields: no placeholder of a name or an address.
dpkg-deb -f "$deb" >"$travail/control"
if grep -inE 'example\.|\.invalid|localhost' "$travail/control" >&2; then
    echec "the control fields hold a placeholder"
fi

# One version throughout: the package's, the metainfo's newest release, the manual page's and
# the changelog's newest entry.
version=$(dpkg-deb -f "$deb" Version)
metainfo=$(grep -o -m1 '<release version="[^"]*"' "$racine/usr/share/metainfo/$id.metainfo.xml" |
    cut -d'"' -f2)
page=$(zcat "$racine/usr/share/man/man1/mots.1.gz" | sed -n 's/^\.TH .* "mots \([^"]*\)".*/\1/p')
changelog=$(zcat "$racine/usr/share/doc/mots/changelog.gz" | sed -n '1s/^mots (\([^)]*\)).*/\1/p')
programme=$("$racine/usr/bin/mots" --version)
for paire in "metainfo:$metainfo" "manual page:$page" "changelog:$changelog" \
    "program's --version:${programme#mots }"; do
    [ "${paire#*:}" = "$version" ] ||
        echec "the ${paire%%:*} gives version '${paire#*:}', the package $version"
done

# The program starts from the package with the libraries the package depends on, and is still
# running a moment later. Given two texts, it names the first, which it leaves out, once on its
# error output, and not the second.
printf 'un texte\n' >"$travail/premier.txt"
printf 'un autre\n' >"$travail/second.txt"
QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME='' "$racine/usr/bin/mots" "$travail/premier.txt" \
    "$travail/second.txt" >"$travail/mots.log" 2>"$travail/mots.err" &
pid=$!
sleep 2
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    wait "$pid" && statut=0 || statut=$?
    cat "$travail/mots.log" "$travail/mots.err" >&2
    echec "/usr/bin/mots from the package ended at once, status $statut"
fi
pid=
if [ "$(grep -c premier.txt "$travail/mots.err")" -ne 1 ] || grep -q second.txt "$travail/mots.err"
then
    cat "$travail/mots.err" >&2
    echec "/usr/bin/mots does not name once, on its error output, the text it leaves out"
fi

# lintian: every tag it gives is shown; an error or a warning fails.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" \
    >"$travail/lintian.log" 2>&1; then
    echec "lintian finds errors or warnings"
fi
grep -v 'running with root privileges' "$travail/lintian.log" || true

if [ "$echoues" -ne 0 ]; then
    echo "paquet: 0 passed, 1 failed"
    exit 1
fi
echo "paquet: 1 passed, 0 failed"
