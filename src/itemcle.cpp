/*
 * A table cell that shows a key read in place from a text held elsewhere, and sorts by the rank it
 * was given instead of comparing characters. Clones share the same text, which must outlive them
 * all.
 */
#include "itemcle.h"

ItemCle::ItemCle(const QChar *cle, int rang) : QTableWidgetItem(kType), m_rang(rang), m_cle(cle) {}

QStringView ItemCle::cle() const
{
    const QChar *fin = m_cle;
    // No length is stored: the tab after the key is what stops the scan.
    while (*fin != u'\t')
        ++fin;
    return QStringView(m_cle, fin);
}

QVariant ItemCle::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cle().toString();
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
    return m_rang < static_cast<const ItemCle &>(autre).m_rang;
}
