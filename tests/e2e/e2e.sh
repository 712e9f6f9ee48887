#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# The real program under a virtual X server, driven with synthetic mouse and keyboard input:
# open a text through the file dialog, save both tables, make a save fail, close the window.
#   e2e.sh PROGRAM
set -euo pipefail
programme=$(realpath "$1")
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11.sh
. "$ici/x11.sh"

exiger_outils
travail=$(mktemp -d)
trap 'kill "${PID_MOTS:-}" 2>/dev/null || true; arreter_x; rm -rf "$travail"' EXIT
demarrer_x

printf 'Le chat et le chien.\r\nLe CHAT dort; été, Été!\n' >"$travail/texte.txt"
printf 'Mots\tFrequence\r\nle\t0003\r\nchat\t0002\r\n\xc3\xa9t\xc3\xa9\t0002\r\net\t0001\r\nchien\t0001\r\ndort\t0001\r\n' >"$travail/attendu-mots"
printf 'Lettres\tFrequence\r\nt\t0006\r\ne\t0005\r\n\xc3\xa9\t0004\r\nl\t0003\r\nc\t0003\r\nh\t0003\r\na\t0002\r\ni\t0001\r\nn\t0001\r\nd\t0001\r\no\t0001\r\nr\t0001\r\n' >"$travail/attendu-lettres"

"$programme" >"$travail/sortie" 2>&1 &
PID_MOTS=$!
fenetre=$(attendre_fenetre mots) || echec "the main window did not appear"

ouvrir_fichier "$fenetre" "$travail/texte.txt"
for _ in $(seq 100); do
    # Both buttons are enabled once the analysis is shown; the saves below would do nothing
    # before, so wait for the analysis by trying the word save.
    # shellcheck disable=SC2086
    cliquer "$fenetre" $BOUTON_SAUVER
    [ -e "$travail/texte_Talvoro.txt" ] && break
    sleep 0.1
done
# shellcheck disable=SC2086
cliquer "$fenetre" $BOUTON_SAUVER_LETTRES
for _ in $(seq 100); do [ -e "$travail/texte_FqLettres.txt" ] && break; sleep 0.05; done
cmp "$travail/attendu-mots" "$travail/texte_Talvoro.txt" || echec "the word file differs"
cmp "$travail/attendu-lettres" "$travail/texte_FqLettres.txt" || echec "the letter file differs"
echo "e2e: both files saved byte for byte"

# A folder where the word file goes: the save fails with the "L11" box.
rm "$travail/texte_Talvoro.txt" "$travail/texte_FqLettres.txt"
mkdir "$travail/texte_Talvoro.txt"
# shellcheck disable=SC2086
cliquer "$fenetre" $BOUTON_SAUVER
boite=$(attendre_fenetre L11) || echec "no window titled L11 after a failed save"
xdotool windowfocus --sync "$boite" 2>/dev/null || true
sleep 0.2
xdotool key Return
attendre_disparition L11 || echec "the L11 box did not go away when confirmed"
echo "e2e: the failed save was reported in L11 and confirmed"

# The letter file still saves.
# shellcheck disable=SC2086
cliquer "$fenetre" $BOUTON_SAUVER_LETTRES
for _ in $(seq 100); do [ -e "$travail/texte_FqLettres.txt" ] && break; sleep 0.05; done
cmp "$travail/attendu-lettres" "$travail/texte_FqLettres.txt" || echec "the letter file was not saved after the failure"

# Closes the window as a window manager does, then waits up to the tenths of a second given
# for the program to end with status 0.
fermer_et_attendre_la_fin() {
    local statut=0
    python3 "$ici/fermer-fenetre.py" "$1"
    for _ in $(seq "$2"); do
        kill -0 "$PID_MOTS" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$PID_MOTS" 2>/dev/null && echec "the program did not end when its window closed"
    wait "$PID_MOTS" || statut=$?
    PID_MOTS=
    [ "$statut" -eq 0 ] || echec "the program ended with status $statut"
}

# Closing the window ends the program with status 0.
fermer_et_attendre_la_fin "$fenetre" 100
echo "e2e: the window closed and the program exited with status 0"

# Closing the window while a large text loads, its progress box up: the load stops and the
# program ends at once, with status 0. Its words are spaced with no-break spaces only: a text
# with no ASCII separator cannot be shared out between threads, so that it loads for seconds on
# any machine.
python3 -c '
import sys
ligne = "Le\u00a0chat\u00a0dort\u00a0le\u00a0chien\u00a0aussi\u00a0".encode()
sys.stdout.buffer.write(ligne * (400000000 // len(ligne)))' >"$travail/grand.txt"
"$programme" >"$travail/sortie-grand" 2>&1 &
PID_MOTS=$!
fenetre=$(attendre_fenetre mots) || echec "the main window did not appear"
ouvrir_fichier "$fenetre" "$travail/grand.txt"
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '^mots$' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.05
done
[ "$(xdotool search --onlyvisible --name '^mots$' 2>/dev/null | wc -l)" -ge 2 ] ||
    echec "no progress box while the large text loads"
fermer_et_attendre_la_fin "$fenetre" 50
grep -E "QThread|terminate|Fatal|ASSERT" "$travail/sortie-grand" &&
    echec "the program ended badly: $(cat "$travail/sortie-grand")"
echo "e2e: the window closed mid-load and the program exited at once with status 0"
# --help and --version answer without a window, and a wrong option fails with status 1.
env -u DISPLAY QT_QPA_PLATFORM= "$programme" --help | grep -q '\[fichier\.\.\.\]' ||
    echec "--help does not tell the file argument"
[ "$(env -u DISPLAY QT_QPA_PLATFORM= "$programme" --version)" = "mots $(sed -n 's/^project(mots VERSION \([0-9.]*\)$/\1/p' "$ici/../../CMakeLists.txt")" ] ||
    echec "--version does not give the project's version"
statut=0
env -u DISPLAY QT_QPA_PLATFORM= "$programme" --inconnue 2>"$travail/erreur" || statut=$?
[ "$statut" -eq 1 ] && grep -q inconnue "$travail/erreur" ||
    echec "a wrong option did not fail with status 1 and its name"
# Qt's own options beside them change nothing, with no display: no abort.
[ "$(env -u DISPLAY QT_QPA_PLATFORM= "$programme" --version -style Fusion)" = "$(env -u DISPLAY QT_QPA_PLATFORM= "$programme" --version)" ] ||
    echec "--version -style Fusion does not give the version"
statut=0
env -u DISPLAY QT_QPA_PLATFORM= "$programme" -style Fusion --inconnue 2>"$travail/erreur" || statut=$?
[ "$statut" -eq 1 ] && grep -q inconnue "$travail/erreur" ||
    echec "a wrong option beside -style, with no display, ends with status $statut"
# With no display, a text to analyse ends with status 1 and what Qt said, not an abort.
statut=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$programme" "$travail/texte.txt" \
    2>"$travail/erreur" || statut=$?
[ "$statut" -eq 1 ] && grep -qi "display\|platform" "$travail/erreur" ||
    echec "with no display the program ended with status $statut: $(cat "$travail/erreur")"
echo "e2e: --help, --version and a wrong option answer without a window, and no display no abort"

# A file named at start, relative to the folder the program starts in, is analysed at once:
# the last one, of several; the files are saved beside it.
rm -rf "$travail"/texte_*
(cd "$travail" && exec "$programme" absent.txt texte.txt >"$travail/sortie-argument" 2>&1) &
PID_MOTS=$!
fenetre=$(attendre_fenetre mots) || echec "the main window did not appear with a file argument"
for _ in $(seq 100); do
    # shellcheck disable=SC2086
    cliquer "$fenetre" $BOUTON_SAUVER
    [ -e "$travail/texte_Talvoro.txt" ] && break
    sleep 0.1
done
xdotool search --onlyvisible --name '^L11$' >/dev/null 2>&1 && echec "a box came up for the first file"
cmp "$travail/attendu-mots" "$travail/texte_Talvoro.txt" ||
    echec "the word file of the file named at start differs"
fermer_et_attendre_la_fin "$fenetre" 100
echo "e2e: the file named at start was analysed and saved beside it"

# A missing file or a folder named at start: the L11 box, and the window stays.
mkdir -p "$travail/dossier"
for nom in absent.txt dossier; do
    "$programme" "$travail/$nom" >"$travail/sortie-$nom" 2>&1 &
    PID_MOTS=$!
    boite=$(attendre_fenetre L11) || echec "no L11 box for $nom named at start"
    xdotool windowfocus --sync "$boite" 2>/dev/null || true
    sleep 0.2
    xdotool key Return
    attendre_disparition L11 || echec "the L11 box did not go away when confirmed"
    fenetre=$(attendre_fenetre mots) || echec "the main window is gone after the box"
    fermer_et_attendre_la_fin "$fenetre" 100
done
echo "e2e: a missing file and a folder named at start gave the L11 box"
echo "e2e: 1 passed, 0 failed"
