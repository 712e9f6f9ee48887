#!/usr/bin/env bash
# Takes the screenshot of the README: the window under a virtual X server after analysing
# the short French text docs/exemple.txt.
#   capture.sh PROGRAM OUTPUT.png
set -euo pipefail
programme=$(realpath "$1")
sortie=$2
racine=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/x11.sh
. "$racine/tests/e2e/x11.sh"
exiger_outils
command -v import >/dev/null || echec "ImageMagick's import is missing (scripts/installer-dependances.sh capture)"

travail=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; arreter_x; rm -rf "$travail"' EXIT
mkdir -p "$travail/Documents"
cp "$racine/docs/exemple.txt" "$travail/Documents/exemple.txt"
demarrer_x
"$programme" >/dev/null 2>&1 &
pid=$!
fenetre=$(attendre_fenetre mots) || echec "the main window did not appear"
ouvrir_fichier "$fenetre" "$travail/Documents/exemple.txt"
sleep 1
xdotool mousemove 0 0
import -window "$fenetre" "$sortie"
echo "wrote $sortie"
