// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/cellules.h"

#include "base/parallele.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"

#include <algorithm>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 13;
// The most rows a slice hands over at once: setting them takes the calling thread about 5 ms.
constexpr qint64 kLignesParPose = 1 << 15;

} // namespace

CellulesTable::CellulesTable(const LignesTable &lignes)
    : m_lignes(lignes), m_cellules(2 * size_t(lignes.lignes()))
{
}

void CellulesTable::faire(int fils, const std::function<void(int debut, int fin)> &poser)
{
    // More slices than threads, so that the first ones are ready early, and none of more than
    // kLignesParPose rows, which the calling thread sets at once.
    const qint64 lignes = m_lignes.lignes();
    if (lignes == 0)
        return;
    const int tranches = int(std::max<qint64>(
        std::min<qint64>(lignes, 4 * qint64(tranchesPour(lignes, kLignesParTranche, fils))),
        (lignes + kLignesParPose - 1) / kLignesParPose));
    const auto debutTranche = [&](int t) { return int(lignes * t / tranches); };
    enParalleleEnOrdre(
        tranches, fils,
        [&](int t) {
            for (int ligne = debutTranche(t); ligne < debutTranche(t + 1); ++ligne) {
                m_cellules[2 * size_t(ligne)] = new ItemCle(&m_lignes, ligne);
                m_cellules[2 * size_t(ligne) + 1] = new ItemCompte(&m_lignes, ligne);
            }
        },
        [&](int t) { poser(debutTranche(t), debutTranche(t + 1)); });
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
