// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "coeur/tablesunicode.h"

namespace
{

bool classerUnite(char16_t unite)
{
    if (QChar::isSurrogate(unite))
        return false;
    const QChar c(unite);
    return c.isLetterOrNumber() || c.isMark() || unite == u'_';
}

} // namespace

TablesUnicode::TablesUnicode()
{
    for (char32_t u = 0; u < 0x10000; ++u) {
        const auto unite = char16_t(u);
        minuscule[u] = unite;
        drapeaux[u] = classerUnite(unite) ? Mot : 0;
        if (QChar::isSurrogate(unite))
            continue;
        const QString bas = QString(QChar(unite)).toLower();
        if (bas.size() == 1) {
            minuscule[u] = bas.at(0).unicode();
            if (classerUnite(minuscule[u]))
                drapeaux[u] |= MotApresMinuscule;
        } else {
            drapeaux[u] |= Expansion;
            expansions.insert(unite, bas);
        }
    }
    for (char16_t u = 0; u < 128; ++u) {
        asciiMot[u] = (drapeaux[u] & Mot) ? u : 0;
        asciiMinuscule[u] = (drapeaux[u] & MotApresMinuscule) ? minuscule[u] : 0;
    }
}

const TablesUnicode &TablesUnicode::instance()
{
    // Never destroyed: an analysis left to end on its own after a cancel may still read them
    // while the program ends.
    static const TablesUnicode *const t = new TablesUnicode;
    return *t;
}
