// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A click on a header of one of the window's tables sorts it as QTableWidget's own sort would,
// row for row, ties included, but without moving a cell: what each row shows changes instead
// (lignestable.h). The table's own sort moves every cell, and builds lists of the model's indexes
// of every cell, for seconds on millions of rows, on the window's thread; here the new order is
// worked out at once, on every thread, from the rows sorted by key (made by the analysis) and
// from the runs of equal counts in the analysis's order.
#ifndef MOTS_TRITABLE_H
#define MOTS_TRITABLE_H

#include "base/tableaux.h"

#include <QItemSelection>
#include <QModelIndex>
#include <QObject>

#include <optional>

class QTableWidget;
class LignesTable;

class TriTable : public QObject
{
    Q_OBJECT

public:
    // Takes the sorts that the header of `table` asks for over from the table, which keeps its
    // sorting enabled, its indicator and its clicks. On up to `fils` threads (0: as many as
    // the machine runs at once).
    TriTable(QTableWidget *table, int fils);

    // The rows that the table's cells show, once the fill is over, while the table is in the
    // analysis's order; none: the table's own sort does the sorts. They must outlive the cells.
    void setLignes(LignesTable *lignes);
    LignesTable *lignes() const { return m_lignes; }
    void setFils(int fils) { m_fils = fils; }
    // After the table's own sorting was turned on again, which gives the header back to it.
    void reprendre();

    // Orders the rows by the column, as QTableWidget::sortItems() would: by key, or by count as
    // a number; rows of equal counts keep the order they had. Cells that are not the program's
    // own (a row set by hand) leave the sort to the table.
    void trier(int colonne, Qt::SortOrder ordre);

    // Whether each row shows what lignes() says, its cells in place, or put in place now.
    bool enPlace();

private:
    // Puts the cells in place again where they lie, each row showing what its cells show, when
    // every row holds two cells of these rows that show the same row of the analysis, and each
    // row of the analysis is shown once. Says whether the cells are in place.
    bool remettreEnPlace();
    // The sort, where every row holds its pair of the program's cells, in place; changes nothing
    // where memory runs short (std::bad_alloc).
    void trierEnPlace(int colonne, bool croissant);
    // The analysis's row that each row shows next, sorted by key or by count.
    TableauZero<int> ordreParCle(bool croissant);
    TableauZero<int> ordreParCompte(bool croissant);
    // Where the selection and the current cell go, their rows shown at new places.
    struct SuiviChoix {
        std::optional<QItemSelection> choix; // none: the selection stays (none, or every cell)
        QModelIndex courant;
    };
    SuiviChoix suivreChoix(const TableauZero<int> &nouvelles) const;
    template <typename F>
    QItemSelection choixDeplace(const QItemSelection &choisis, const F &nouvelleRangee) const;

    QTableWidget *m_table;
    LignesTable *m_lignes = nullptr;
    int m_fils;
};

#endif
