// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/cellules.h"

#include "base/parallele.h"
#include "coeur/frequences.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/rangscles.h"

#include <algorithm>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 13;
// The most rows a slice hands over at once: setting them takes the calling thread about 5 ms.
constexpr qint64 kLignesParPose = 1 << 15;

} // namespace

CellulesTable::CellulesTable(const TableFrequences &table, RangsCles &rangs)
    : m_table(table), m_rangs(rangs), m_cellules(2 * size_t(table.lignes()))
{
}

void CellulesTable::faire(int fils, const std::function<void(int debut, int fin)> &poser)
{
    // Each slice starts where the text marks a row, so that it finds its first row at once.
    const qsizetype lignes = m_table.lignes();
    const qint64 pas = TableFrequences::kPasReperes;
    const qint64 reperes = (lignes + pas - 1) / pas;
    // More slices than threads, so that the first ones are ready early, and none of more than
    // kLignesParPose rows, which the calling thread sets at once.
    const int tranches = int(std::min<qint64>(
        reperes, std::max<qint64>(4 * qint64(tranchesPour(lignes, kLignesParTranche, fils)),
                                  (lignes + kLignesParPose - 1) / kLignesParPose)));
    const auto debutTranche = [&](int t) {
        return qsizetype(std::min<qint64>(lignes, reperes * t / tranches * pas));
    };
    const std::vector<int> &rangs = m_table.rangsCles;
    if (!rangs.empty())
        m_rangs.marquerAssures();
    enParalleleEnOrdre(
        tranches, fils,
        [&](int t) {
            qsizetype ligne = debutTranche(t);
            m_table.parcourirLignes(
                ligne, debutTranche(t + 1), [&](const QChar *cle, const QChar *compte) {
                    auto *const cellule =
                        new ItemCle(cle, &m_rangs, rangs.empty() ? -1 : rangs[size_t(ligne)]);
                    m_cellules[2 * size_t(ligne)] = cellule;
                    m_rangs.poser(ligne, cellule);
                    auto *const nombre = new ItemCompte(compte, int(ligne));
                    m_cellules[2 * size_t(ligne) + 1] = nombre;
                    m_rangs.poserCompte(ligne, nombre);
                    ++ligne;
                });
        },
        [&](int t) { poser(int(debutTranche(t)), int(debutTranche(t + 1))); });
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
