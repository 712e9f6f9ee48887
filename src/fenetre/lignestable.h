// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the rows of one of the window's tables show. A cell holds no text: it knows these rows
// and the row of the table it lies in, and shows the key or the count of the analysis's row that
// its row shows now (montree()). So a sort by a header changes one number a row, here, and no
// cell: the table and its cells stay as the fill made them.
//
// A sort here holds while the cells lie where they were put. Before the table moves cells
// itself (its own sort, rows inserted or removed, a cell set or taken by other hands), what the
// rows show is frozen (figer()): each cell goes on showing what the row it was put in showed,
// wherever the table moves it, and the table sorts the cells as it sorts any. Once every row
// holds a pair of the cells again, the sort puts them in place where they lie
// (TriTable::remettreEnPlace()).
//
// A row costs four bytes here, and four more for the rows sorted by key, beside its line in the
// table's text and its two cells.
#ifndef MOTS_LIGNESTABLE_H
#define MOTS_LIGNESTABLE_H

#include "base/annulation.h"
#include "base/tableaux.h"
#include "coeur/frequences.h"

#include <atomic>
#include <memory>
#include <vector>

class QThread;
class QTableWidget;
struct NomsTable;

class LignesTable
{
public:
    // The rows of `frequences`, which `table` shows in their order once the fill has given it
    // a cell of these rows in each place, on up to `fils` threads (0: as many as the machine
    // runs at once). `noms`, if any, tell what the table counts, for the cells' tooltips.
    LignesTable(QTableWidget *table, TableFrequences frequences, int fils,
                const NomsTable *noms = nullptr);
    // Stops the rows sorted by key where they are still being worked out.
    ~LignesTable();
    LignesTable(const LignesTable &) = delete;
    LignesTable &operator=(const LignesTable &) = delete;

    const TableFrequences &frequences() const { return m_frequences; }
    QTableWidget *table() const { return m_table; }
    const NomsTable *noms() const { return m_noms; }
    int lignes() const { return int(m_frequences.lignes()); }

    // Whether each row of the table shows montree(): its cells lie where they were put.
    bool enPlace() const { return m_enPlace; }
    // The analysis's row that a row of the table shows, while the cells are in place.
    int montree(int rangee) const { return m_montrees[size_t(rangee)]; }
    const TableauZero<int> &montrees() const { return m_montrees; }
    // What each row of the table shows from now on, while the cells are in place: each of the
    // analysis's rows once.
    void montrer(TableauZero<int> montrees) { m_montrees = std::move(montrees); }

    // The analysis's rows sorted by their keys: those that preparerOrdreCles() worked out,
    // waited for where they are not ready yet, or else worked out now.
    const std::vector<int> &ordreCles();
    // Starts working the rows sorted by key out on a thread of their own, once the table is
    // shown, so that a sort by key is instant and the load does not wait for it.
    void preparerOrdreCles();

    // The cells are about to move, or to be changed by other hands: montree() stays as it is
    // from now on, each cell showing, wherever it goes, what its first row shows.
    void figer() { m_enPlace = false; }
    // The cells are in place again (the sort put them back where they lie), each row showing
    // what `montrees` says.
    void remettreEnPlace(TableauZero<int> montrees)
    {
        m_montrees = std::move(montrees);
        m_enPlace = true;
    }

private:
    // Once the thread that works out the rows sorted by key has ended.
    void attendrePreparation();

    QTableWidget *m_table;
    TableFrequences m_frequences;
    int m_fils;
    const NomsTable *m_noms;
    TableauZero<int> m_montrees;
    bool m_enPlace = true;
    // The thread that works the rows sorted by key out, what it found (empty where it was
    // stopped or ran short of memory), and what stops it.
    std::unique_ptr<QThread> m_preparation;
    std::vector<int> m_ordrePrepare;
    DrapeauAnnulation m_arretPreparation;
    std::atomic<bool> m_preparationFinie{false};
};

#endif
