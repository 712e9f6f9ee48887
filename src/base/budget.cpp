// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/budget.h"

#include "base/memoire.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>
#include <set>

namespace
{

// Also the value by which pourUneAnalyse() recognises a limit that is not set.
constexpr qint64 kSansPlafond = std::numeric_limits<qint64>::max();

std::atomic<qint64> s_pris{0};
// The lowest ceiling of the budgets that live, read at each block taken.
std::atomic<qint64> s_plafond{kSansPlafond};

// The ceilings of the budgets that live, which change rarely: once an analysis.
std::mutex &verrouPlafonds()
{
    static std::mutex verrou;
    return verrou;
}
std::multiset<qint64> &plafonds()
{
    static std::multiset<qint64> *const tous = new std::multiset<qint64>; // outlives main
    return *tous;
}

// To be called with verrouPlafonds() held. The set is sorted, so its first element is the lowest
// ceiling.
void majPlafond()
{
    const std::multiset<qint64> &tous = plafonds();
    s_plafond.store(tous.empty() ? kSansPlafond : *tous.begin(), std::memory_order_relaxed);
}

} // namespace

void compteMemoire::prendre(std::size_t octets)
{
    const qint64 n = qint64(std::min<std::size_t>(octets, std::size_t(kSansPlafond / 2)));
    // Added first and checked after, so two threads cannot both pass on the same free room; a
    // refused block is taken off again before the throw.
    const qint64 apres = s_pris.fetch_add(n, std::memory_order_relaxed) + n;
    if (apres > s_plafond.load(std::memory_order_relaxed)) {
        s_pris.fetch_sub(n, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
}

void compteMemoire::rendre(std::size_t octets) noexcept
{
    // Capped exactly as in prendre(), so that a block gives back what it was counted for.
    s_pris.fetch_sub(qint64(std::min<std::size_t>(octets, std::size_t(kSansPlafond / 2))),
                     std::memory_order_relaxed);
}

qint64 compteMemoire::pris() noexcept
{
    return s_pris.load(std::memory_order_relaxed);
}

// The ceiling is relative to what is already taken: 50 MiB asked for with 100 MiB in use puts it
// at 150 MiB.
BudgetMemoire::BudgetMemoire(qint64 octets)
    : m_octets(std::clamp<qint64>(octets, 0, kSansPlafond / 4)),
      m_plafond(compteMemoire::pris() + m_octets)
{
    const std::lock_guard garde(verrouPlafonds());
    plafonds().insert(m_plafond);
    majPlafond();
}

BudgetMemoire::~BudgetMemoire()
{
    const std::lock_guard garde(verrouPlafonds());
    // Erases one element through its iterator. Erasing by value would also drop the equal ceiling
    // of another living budget.
    plafonds().erase(plafonds().find(m_plafond));
    majPlafond();
}

qint64 BudgetMemoire::reste() const
{
    return std::max<qint64>(0, m_plafond - compteMemoire::pris());
}

qint64 BudgetMemoire::margeSysteme(qint64 memoireTotale)
{
    // A sixteenth, kept between 256 MiB and 2 GiB: 16 GiB gives 1 GiB, 2 GiB gives 256 MiB and 64
    // GiB gives 2 GiB.
    return std::clamp<qint64>(memoireTotale / 16, qint64(256) << 20, qint64(2) << 30);
}

qint64 BudgetMemoire::pourUneAnalyse()
{
    const MemoireRestante m = memoireRestante();
    const auto moins = [](qint64 reste, qint64 marge) {
        return reste == kSansPlafond ? kSansPlafond : std::max<qint64>(0, reste - marge);
    };
    // An unknown total counts as 0, which brings the margin down to its lowest value.
    const qint64 totale = m.totale == kSansPlafond ? 0 : m.totale;
    const qint64 budget = std::min({moins(m.systeme, margeSysteme(totale)),
                                    moins(m.groupe, margeSysteme(std::min(totale, m.limiteGroupe))),
                                    moins(m.processus, kMargeLimiteProcessus)});
    // The minimum is granted even when the margins leave nothing.
    return std::max(budget, kBudgetMinimum);
}
