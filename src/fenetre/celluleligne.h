// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A cell of one of the window's tables: what it shows comes from its row (lignestable.h). It
// adds twelve bytes to the toolkit's item, four of them in the item's own padding.
#ifndef MOTS_CELLULELIGNE_H
#define MOTS_CELLULELIGNE_H

#include "fenetre/lignestable.h"
#include "fenetre/reservecellules.h"

#include <QTableWidgetItem>

class CelluleLigne : public QTableWidgetItem
{
public:
    MOTS_CELLULE_EN_RESERVE

    // The analysis's row that it shows.
    int ligne() const { return m_place >= 0 ? m_lignes->montree(m_place) : ~m_place; }
    // The rows it belongs to.
    const LignesTable *lignes() const { return m_lignes; }
    // It lies in row `rangee` of the table, whose cells are in place: it shows montree() of it.
    void placer(int rangee) { m_place = rangee; }

protected:
    // A cell of `type`, in row `rangee` of the table whose rows are `lignes`, which must outlive
    // it.
    CelluleLigne(int type, const LignesTable *lignes, int rangee);
    CelluleLigne(const CelluleLigne &autre);
    const TableFrequences &frequences() const { return m_lignes->frequences(); }

private:
    // At least 0: the row of the table whose montree() it shows, which it lies in while the
    // table's cells are in place. Below 0, in a copy: ~ the analysis's row that it shows.
    int m_place;
    const LignesTable *m_lignes;
};

#endif
