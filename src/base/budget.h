// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The memory that an analysis may take, held while it runs.
//
// # Design
//
// The program's large blocks are counted as they are taken and given back, process-wide, in
// one account (compteMemoire): the arrays of the tables of keys and their keys (TableauZero,
// BlocExtensible, base/carte.h), the vectors that grow with a text (VecteurCompte and
// VecteurSansValeurInitiale, base/memoire.h: the merge's, the tables') and the stacks of the
// team's threads. They are what grows with a text: the
// counters, the merge, the tables, the window's cells. The rest (Qt, the small blocks of the
// heaps) stays about the same whatever the text, and lies in the margin.
//
// A BudgetMemoire sets a ceiling on that account while it lives: a block that would take the
// account past the ceiling is refused before any of it is taken, with std::bad_alloc, which
// every step of an analysis already meets (the analysis then ends with the memory box). So
// the process never holds more than the ceiling plus what it held outside the account, and an
// analysis that outgrows its budget stops at the growth that would pass it, not once the
// system is out of memory. Several budgets may live at once (an analysis cancelled, still
// ending, as the next one starts): the lowest ceiling holds.
//
// BudgetMemoire::pourUneAnalyse() is what an analysis may take now: what the system, the
// process's limits and its control group leave (base/memoire.h), less a margin for the rest
// of the desktop, and for what the process takes outside the account. The analysis also
// watches the system itself as it runs (lecture/analyse.cpp): once what the system leaves is
// down to the margin (what other programs took, what the heaps keep), it stops too.
//
// The account costs an atomic addition for each large block taken or given back: the blocks
// of a count are few (the tables grow by doubling), and the benchmark's figures did not move.
#ifndef MOTS_BUDGET_H
#define MOTS_BUDGET_H

#include <QtGlobal>

#include <cstddef>

namespace compteMemoire
{

// Counts `octets` more; throws std::bad_alloc, counting nothing, when that would pass the
// ceiling of a budget that lives.
void prendre(std::size_t octets);
void rendre(std::size_t octets) noexcept;
// What the account holds now.
qint64 pris() noexcept;

} // namespace compteMemoire

class BudgetMemoire
{
public:
    // The ceiling is what the account holds now, plus `octets`.
    explicit BudgetMemoire(qint64 octets);
    ~BudgetMemoire();
    BudgetMemoire(const BudgetMemoire &) = delete;
    BudgetMemoire &operator=(const BudgetMemoire &) = delete;

    qint64 plafond() const { return m_plafond; }
    // What the budget gave as it started: what its work may hold at most, all at once.
    qint64 octets() const { return m_octets; }
    // What may still be taken under this budget's ceiling: 0 once it is reached.
    qint64 reste() const;

    // What one analysis may take from now on: what memoireRestante() leaves less the margin
    // of margeSysteme(), never less than kBudgetMinimum: a short text is always counted, and
    // past that much the system itself refuses what it cannot give.
    static qint64 pourUneAnalyse();
    // The margin kept off the memory that the system leaves, for the rest of the desktop and
    // for what the process takes outside the account: a sixteenth of the machine's memory,
    // from 256 MiB to 2 GiB. Under a limit of the process's own on its address space or data,
    // which only the process's own mappings fill, 96 MiB for those mappings (the threads'
    // stacks and heaps, Qt's own).
    static qint64 margeSysteme(qint64 memoireTotale);
    static constexpr qint64 kMargeLimiteProcessus = qint64(96) << 20;
    static constexpr qint64 kBudgetMinimum = qint64(64) << 20;

private:
    qint64 m_octets;
    qint64 m_plafond;
};

#endif
