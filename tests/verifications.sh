# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# What the scripts that check an installed tree share. Sourced.

# Ends the script at once unless every command named is on the PATH.
exiger_commandes() {
    local outil
    for outil in "$@"; do
        command -v "$outil" >/dev/null ||
            { echo "$outil is missing (make test-deps installs it)" >&2; exit 1; }
    done
}

# Records a failed check and goes on, so that one run tells every failure.
echoues=0
echec() {
    echo "FAILED: $*" >&2
    echoues=$((echoues + 1))
}
