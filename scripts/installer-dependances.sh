#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# Installs the Debian or Ubuntu packages that a target needs, when some are missing.
#   installer-dependances.sh build       compile and run the program
#   installer-dependances.sh test        also the tests: X server, input tools, clang's fuzzer
#   installer-dependances.sh capture     also what takes the screenshot
#   installer-dependances.sh bench       also abseil, which the benchmark's --pieces compares
set -euo pipefail

paquets=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core libqt6svg6)
case "${1:-build}" in
build) ;;
test) paquets+=(xvfb xauth xdotool x11-utils python3 clang libclang-rt-dev desktop-file-utils dpkg-dev file
    appstream lintian man-db groff-base gzip) ;;
capture) paquets+=(xvfb xauth xdotool x11-utils python3 imagemagick) ;;
bench) paquets+=(python3 libabsl-dev) ;;
*) echo "usage: $0 build|test|capture|bench" >&2; exit 2 ;;
esac

manquants=()
for p in "${paquets[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || manquants+=("$p")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "missing packages, and no apt-get to install them: ${manquants[*]}" >&2
    exit 1
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${manquants[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
