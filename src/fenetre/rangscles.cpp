// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/rangscles.h"

#include "base/annulation.h"
#include "base/parallele.h"
#include "fenetre/itemcle.h"

#include <new>
#include <vector>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 13;

} // namespace

// Both arrays get their full size here, so threads that post the cells of different rows each
// write their own slot, with no lock and no growth.
RangsCles::RangsCles(qsizetype lignes, int fils)
    : m_cellules(size_t(lignes)), m_comptes(size_t(lignes)), m_fils(fils)
{
}

// Collects the keys by row, ranks them together, then writes each rank back into its row's cell.
// Cells are dereferenced unchecked, so a row without one would crash.
void RangsCles::assurer()
{
    if (m_assures)
        return;
    // Set before the work: an attempt that runs out of memory is not repeated at the next sort.
    m_assures = true;
    try {
        const size_t lignes = m_cellules.size();
        const int tranches = tranchesPour(qint64(lignes), kLignesParTranche, m_fils);
        ClesComptees cles(lignes);
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(lignes, t, tranches);
            for (size_t ligne = debut; ligne < fin; ++ligne) {
                const QStringView cle = m_cellules[ligne]->cle();
                cles[ligne] = CleComptee{cle.data(), cle.size(), 0};
            }
        });
        const std::vector<int> rangs = rangsParCle(cles, m_fils);
        // Slices share no row, so each cell is written by one thread.
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(lignes, t, tranches);
            for (size_t ligne = debut; ligne < fin; ++ligne)
                m_cellules[ligne]->m_rang = rangs[ligne];
        });
    } catch (const std::bad_alloc &) {
        // The cells left without a rank compare their keys.
    }
}
