// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/itemcompte.h"

#include "fenetre/libelles.h"

QVariant ItemCompte::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return compte().toString();
    // The row's share of all occurrences.
    if (role == Qt::ToolTipRole && lignes()->noms())
        return partDuTotal(*lignes()->noms(), compte().toLongLong(), frequences().occurrences);
    return QTableWidgetItem::data(role);
}

QTableWidgetItem *ItemCompte::clone() const
{
    return new ItemCompte(*this);
}

bool ItemCompte::operator<(const QTableWidgetItem &autre) const
{
    if (autre.type() != kType)
        return QTableWidgetItem::operator<(autre);
    // A count of more digits is the larger, for no count has a zero ahead of its digits past
    // the fourth.
    const QStringView a = compte();
    const QStringView b = static_cast<const ItemCompte &>(autre).compte();
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
