// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/tritable.h"

#include "base/parallele.h"
#include "base/tableaux.h"
#include "fenetre/celluleligne.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/lignestable.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 14;

} // namespace

TriTable::TriTable(QTableWidget *table, int fils) : QObject(table), m_table(table), m_fils(fils)
{
    reprendre();
    // Before the table moves its cells, or another hand changes one, what the rows show is
    // frozen.
    QAbstractItemModel *modele = table->model();
    const auto figer = [this] {
        if (m_lignes)
            m_lignes->figer();
    };
    connect(modele, &QAbstractItemModel::layoutAboutToBeChanged, this, figer);
    connect(modele, &QAbstractItemModel::rowsAboutToBeInserted, this, figer);
    connect(modele, &QAbstractItemModel::rowsAboutToBeRemoved, this, figer);
    connect(modele, &QAbstractItemModel::rowsAboutToBeMoved, this, figer);
    connect(modele, &QAbstractItemModel::columnsAboutToBeInserted, this, figer);
    connect(modele, &QAbstractItemModel::columnsAboutToBeRemoved, this, figer);
    connect(modele, &QAbstractItemModel::columnsAboutToBeMoved, this, figer);
    connect(modele, &QAbstractItemModel::modelAboutToBeReset, this, figer);
    connect(modele, &QAbstractItemModel::dataChanged, this, figer);
}

void TriTable::reprendre()
{
    QHeaderView *entete = m_table->horizontalHeader();
    // Whatever the table connected to the indicator sorts the model itself: it goes.
    disconnect(entete, &QHeaderView::sortIndicatorChanged, m_table, nullptr);
    connect(entete, &QHeaderView::sortIndicatorChanged, this, &TriTable::trier,
            Qt::UniqueConnection);
}

void TriTable::setLignes(LignesTable *lignes)
{
    m_lignes = lignes;
}

bool TriTable::enPlace()
{
    return m_lignes && m_lignes->lignes() == m_table->rowCount() &&
           (m_lignes->enPlace() || remettreEnPlace());
}

namespace
{

// One of the program's cells of these rows, or none.
CelluleLigne *celluleDe(QTableWidgetItem *item, int type, const LignesTable *lignes)
{
    if (!item || item->type() != type)
        return nullptr;
    auto *const cellule = static_cast<CelluleLigne *>(item);
    return cellule->lignes() == lignes ? cellule : nullptr;
}

} // namespace

bool TriTable::remettreEnPlace()
{
    const int n = m_lignes->lignes();
    if (m_table->rowCount() != n || m_table->columnCount() != 2)
        return false;
    // The cells of each row, and what they show, checked before any is changed.
    std::vector<std::pair<CelluleLigne *, CelluleLigne *>> cellules(static_cast<size_t>(n));
    TableauZero<int> montrees(static_cast<size_t>(n));
    std::vector<bool> vues(static_cast<size_t>(n), false);
    for (int rangee = 0; rangee < n; ++rangee) {
        CelluleLigne *const cle = celluleDe(m_table->item(rangee, 0), ItemCle::kType, m_lignes);
        CelluleLigne *const compte =
            celluleDe(m_table->item(rangee, 1), ItemCompte::kType, m_lignes);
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
        cellules[size_t(rangee)].first->placer(rangee);
        cellules[size_t(rangee)].second->placer(rangee);
    }
    m_lignes->remettreEnPlace(std::move(montrees));
    return true;
}

void TriTable::trier(int colonne, Qt::SortOrder ordre)
{
    if (!m_table->isSortingEnabled() || colonne < 0 || colonne > 1)
        return;
    const int n = m_table->rowCount();
    if (n == 0)
        return;
    try {
        if (enPlace())
            return trierEnPlace(colonne, ordre == Qt::AscendingOrder);
    } catch (const std::bad_alloc &) {
        // Nothing was changed yet: the table sorts its cells itself, as below.
        if (m_lignes)
            m_lignes->figer();
    }
    // Cells that are not those of the fill, or not the program's own: the table sorts them.
    m_table->model()->sort(colonne, ordre);
}

void TriTable::trierEnPlace(int colonne, bool croissant)
{
    TableauZero<int> nouvelles = colonne == 0 ? ordreParCle(croissant) : ordreParCompte(croissant);
    // The current cell and the selection follow their rows, as after the table's own sort.
    const SuiviChoix suivi = suivreChoix(nouvelles);
    m_lignes->montrer(std::move(nouvelles));
    QItemSelectionModel *selection = m_table->selectionModel();
    if (suivi.choix)
        selection->select(*suivi.choix, QItemSelectionModel::ClearAndSelect);
    if (suivi.courant.isValid())
        selection->setCurrentIndex(suivi.courant, QItemSelectionModel::NoUpdate);
    // Only the view is told: the model's dataChanged() would make QTableWidget sort the rows
    // again, its own way, moving every cell.
    m_table->viewport()->update();
}

TableauZero<int> TriTable::ordreParCle(bool croissant)
{
    // Keys are distinct: the rows sorted by key are the new order, or its reverse.
    const size_t n = size_t(m_table->rowCount());
    const int tranches = tranchesPour(qint64(n), kLignesParTranche, m_fils);
    const std::vector<int> &ordreCles = m_lignes->ordreCles();
    TableauZero<int> nouvelles(n);
    enParallele(tranches, m_fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        for (size_t rangee = debut; rangee < fin; ++rangee)
            nouvelles[rangee] = ordreCles[croissant ? rangee : n - 1 - rangee];
    });
    return nouvelles;
}

TableauZero<int> TriTable::ordreParCompte(bool croissant)
{
    // Equal counts lie together in the analysis's order, in series. Each row goes into its
    // count's series in the new order, after the rows of that count above it: each slice of
    // rows counts its rows of each series, then places them after those of the slices above.
    const int n = m_table->rowCount();
    const TableauZero<int> &anciennes = m_lignes->montrees();
    const std::vector<int> &debuts = m_lignes->frequences().debutsComptes;
    const auto series = int(debuts.size());
    const auto serieDe = [&](int ligne) {
        return int(std::upper_bound(debuts.begin(), debuts.end(), ligne) - debuts.begin()) - 1;
    };
    const int tranches = tranchesPour(n, kLignesParTranche, m_fils);
    const int parts = qint64(series) * tranches <= qint64(n) ? tranches : 1;
    // For each part, where its next row of each series goes.
    std::vector<int> suivantes(size_t(parts) * size_t(series), 0);
    const auto bornes = [&](int t) { return bornesTranche(size_t(n), t, parts); };
    if (parts > 1)
        enParallele(parts, m_fils, [&](int t) {
            int *const compte = suivantes.data() + size_t(t) * size_t(series);
            const auto [debut, fin] = bornes(t);
            for (size_t rangee = debut; rangee < fin; ++rangee)
                ++compte[serieDe(anciennes[rangee])];
        });
    for (int r = 0; r < series; ++r) {
        // Where the series starts in the new order.
        const int taille = (r + 1 < series ? debuts[size_t(r) + 1] : n) - debuts[size_t(r)];
        int place = croissant ? n - debuts[size_t(r)] - taille : debuts[size_t(r)];
        for (int t = 0; t < parts; ++t)
            place += std::exchange(suivantes[size_t(t) * size_t(series) + size_t(r)], place);
    }
    TableauZero<int> nouvelles(static_cast<size_t>(n));
    enParallele(parts, m_fils, [&](int t) {
        int *const suivante = suivantes.data() + size_t(t) * size_t(series);
        const auto [debut, fin] = bornes(t);
        for (size_t rangee = debut; rangee < fin; ++rangee) {
            const int ligne = anciennes[rangee];
            nouvelles[size_t(suivante[serieDe(ligne)]++)] = ligne;
        }
    });
    return nouvelles;
}

TriTable::SuiviChoix TriTable::suivreChoix(const TableauZero<int> &nouvelles) const
{
    const int n = m_table->rowCount();
    const TableauZero<int> &anciennes = m_lignes->montrees();
    QItemSelectionModel *selection = m_table->selectionModel();
    const QModelIndex courant = selection->currentIndex();
    const QItemSelection choisis = selection->selection();
    bool tout = false;
    for (const QItemSelectionRange &r : choisis)
        tout = tout || (r.top() == 0 && r.bottom() == n - 1 && r.left() == 0 && r.right() == 1);
    const bool suivre = !tout && !choisis.isEmpty();
    // Where each of the analysis's rows goes: all of them for a selection, else the current
    // row's alone.
    TableauZero<int> places;
    if (suivre) {
        places = TableauZero<int>(static_cast<size_t>(n));
        const int tranches = tranchesPour(n, kLignesParTranche, m_fils);
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
            for (size_t rangee = debut; rangee < fin; ++rangee)
                places[size_t(nouvelles[rangee])] = int(rangee);
        });
    }
    const auto nouvelleRangee = [&](int rangee) {
        const int ligne = anciennes[size_t(rangee)];
        if (suivre)
            return places[size_t(ligne)];
        return int(std::find(nouvelles.data(), nouvelles.data() + n, ligne) - nouvelles.data());
    };
    SuiviChoix suivi;
    if (suivre)
        suivi.choix = choixDeplace(choisis, nouvelleRangee);
    if (courant.isValid())
        suivi.courant = m_table->model()->index(nouvelleRangee(courant.row()), courant.column());
    return suivi;
}

template <typename F>
QItemSelection TriTable::choixDeplace(const QItemSelection &choisis, const F &nouvelleRangee) const
{
    // Each selected cell at its row's new place, then the cells of each column in runs of rows.
    std::vector<std::pair<int, int>> cellules; // (column, new row)
    for (const QItemSelectionRange &r : choisis)
        for (int rangee = r.top(); rangee <= r.bottom(); ++rangee)
            for (int c = r.left(); c <= r.right(); ++c)
                cellules.emplace_back(c, nouvelleRangee(rangee));
    std::sort(cellules.begin(), cellules.end());
    QAbstractItemModel *modele = m_table->model();
    QItemSelection nouvelle;
    for (size_t i = 0; i < cellules.size();) {
        size_t j = i + 1;
        while (j < cellules.size() && cellules[j].first == cellules[i].first &&
               cellules[j].second == cellules[j - 1].second + 1)
            ++j;
        nouvelle.append(
            QItemSelectionRange(modele->index(cellules[i].second, cellules[i].first),
                                modele->index(cellules[j - 1].second, cellules[i].first)));
        i = j;
    }
    return nouvelle;
}
