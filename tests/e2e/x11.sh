# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# Helpers to drive mots under a virtual X server with synthetic input. Sourced.

# The content of the window starts this far below its top: the empty menu and tool bars.
DECALAGE_Y=${DECALAGE_Y:-17}

echec() {
    echo "e2e: FAILED: $*" >&2
    exit 1
}

exiger_outils() {
    local outil
    for outil in Xvfb xdotool python3; do
        command -v "$outil" >/dev/null ||
            echec "$outil is missing (make test-deps installs it); this test cannot run without it"
    done
}

# Starts Xvfb on a free display and exports DISPLAY.
demarrer_x() {
    local fichier
    fichier=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fichier" 2>/dev/null &
    PID_X=$!
    for _ in $(seq 100); do
        [ -s "$fichier" ] && break
        sleep 0.05
    done
    [ -s "$fichier" ] || echec "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fichier")"
    rm -f "$fichier"
    # The program runs on X, with Qt's own dialogs, whatever the caller's session says.
    export QT_QPA_PLATFORM=xcb
    unset QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
}

arreter_x() {
    [ -n "${PID_X:-}" ] && kill "$PID_X" 2>/dev/null
    wait "$PID_X" 2>/dev/null || true
}

# Prints the id of the visible window with exactly this title, waiting up to 30 s.
attendre_fenetre() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# Waits up to 10 s (or the tenths of a second given) for no visible window to bear this title.
attendre_disparition() {
    for _ in $(seq "${2:-100}"); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Clicks at a point of the window's form (the coordinates the form gives its widgets).
cliquer() {
    local fenetre=$1 x=$2 y=$3
    eval "$(xdotool getwindowgeometry --shell "$fenetre")"
    xdotool mousemove --sync $((X + x)) $((Y + y + DECALAGE_Y)) click 1
}

# The centres of the three buttons, in the form's coordinates.
BOUTON_OUVRIR="65 51"
BOUTON_SAUVER="140 334"
BOUTON_SAUVER_LETTRES="450 335"

# Opens a file through the program's own dialog: click, type the path, confirm. A loaded
# machine may lose the focus or a key on the way, so the typing is tried again from a clean
# field, up to three times.
ouvrir_fichier() {
    local fenetre=$1 chemin=$2 dialogue essai
    # shellcheck disable=SC2086
    cliquer "$fenetre" $BOUTON_OUVRIR
    dialogue=$(attendre_fenetre "(Open|Ouvrir)") || echec "the file dialog did not open"
    for essai in 1 2 3; do
        xdotool windowfocus --sync "$dialogue" 2>/dev/null || true
        for _ in $(seq 20); do
            [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialogue" ] && break
            sleep 0.1
        done
        sleep 0.3
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$chemin"
        sleep 0.3
        xdotool key Return
        attendre_disparition "(Open|Ouvrir)" 20 && return 0
        # A completion list may take the first Enter.
        xdotool key Return
        attendre_disparition "(Open|Ouvrir)" 20 && return 0
        echo "e2e: the file dialog is still open, typing the path again (try $essai)" >&2
    done
    echec "the file dialog did not close"
}
