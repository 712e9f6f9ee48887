// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/lignestable.h"

#include "base/parallele.h"
#include "coeur/ordrecles.h"
#include "fenetre/celluleligne.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"

#include <QTableWidget>
#include <QThread>

#include <new>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 14;

// One of the program's cells of these rows, or none.
CelluleLigne *celluleDe(QTableWidgetItem *item, int type, const LignesTable *lignes)
{
    if (!item || item->type() != type)
        return nullptr;
    auto *const cellule = static_cast<CelluleLigne *>(item);
    return cellule->lignes() == lignes ? cellule : nullptr;
}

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

bool LignesTable::reprendre()
{
    if (m_enPlace)
        return true;
    const int n = lignes();
    if (m_table->rowCount() != n || m_table->columnCount() != 2)
        return false;
    // The cells of each row, and what they show, checked before any is changed.
    std::vector<std::pair<CelluleLigne *, CelluleLigne *>> cellules(static_cast<size_t>(n));
    TableauZero<int> montrees(static_cast<size_t>(n));
    std::vector<bool> vues(static_cast<size_t>(n), false);
    for (int rangee = 0; rangee < n; ++rangee) {
        CelluleLigne *const cle = celluleDe(m_table->item(rangee, 0), ItemCle::kType, this);
        CelluleLigne *const compte = celluleDe(m_table->item(rangee, 1), ItemCompte::kType, this);
        if (!cle || !compte)
            return false;
        const int ligne = cle->ligne();
        if (compte->ligne() != ligne || ligne < 0 || ligne >= n || vues[size_t(ligne)])
            return false;
        vues[size_t(ligne)] = true;
        montrees[size_t(rangee)] = ligne;
        cellules[size_t(rangee)] = {cle, compte};
    }
    for (int rangee = 0; rangee < n; ++rangee) {
        cellules[size_t(rangee)].first->m_place = rangee;
        cellules[size_t(rangee)].second->m_place = rangee;
    }
    m_montrees = std::move(montrees);
    m_enPlace = true;
    return true;
}
