// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A cell of a count column: shows a count that lies in the table's saved text, sorts by count.
#ifndef MOTS_ITEMCOMPTE_H
#define MOTS_ITEMCOMPTE_H

#include "fenetre/reservecellules.h"

#include <QTableWidgetItem>

class ItemCompte : public QTableWidgetItem
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;
    MOTS_CELLULE_EN_RESERVE

    // The count's digits start here and run up to the next CR; the text that holds them must
    // outlive the cell and never change. rang: the row's place in the order the analysis gives,
    // by count, highest first, equal counts in the order of first occurrence. Cells compare
    // their counts as numbers.
    ItemCompte(const QChar *compte, int rang);

    // The count's digits, as the cell shows them.
    QStringView compte() const;
    // Where the count's digits start in its table's text, right after its key and a TAB.
    const QChar *debut() const { return m_compte; }
    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
    bool operator<(const QTableWidgetItem &autre) const override;

private:
    friend class TriTable; // tells the cell which row's key or count it shows
    // The place first, where it fits beside the base's last member: a sort of a million rows
    // reads little more of each cell than the line that holds its type.
    int m_rang;
    const QChar *m_compte;
};

#endif
