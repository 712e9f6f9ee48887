// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A cell of a key column: shows the key of its row, which lies in the table's saved text, and
// sorts by the key.
#ifndef MOTS_ITEMCLE_H
#define MOTS_ITEMCLE_H

#include "fenetre/celluleligne.h"

class ItemCle : public CelluleLigne
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 2;

    // In row `rangee` of the table whose rows are `lignes`, which must outlive it.
    ItemCle(const LignesTable *lignes, int rangee) : CelluleLigne(kType, lignes, rangee) {}

    // A cell shows at most this many characters of its key, then "…"; its tooltip then tells
    // the key's length. Painting a key of a million characters would take the window
    // seconds at each repaint; the saved files and the sort by key still use whole keys.
    static constexpr qsizetype kCaracteresMontres = 1000;

    QStringView cle() const { return frequences().cle(ligne()); }
    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
    // Orders the keys unit by unit, as QString::compare() does.
    bool operator<(const QTableWidgetItem &autre) const override;
};

#endif
