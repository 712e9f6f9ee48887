// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A cell of a key column: shows a key that lies in the table's saved text, sorts by the key.
#ifndef MOTS_ITEMCLE_H
#define MOTS_ITEMCLE_H

#include "fenetre/reservecellules.h"

#include <QTableWidgetItem>

class RangsCles;

class ItemCle : public QTableWidgetItem
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 2;
    MOTS_CELLULE_EN_RESERVE

    // The key starts here and runs up to the next TAB; the text that holds it must outlive the
    // cell and never change. The cell keeps no copy: a table of a million rows holds each key
    // once, in that text. rangs: where the cells of its table get their ranks among the table's
    // keys, once it is sorted by them; it must outlive the cell. Without it, or before, the
    // cell compares its key. rang: the key's place among the table's keys, where it is known.
    ItemCle(const QChar *cle, RangsCles *rangs, int rang = -1);

    // A cell shows at most this many characters of its key, then "…"; its tooltip then tells
    // the key's length. Painting a key of a million characters would take the window
    // seconds at each repaint; the saved files and the sort by key still use whole keys.
    static constexpr qsizetype kCaracteresMontres = 1000;

    QStringView cle() const;
    // Where the key starts in its table's text.
    const QChar *debut() const { return m_cle; }
    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
    // Orders the keys of one table unit by unit, as QString::compare() does.
    bool operator<(const QTableWidgetItem &autre) const override;

private:
    friend class TriTable; // tells the cell which row's key or count it shows
    friend class RangsCles;
    // The place first, where it fits beside the base's last member: a sort of a million rows
    // reads little more of each cell than the line that holds its type. -1 until it is known.
    int m_rang = -1;
    const QChar *m_cle;
    RangsCles *m_rangs;
};

#endif
