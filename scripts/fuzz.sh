#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# Runs the counting fuzzer for a bounded time on a copy of the seed corpus.
#   fuzz.sh FUZZER SECONDS
set -euo pipefail
fuzzer=$1
secondes=${2:-60}
racine=$(cd "$(dirname "$0")/.." && pwd)
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
mkdir -p "$travail/corpus"
cp "$racine"/tests/fuzz/corpus/* "$travail/corpus/"
echo "fuzzing for ${secondes}s"
if ! ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$secondes" -print_final_stats=1 \
    -max_len=4096 -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$travail/" \
    "$travail/corpus" >"$travail/journal" 2>&1; then
    tail -n 60 "$travail/journal"
    for f in "$travail"/crash-* "$travail"/timeout-* "$travail"/oom-* "$travail"/leak-*; do
        [ -e "$f" ] || continue
        mkdir -p "$racine/build-fuzz/artifacts"
        cp "$f" "$racine/build-fuzz/artifacts/"
        echo "artifact kept: build-fuzz/artifacts/$(basename "$f")"
    done
    echo "fuzzing found a fault"
    exit 1
fi
grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+ *DONE" "$travail/journal" || true
echo "fuzzing: 1 passed, 0 failed"
