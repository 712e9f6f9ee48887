// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The ranks of a key column's cells among all its keys, sorted: what a sort by that column
// compares. They are worked out at the first such sort, not while the table is filled: most
// tables are never sorted by their keys, and a million keys take a tenth of a second to sort.
#ifndef MOTS_RANGSCLES_H
#define MOTS_RANGSCLES_H

#include "base/memoire.h"
#include "coeur/frequences.h"
#include "coeur/ordrecles.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

class DrapeauAnnulation;
class ItemCle;
class ItemCompte;

class RangsCles
{
public:
    // For a table of `lignes` rows, sorted on up to `fils` threads (0: as many as the machine
    // runs at once).
    RangsCles(qsizetype lignes, int fils);
    RangsCles(const RangsCles &) = delete;
    RangsCles &operator=(const RangsCles &) = delete;

    // The key cell of a row, in the order in which the table was filled; each row once, from any
    // thread. This must outlive the cells, and every row must have its cell before the first
    // sort by key.
    void poser(qsizetype ligne, ItemCle *cellule) { m_cellules[size_t(ligne)] = cellule; }
    // The count cell of a row, the same way: what a sort of the table (tritable.h) reads,
    // for the cells stay in their rows.
    void poserCompte(qsizetype ligne, ItemCompte *cellule) { m_comptes[size_t(ligne)] = cellule; }
    ItemCle *cle(qsizetype ligne) const { return m_cellules[size_t(ligne)]; }
    ItemCompte *compte(qsizetype ligne) const { return m_comptes[size_t(ligne)]; }
    qsizetype lignes() const { return qsizetype(m_cellules.size()); }

    // Gives every cell its rank, the first time only. Where memory runs short, some cells may be
    // left with none: those compare their keys, which orders them the same way.
    void assurer();
    // Every cell got its rank as it was made (TableFrequences::rangsCles).
    void marquerAssures() { m_assures = true; }

private:
    TableauZero<ItemCle *> m_cellules;
    TableauZero<ItemCompte *> m_comptes;
    int m_fils;
    bool m_assures = false;
};

#endif
