// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/itemcle.h"

#include "fenetre/rangscles.h"

ItemCle::ItemCle(const QChar *cle, RangsCles *rangs, int rang)
    : QTableWidgetItem(kType), m_rang(rang), m_cle(cle), m_rangs(rangs)
{
}

QStringView ItemCle::cle() const
{
    const QChar *fin = m_cle;
    while (*fin != u'\t')
        ++fin;
    return QStringView(m_cle, fin);
}

QVariant ItemCle::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Only as far as the first characters, for the key may be as long as the text.
        qsizetype n = 0;
        while (n <= kCaracteresMontres && m_cle[n] != u'\t')
            ++n;
        if (n <= kCaracteresMontres)
            return QString(m_cle, n);
        return QString(m_cle, kCaracteresMontres) + QChar(0x2026);
    }
    if (role == Qt::ToolTipRole) {
        const qsizetype longueur = cle().size();
        if (longueur > kCaracteresMontres)
            return QStringLiteral("Mot de %1 caracteres").arg(longueur);
        return {};
    }
    return QTableWidgetItem::data(role);
}

QTableWidgetItem *ItemCle::clone() const
{
    // A copy is no cell of its table: it keeps the rank it has, if any, and may outlive where
    // the table's ranks are made.
    auto *copie = new ItemCle(*this);
    copie->m_rangs = nullptr;
    return copie;
}

bool ItemCle::operator<(const QTableWidgetItem &autre) const
{
    if (autre.type() != kType)
        return QTableWidgetItem::operator<(autre);
    const auto &cellule = static_cast<const ItemCle &>(autre);
    // The first comparison of the first sort by key gives the whole table its ranks.
    if (m_rang < 0 && m_rangs)
        m_rangs->assurer();
    if (cellule.m_rang < 0 && cellule.m_rangs)
        cellule.m_rangs->assurer();
    if (m_rang >= 0 && cellule.m_rang >= 0)
        return m_rang < cellule.m_rang;
    return cle().compare(cellule.cle()) < 0;
}
