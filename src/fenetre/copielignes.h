// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What Ctrl+C copies of one of the window's tables: the rows that hold a selected cell, in the
// table's order, one "key TAB count CR LF" line each, as the saved files write them (whole keys,
// the counts as the table shows them), which a spreadsheet takes as rows. The lines are
// measured, then written in place, in slices on several threads; what each row shows comes from
// the table's rows, or, where the table moved its cells, from its cells, a row at a time.
#ifndef MOTS_COPIELIGNES_H
#define MOTS_COPIELIGNES_H

#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

class QTableWidget;
class TriTable;

class CopieLignes
{
public:
    // The selected rows of `table`, whose sorts `tri` makes.
    CopieLignes(const QTableWidget *table, TriTable &tri);

    // Their text, on up to `fils` threads (0: as many as the machine runs at once).
    QString texte(int fils) const;

private:
    // Calls f(i, row) for the copied rows from the i-th on, up to the fin-th.
    template <typename F> void parcourir(std::size_t debut, std::size_t fin, const F &f) const;
    // The analysis's row that each copied row shows, where the table moved its cells: -1 for
    // cells of other hands.
    std::vector<int> lignesDesCellules() const;
    // The analysis's row that the i-th copied row, row `rangee` of the table, shows.
    int ligneDe(std::size_t i, int rangee, const std::vector<int> &autres) const;

    const QTableWidget *m_table;
    TriTable &m_tri;
    std::vector<std::pair<int, int>> m_plages; // first and last row of each run of rows
    std::vector<std::size_t> m_avant;          // where each run starts among the copied rows
};

#endif
