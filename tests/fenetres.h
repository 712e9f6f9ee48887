// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the tests of the window and of its tables share: a widget of the window by its name, a
// table's rows as text, the same rows sorted by the toolkit's own sort, and whether both columns
// of a table show whole.
#ifndef MOTS_TESTS_FENETRES_H
#define MOTS_TESTS_FENETRES_H

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>

#include <memory>

template <typename T> T *enfant(QWidget &fenetre, const char *nom)
{
    return fenetre.findChild<T *>(QString::fromLatin1(nom));
}

// Rows of a table as "key count" lines, top row first.
inline QString lignes(const QTableWidget *table)
{
    QString s;
    for (int r = 0; r < table->rowCount(); ++r)
        s += table->item(r, 0)->text() + u' ' + table->item(r, 1)->text() + u'\n';
    return s;
}

// The same texts in plain cells, sorted by the table's own sort, by count as the window is.
inline std::unique_ptr<QTableWidget> copieTriee(const QTableWidget *table)
{
    auto modele = std::make_unique<QTableWidget>(table->rowCount(), 2);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            modele->setItem(r, c, new QTableWidgetItem(table->item(r, c)->text()));
    // Turned on, its sorting sorts at once by the indicator: the count column, as the window's.
    modele->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    modele->setSortingEnabled(true);
    return modele;
}

// Whether both columns of the table show whole, header texts and sort indicator too, with no
// scroll bar across.
inline bool colonnesEntieres(const QTableWidget *table)
{
    const QHeaderView *entete = table->horizontalHeader();
    return entete->count() == 2 && !table->horizontalScrollBar()->isVisible() &&
           entete->sectionSize(0) >= entete->sectionSizeHint(0) &&
           entete->sectionSize(1) >= entete->sectionSizeHint(1) &&
           entete->sectionViewportPosition(1) + entete->sectionSize(1) <=
               table->viewport()->width() &&
           entete->height() >= entete->sizeHint().height();
}

#endif
