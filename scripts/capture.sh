#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# Takes the screenshot of the README: the window under a virtual X server after analysing
# the short French text docs/exemple.txt. The window shows the path of the text, so the text
# is opened as /home/lecteur/Documents/exemple.txt, a reader's own folder. That folder exists
# only in a mount namespace of the capture's own: a tmpfs takes the place of /home there, with
# every real entry of /home bound back into it, so that nothing is written to the real /home
# and the program, the sources and the output are where they are outside.
#   capture.sh PROGRAM OUTPUT.png
set -euo pipefail
programme=$(realpath "$1")
sortie=$(realpath -m "$2")
racine=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/x11.sh
. "$racine/tests/e2e/x11.sh"
lecteur=/home/lecteur
dossier=$lecteur/Documents

if [ -z "${MOTS_CAPTURE_ESPACE:-}" ]; then
    exiger_outils
    command -v import >/dev/null || echec "ImageMagick's import is missing (scripts/installer-dependances.sh capture)"
    command -v unshare >/dev/null || echec "unshare is missing (util-linux)"
    [ -d /home ] || echec "there is no /home to lay the reader's folder in"
    [ -e "$lecteur" ] && echec "$lecteur exists; the capture lays a folder of its own there"
    # Root makes a mount namespace of its own; anyone else makes a user namespace with it.
    espace=(--mount --propagation private)
    [ "$(id -u)" -eq 0 ] || espace=(--user --map-root-user "${espace[@]}")
    # Outside /home, which the namespace covers. It holds only a mount point: the namespace's
    # mounts end with it, and this shell never sees them.
    travail=$(mktemp -d /tmp/mots-capture.XXXXXX)
    trap 'rm -rf "$travail"' EXIT
    MOTS_CAPTURE_ESPACE=$travail unshare "${espace[@]}" "$(realpath "$0")" "$programme" "$sortie"
    exit 0
fi

# In the namespace: the real /home stays reachable under the work folder, a tmpfs covers
# /home, each real entry is bound back into it and the reader's folder is laid beside them.
reelle=$MOTS_CAPTURE_ESPACE/home
mkdir "$reelle"
mount --rbind /home "$reelle"
mount -t tmpfs -o mode=0755 capture /home
shopt -s nullglob dotglob
for entree in "$reelle"/*; do
    nom=${entree##*/}
    if [ -L "$entree" ]; then
        cp -P "$entree" "/home/$nom"
    elif [ -d "$entree" ]; then
        mkdir "/home/$nom"
        mount --rbind "$entree" "/home/$nom"
    else
        touch "/home/$nom"
        mount --bind "$entree" "/home/$nom"
    fi
done
shopt -u nullglob dotglob
mkdir -p "$dossier"
cp "$racine/docs/exemple.txt" "$dossier/exemple.txt"

trap 'kill "${pid:-}" 2>/dev/null || true; arreter_x' EXIT
demarrer_x
"$programme" >/dev/null 2>&1 &
pid=$!
fenetre=$(attendre_fenetre mots) || echec "the main window did not appear"
ouvrir_fichier "$fenetre" "$dossier/exemple.txt"
sleep 1
xdotool mousemove 0 0
import -window "$fenetre" "$sortie"
echo "wrote $sortie"
