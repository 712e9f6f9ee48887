// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The tables that decoding and folding to lower case read, over the 65536 UTF-16 units, built
// once for the whole program.
#ifndef MOTS_TABLESUNICODE_H
#define MOTS_TABLESUNICODE_H

#include <QHash>
#include <QString>

// Per-unit lookup tables: QString::toLower() maps each code point on its own, with no context,
// so a table over the 65536 units reproduces it exactly for the basic plane. Surrogates are
// never word characters and their case never turns them into one, so they need no mapping.
struct TablesUnicode {
    enum Drapeau : quint8 {
        Mot = 1,               // the unit itself is a word character
        MotApresMinuscule = 2, // its lower-case form is one unit, and a word character
        Expansion = 4,         // its lower-case form is longer than one unit
    };

    char16_t asciiMot[128];       // the unit when it is a word character, else 0
    char16_t asciiMinuscule[128]; // its lower-case form when that is a word character, else 0
    char16_t minuscule[0x10000];  // lower-case form of a unit that maps to a single unit
    quint8 drapeaux[0x10000];     // Drapeau bits
    QHash<char16_t, QString> expansions;

    // The tables, built by the first caller while the others wait.
    static const TablesUnicode &instance();

private:
    TablesUnicode();
};

#endif
