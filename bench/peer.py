#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
"""The plain Python way to do what mots does: Counter over the lower-cased text, with the same
word rule (a code point of the basic plane that is a letter, a number or a mark, or '_').

    peer.py FILE   prints  distincts=N secondes=S
"""
import collections
import re
import sys
import time
import unicodedata


def word_class():
    ranges, start = [], None
    for cp in range(0x10000):
        ok = (0xD800 > cp or cp > 0xDFFF) and (
            cp == 0x5F or unicodedata.category(chr(cp))[0] in "LNM")
        if ok and start is None:
            start = cp
        if not ok and start is not None:
            ranges.append((start, cp - 1))
            start = None
    if start is not None:
        ranges.append((start, 0xFFFF))
    return "[" + "".join(re.escape(chr(a)) + "-" + re.escape(chr(b)) for a, b in ranges) + "]+"


def main():
    pattern = re.compile(word_class())
    began = time.perf_counter()
    with open(sys.argv[1], encoding="utf-8", errors="replace", newline="") as f:
        text = f.read().lower()
    words = collections.Counter(pattern.findall(text))
    letters = collections.Counter()
    for word, n in words.items():
        for ch in word:
            letters[ch] += n
    seconds = time.perf_counter() - began
    print(f"distincts={len(words)} lettres={len(letters)} secondes={seconds:.4f}")


if __name__ == "__main__":
    main()
