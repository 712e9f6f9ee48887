#include "itemcompte.h"

#include "comptage.h"

ItemCompte::ItemCompte(qint64 compte, qsizetype rang)
    : QTableWidgetItem(kType), m_compte(compte), m_rang(rang)
{
}

QVariant ItemCompte::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return texteCompte(m_compte);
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
    const auto &b = static_cast<const ItemCompte &>(autre);
    if (m_compte != b.m_compte)
        return m_compte < b.m_compte;
    // The later key is the smaller one, so that a descending sort lists equal counts in the
    // order of first occurrence and an ascending sort is its exact reverse.
    return m_rang > b.m_rang;
}
