#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# `cmake --install` puts the program, its desktop entry, icon, AppStream metainfo, manual page,
# copyright and changelog in the standard places, and each passes its own checker:
# desktop-file-validate, appstreamcli, man.
#   installation.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
id=io.github.mots.Mots
# shellcheck source=verifications.sh
. "$(dirname "$0")/verifications.sh"
exiger_commandes desktop-file-validate appstreamcli man file readelf

racine=$(mktemp -d)
trap 'rm -rf "$racine"' EXIT
# Laid out as under / so that appstreamcli can check the tree as a system's.
prefixe=$racine/usr
cmake --install "$build" --prefix "$prefixe" >/dev/null
cd "$prefixe"

# Everything is installed where a freedesktop system looks for it.
bureau=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
page=share/man/man1/mots.1.gz
for f in bin/mots "$bureau" "$metainfo" share/icons/hicolor/scalable/apps/mots.svg "$page" \
    share/doc/mots/copyright share/doc/mots/changelog.gz; do
    [ -f "$f" ] || echec "not installed: $f"
done
[ -x bin/mots ] || echec "bin/mots is not executable"
# No run path, built or installed: the loader finds the system's libraries itself, and an empty
# entry of one would have it look in the folder the program is started from.
for binaire in "$build/mots" bin/mots; do
    chemins=$(readelf -d "$binaire" | grep -E '\((RUNPATH|RPATH)\)' || true)
    [ -z "$chemins" ] || echec "$binaire carries a run path: $chemins"
done
# The PNG icons, each of its own size.
for taille in 16 32 48 64 128 256; do
    png=share/icons/hicolor/${taille}x${taille}/apps/mots.png
    file "$png" 2>/dev/null | grep -q "PNG image data, $taille x $taille" ||
        echec "no $taille x $taille PNG icon at $png"
done
[ "$echoues" -eq 0 ] || exit 1

# The desktop entry: valid, offered for plain text files, and handing the chosen one to the
# program ("Open with" in a file manager).
desktop-file-validate "$bureau" || echec "desktop-file-validate rejects $bureau"
grep -qx 'Exec=mots %f' "$bureau" || echec "the desktop entry does not run 'mots %f'"
for type in text/plain text/markdown text/x-log; do
    grep -qE "^MimeType=(.*;)?$type(;|$)" "$bureau" || echec "the desktop entry does not open $type"
done
# The tables that mots writes, and CSV, are the spreadsheets': a desktop that took mots for
# their program would open them in it by default.
for type in text/csv text/tab-separated-values; do
    ! grep -qE "^MimeType=(.*;)?$type(;|$)" "$bureau" || echec "the desktop entry claims $type"
done
grep -qx 'Icon=mots' "$bureau" || echec "the desktop entry does not name the icon mots"

# The metainfo: valid as `appstreamcli validate` checks each file, and launching the desktop
# entry installed beside it.
if ! journal=$(appstreamcli validate-tree --no-net "$racine" 2>&1); then
    echo "$journal" >&2
    echec "appstreamcli rejects the installed metainfo"
fi

# The manual pages, English and French: man renders each without a warning, and finds the
# French one for that language.
for p in "$page" share/man/fr/man1/mots.1.gz; do
    [ -f "$p" ] || { echec "not installed: $p"; continue; }
    if ! avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$p" \
        2>&1 >/dev/null) || [ -n "$avertissements" ]; then
        echo "$avertissements" >&2
        echec "man warns about $p"
    fi
done
MANPATH="$prefixe/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 man -L fr mots 2>/dev/null |
    grep -q "RACCOURCIS CLAVIER" || echec "man -L fr mots does not show the French page"

# The copyright file carries the text of LICENSE, in the machine-readable form.
awk 'BEGIN { RS = "" } /^License: Expat\n/ { print }' share/doc/mots/copyright | tail -n +2 |
    sed -e 's/^ \.$//;t' -e 's/^ \([^ ]\)/\1/;t' -e 's/^/(not a DEP-5 line) /' >"$racine/licence"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | diff - "$racine/licence" >&2 ||
    echec "the license in share/doc/mots/copyright is not the one of LICENSE"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" \
    share/doc/mots/copyright || echec "share/doc/mots/copyright lacks the copyright of LICENSE"

if [ "$echoues" -ne 0 ]; then
    echo "installation: 0 passed, 1 failed"
    exit 1
fi
echo "installation: 1 passed, 0 failed"
