// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/itemcle.h"

#include "fenetre/libelles.h"

QVariant ItemCle::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Only as far as the first characters, for the key may be as long as the text.
        const QStringView c = cle();
        if (c.size() <= kCaracteresMontres)
            return c.toString();
        return c.first(kCaracteresMontres).toString() + QChar(0x2026);
    }
    if (role == Qt::ToolTipRole) {
        const qsizetype longueur = cle().size();
        if (longueur > kCaracteresMontres)
            return QStringLiteral("Mot de %1 caracteres").arg(enGroupes(longueur));
        return {};
    }
    return QTableWidgetItem::data(role);
}

QTableWidgetItem *ItemCle::clone() const
{
    return new ItemCle(*this);
}

bool ItemCle::operator<(const QTableWidgetItem &autre) const
{
    if (autre.type() != kType)
        return QTableWidgetItem::operator<(autre);
    return cle().compare(static_cast<const ItemCle &>(autre).cle()) < 0;
}
