// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/tritable.h"

#include "base/memoire.h"
#include "base/parallele.h"
#include "fenetre/lignestable.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <new>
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
    return m_lignes && m_lignes->lignes() == m_table->rowCount() && m_lignes->reprendre();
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
    const int n = m_table->rowCount();
    const int tranches = tranchesPour(n, kLignesParTranche, m_fils);
    const TableauZero<int> &anciennes = m_lignes->montrees();
    // The analysis's row that each row of the table shows next.
    TableauZero<int> nouvelles(static_cast<size_t>(n));
    if (colonne == 0) {
        // Keys are distinct: the rows sorted by key are the new order, or its reverse.
        const std::vector<int> &ordreCles = m_lignes->ordreCles();
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
            for (size_t rangee = debut; rangee < fin; ++rangee)
                nouvelles[rangee] = ordreCles[croissant ? rangee : size_t(n) - 1 - rangee];
        });
    } else {
        // Equal counts lie together in the analysis's order, in runs. Each row goes into its
        // count's run in the new order, after the rows of that count above it: each slice of
        // rows counts its rows of each run, then places them after those of the slices above.
        const std::vector<int> &debuts = m_lignes->frequences().debutsComptes;
        const auto runs = int(debuts.size());
        const auto runDe = [&](int ligne) {
            return int(std::upper_bound(debuts.begin(), debuts.end(), ligne) - debuts.begin()) - 1;
        };
        // Where each run starts in the new order.
        std::vector<int> debutRun(static_cast<size_t>(runs));
        for (int r = 0; r < runs; ++r) {
            const int taille = (r + 1 < runs ? debuts[size_t(r) + 1] : n) - debuts[size_t(r)];
            debutRun[size_t(r)] = croissant ? n - debuts[size_t(r)] - taille : debuts[size_t(r)];
        }
        const int parts = qint64(runs) * tranches <= qint64(n) ? tranches : 1;
        std::vector<int> suivantes(size_t(parts) * size_t(runs), 0);
        const auto bornes = [&](int t) { return bornesTranche(size_t(n), t, parts); };
        if (parts > 1)
            enParallele(parts, m_fils, [&](int t) {
                int *const compte = suivantes.data() + size_t(t) * size_t(runs);
                const auto [debut, fin] = bornes(t);
                for (size_t rangee = debut; rangee < fin; ++rangee)
                    ++compte[runDe(anciennes[rangee])];
            });
        for (int r = 0; r < runs; ++r) {
            int place = debutRun[size_t(r)];
            for (int t = 0; t < parts; ++t) {
                int &s = suivantes[size_t(t) * size_t(runs) + size_t(r)];
                const int dans = s;
                s = place;
                place += dans;
            }
        }
        enParallele(parts, m_fils, [&](int t) {
            int *const suivante = suivantes.data() + size_t(t) * size_t(runs);
            const auto [debut, fin] = bornes(t);
            for (size_t rangee = debut; rangee < fin; ++rangee) {
                const int ligne = anciennes[rangee];
                nouvelles[size_t(suivante[runDe(ligne)]++)] = ligne;
            }
        });
    }

    // The current cell and the selection follow their rows, as after the table's own sort.
    QItemSelectionModel *selection = m_table->selectionModel();
    QAbstractItemModel *modele = m_table->model();
    const QModelIndex courant = selection->currentIndex();
    const QItemSelection choisis = selection->selection();
    bool tout = false;
    for (const QItemSelectionRange &r : choisis)
        tout = tout || (r.top() == 0 && r.bottom() == n - 1 && r.left() == 0 && r.right() == 1);
    const bool suivreChoix = !tout && !choisis.isEmpty();
    // Where each of the analysis's rows goes: all of them for a selection, else the current
    // row's alone.
    TableauZero<int> places;
    if (suivreChoix) {
        places = TableauZero<int>(static_cast<size_t>(n));
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
            for (size_t rangee = debut; rangee < fin; ++rangee)
                places[size_t(nouvelles[rangee])] = int(rangee);
        });
    }
    const auto nouvelleRangee = [&](int rangee) {
        const int ligne = anciennes[size_t(rangee)];
        if (suivreChoix)
            return places[size_t(ligne)];
        return int(std::find(nouvelles.data(), nouvelles.data() + n, ligne) - nouvelles.data());
    };
    if (suivreChoix) {
        std::vector<std::pair<int, int>> cellules; // (column, new row)
        for (const QItemSelectionRange &r : choisis)
            for (int rangee = r.top(); rangee <= r.bottom(); ++rangee)
                for (int c = r.left(); c <= r.right(); ++c)
                    cellules.emplace_back(c, nouvelleRangee(rangee));
        std::sort(cellules.begin(), cellules.end());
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
        selection->select(nouvelle, QItemSelectionModel::ClearAndSelect);
    }
    const int rangeeCourante = courant.isValid() ? nouvelleRangee(courant.row()) : -1;
    m_lignes->montrer(std::move(nouvelles));
    if (rangeeCourante >= 0)
        selection->setCurrentIndex(modele->index(rangeeCourante, courant.column()),
                                   QItemSelectionModel::NoUpdate);
    // Only the view is told: the model's dataChanged() would make QTableWidget sort the rows
    // again, its own way, moving every cell.
    m_table->viewport()->update();
}
