// A cell of a count column: shows the count with leading zeros, sorts by the count as a number.
#ifndef MOTS_ITEMCOMPTE_H
#define MOTS_ITEMCOMPTE_H

#include <QTableWidgetItem>

class ItemCompte : public QTableWidgetItem
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;

    // rang: the place of the key in the order of first occurrence; equal counts keep that order.
    ItemCompte(qint64 compte, qsizetype rang);

    qint64 compte() const { return m_compte; }
    // The text is made when asked for, from the count: a table of a million rows holds no
    // million strings for it.
    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
    bool operator<(const QTableWidgetItem &autre) const override;

private:
    qint64 m_compte;
    qsizetype m_rang;
};

#endif
