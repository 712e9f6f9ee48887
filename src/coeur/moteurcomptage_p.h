// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the engine's sources share: the margins of the batch, and the steps that the scans of
// both UTF-8 and UTF-16 text run for every character, kept here so that each scan inlines them.
#ifndef MOTS_MOTEURCOMPTAGE_P_H
#define MOTS_MOTEURCOMPTAGE_P_H

#include "coeur/moteurcomptage.h"

// Text is scanned in stretches of at most this many units, for which m_lot has room.
constexpr size_t kEtendue = 1 << 15;
constexpr size_t kJetonsParLot = 4096;

// Margins that let the code read or write past where it stands without looking:
// - a word's prefix is read in two 8-byte loads from its first unit, so m_lot keeps that many
//   units after its last word;
constexpr size_t kMargePrefixeMot = TableMots<char16_t>::kUnitesPrefixe;
// - a UTF-8 sequence that starts before the end of a stretch may end three bytes past it, and
//   no byte writes more than one unit: a stretch of n bytes writes at most n + 3 units;
constexpr size_t kDebordementSequence = 8;
// - a raw piece's prefix is read as 16 bytes from its first byte; closer than that to the end
//   of the readable bytes, it is read from a copy.
constexpr qsizetype kOctetsPrefixePiece = TableMots<char>::kUnitesPrefixe;

static_assert(kMargePrefixeMot * sizeof(char16_t) == sizeof(tablemots::Prefixe),
              "a word's prefix is read from its first unit on, 16 bytes");
static_assert(kOctetsPrefixePiece == sizeof(tablemots::Prefixe),
              "a raw piece's prefix is read from its first byte on, 16 bytes");
static_assert(kDebordementSequence >= 3, "the three bytes of a sequence past a stretch");

Q_ALWAYS_INLINE void MoteurComptage::separer(Ecriture &e)
{
    if (e.fin == e.debutMot)
        return;
    e.jeton->fin = size_t(e.fin - e.base);
    e.jeton->poids = e.poids;
    ++e.jeton;
    e.debutMot = e.fin;
}

Q_ALWAYS_INLINE void MoteurComptage::ajouterUniteEnMinuscule(const TablesUnicode &t, Ecriture &e,
                                                             char16_t u)
{
    if (u < 128) {
        if (const char16_t bas = t.asciiMinuscule[u])
            ajouterCaractere(e, bas);
        else
            separer(e);
        return;
    }
    const quint8 d = t.drapeaux[u];
    if (d & TablesUnicode::MotApresMinuscule) {
        ajouterCaractere(e, t.minuscule[u]);
    } else if (Q_UNLIKELY(d & TablesUnicode::Expansion)) {
        for (const QChar x : t.expansions.value(u)) {
            if (t.drapeaux[x.unicode()] & TablesUnicode::Mot)
                ajouterCaractere(e, x.unicode());
            else
                separer(e);
        }
    } else {
        separer(e);
    }
}

#endif
