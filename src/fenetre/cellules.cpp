// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/cellules.h"

#include "base/parallele.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"

#include <algorithm>
#include <vector>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 13;
// The most rows a slice hands over at once: setting them takes the calling thread about 5 ms.
constexpr qint64 kLignesParPose = 1 << 15;
// The rows of the first slice.
constexpr qint64 kPremiereTranche = 1 << 10;

} // namespace

CellulesTable::CellulesTable(const LignesTable &lignes)
    : m_lignes(lignes), m_cellules(2 * size_t(lignes.lignes()))
{
}

void CellulesTable::faire(int fils, const std::function<void(int debut, int fin)> &poser)
{
    // More slices than threads, and none of more than kLignesParPose rows, which the calling
    // thread sets at once. The first ones are small, each twice the one before, so that the
    // calling thread has rows to set at once: each thread's first slice takes fresh memory,
    // which the threads fault in all at once (35 to 70 ms for a slice of 32,768 rows, on 15
    // cores), while the calling thread waits for the first and sees no event.
    const qint64 lignes = m_lignes.lignes();
    if (lignes == 0)
        return;
    const qint64 egales = std::max<qint64>(
        std::min<qint64>(lignes, 4 * qint64(tranchesPour(lignes, kLignesParTranche, fils))),
        (lignes + kLignesParPose - 1) / kLignesParPose);
    const qint64 pas = (lignes + egales - 1) / egales;
    std::vector<int> debuts{0};
    for (qint64 taille = std::min(pas, kPremiereTranche); debuts.back() < lignes;
         taille = std::min(pas, 2 * taille))
        debuts.push_back(int(std::min(lignes, debuts.back() + taille)));
    enParalleleEnOrdre(
        int(debuts.size()) - 1, fils,
        [&](int t) {
            for (int ligne = debuts[size_t(t)]; ligne < debuts[size_t(t) + 1]; ++ligne) {
                m_cellules[2 * size_t(ligne)] = new ItemCle(&m_lignes, ligne);
                m_cellules[2 * size_t(ligne) + 1] = new ItemCompte(&m_lignes, ligne);
            }
        },
        [&](int t) { poser(debuts[size_t(t)], debuts[size_t(t) + 1]); });
}

CellulesTable::~CellulesTable()
{
    supprimer();
}

void CellulesTable::supprimer() noexcept
{
    for (size_t i = 0; i < m_cellules.size(); ++i)
        delete m_cellules[i];
    m_cellules = {};
}
