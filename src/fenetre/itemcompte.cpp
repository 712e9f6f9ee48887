// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/itemcompte.h"

ItemCompte::ItemCompte(const QChar *compte, int rang)
    : QTableWidgetItem(kType), m_rang(rang), m_compte(compte)
{
}

QVariant ItemCompte::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QChar *fin = m_compte;
        while (*fin != u'\r')
            ++fin;
        return QString(m_compte, fin - m_compte);
    }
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
    // The rows came in count order, highest first, equal counts in the order of first
    // occurrence: a later row is a smaller one, so that a descending sort gives that order back
    // and an ascending sort is its exact reverse. The counts themselves need not be read.
    return m_rang > static_cast<const ItemCompte &>(autre).m_rang;
}
