// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/lignestable.h"

#include "base/parallele.h"
#include "coeur/ordrecles.h"

#include <QTableWidget>
#include <QThread>

#include <new>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 14;

} // namespace

LignesTable::LignesTable(QTableWidget *table, TableFrequences frequences, int fils,
                         const NomsTable *noms)
    : m_table(table), m_frequences(std::move(frequences)), m_fils(fils), m_noms(noms),
      m_montrees(size_t(m_frequences.lignes()))
{
    const int n = lignes();
    const int tranches = tranchesPour(n, kLignesParTranche, fils);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
        for (size_t rangee = debut; rangee < fin; ++rangee)
            m_montrees[rangee] = int(rangee);
    });
}

LignesTable::~LignesTable()
{
    if (m_preparation) {
        m_arretPreparation.annuler();
        attendrePreparation();
    }
}

void LignesTable::preparerOrdreCles()
{
    if (m_preparation || !m_frequences.ordreCles.empty() || m_frequences.lignes() < 2)
        return;
    // The thread only reads the table's text, which stays as it is while these rows are.
    m_preparation.reset(QThread::create([this] {
        try {
            m_ordrePrepare = ordreDesCles(m_frequences, m_fils, &m_arretPreparation);
        } catch (const Annulation &) {
        } catch (const std::bad_alloc &) {
            // Worked out again at a click, where the memory may be back.
        }
        m_preparationFinie.store(true, std::memory_order_release);
    }));
    m_preparation->setStackSize(kPileFil);
    // Where the system gives no thread, a click works the order out itself.
    m_preparation->start();
}

void LignesTable::attendrePreparation()
{
    m_preparation->wait();
    // What the thread wrote is seen through this, where it ran at all.
    (void)m_preparationFinie.load(std::memory_order_acquire);
}

const std::vector<int> &LignesTable::ordreCles()
{
    if (m_preparation) {
        attendrePreparation();
        m_preparation.reset();
        m_frequences.ordreCles = std::move(m_ordrePrepare);
    }
    if (m_frequences.ordreCles.empty() && m_frequences.lignes() > 0)
        m_frequences.ordreCles = ordreDesCles(m_frequences, m_fils);
    return m_frequences.ordreCles;
}
