// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A cell of a count column: shows the count of its row, which lies in the table's saved text,
// and sorts by count.
#ifndef MOTS_ITEMCOMPTE_H
#define MOTS_ITEMCOMPTE_H

#include "fenetre/celluleligne.h"

class ItemCompte : public CelluleLigne
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;

    // In row `rangee` of the table whose rows are `lignes`, which must outlive it.
    ItemCompte(const LignesTable *lignes, int rangee) : CelluleLigne(kType, lignes, rangee) {}

    // The count's digits, as the cell shows them.
    QStringView compte() const { return frequences().compte(ligne()); }
    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
    // As numbers; equal counts are equal, so that a sort keeps their order.
    bool operator<(const QTableWidgetItem &autre) const override;
};

#endif
