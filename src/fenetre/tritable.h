// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A click on a header of one of the window's tables sorts it as QTableWidget's own sort would,
// row for row, ties included, but without moving a cell: each cell is told which row's key or
// count it now shows. The table's own sort moves every cell, and builds lists of the model's
// indexes of every cell, for seconds on millions of rows, on the window's thread; here the new
// order is worked out at once from what the cells know (a key cell its key's rank among all, a
// count cell its row's place in the analysis's order), on every thread.
#ifndef MOTS_TRITABLE_H
#define MOTS_TRITABLE_H

#include <QObject>

#include <vector>

class QTableWidget;
class RangsCles;

class TriTable : public QObject
{
    Q_OBJECT

public:
    // Takes the sorts that the header of `table` asks for over from the table, which keeps its
    // sorting enabled, its indicator and its clicks. On up to `fils` threads (0: as many as
    // the machine runs at once).
    TriTable(QTableWidget *table, int fils);

    // The cells of the rows now in the table, as the fill made them, and where the key cells get
    // their ranks; none: the table's own sort does the sorts. Called once the fill is over,
    // while the rows are in the analysis's order.
    void setRangs(RangsCles *rangs);
    void setFils(int fils) { m_fils = fils; }
    // After the table's own sorting was turned on again, which gives the header back to it.
    void reprendre();

    // Orders the rows by the column, as QTableWidget::sortItems() would: by key, or by count as
    // a number; rows of equal counts keep the order they had. Cells that are not the program's
    // own (a row set by hand) leave the sort to the table.
    void trier(int colonne, Qt::SortOrder ordre);

    // The program's own cells of a row, as the table holds them now; none where a row's
    // cells are another's. From any thread once it returned true for the table's rows.
    bool cellulesConnues();
    RangsCles *rangs() const { return m_rangs; }

private:
    // The cells of each row, into m_rangs, as the table holds them now.
    bool retrouverCellules();

    QTableWidget *m_table;
    RangsCles *m_rangs = nullptr;
    int m_fils;
    // Whether m_rangs still has the cells of each row: not once the table moved them itself
    // (its own sort), nor once rows or cells were changed by other hands.
    bool m_enPlace = false;
    // Where each run of equal counts starts, in the analysis's order (by count, highest first).
    std::vector<int> m_debutsComptes;
};

#endif
