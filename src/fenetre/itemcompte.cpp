// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/itemcompte.h"

ItemCompte::ItemCompte(const QChar *compte, int rang)
    : QTableWidgetItem(kType), m_rang(rang), m_compte(compte)
{
}

QStringView ItemCompte::compte() const
{
    const QChar *fin = m_compte;
    while (*fin != u'\r')
        ++fin;
    return QStringView(m_compte, fin);
}

QVariant ItemCompte::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return compte().toString();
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
    // As numbers: a count of more digits is the larger, for no count has a zero ahead of its
    // digits past the fourth. Equal counts are equal, so that a sort keeps their order.
    const QChar *a = m_compte;
    const QChar *b = static_cast<const ItemCompte &>(autre).m_compte;
    qsizetype chiffresA = 0;
    while (a[chiffresA] != u'\r')
        ++chiffresA;
    qsizetype chiffresB = 0;
    while (b[chiffresB] != u'\r')
        ++chiffresB;
    if (chiffresA != chiffresB)
        return chiffresA < chiffresB;
    return QStringView(a, chiffresA) < QStringView(b, chiffresB);
}
