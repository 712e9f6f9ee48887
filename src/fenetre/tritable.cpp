// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/tritable.h"

#include "base/memoire.h"
#include "base/parallele.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/rangscles.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{

// Rows worth a thread of their own.
constexpr qint64 kLignesParTranche = 1 << 14;

// Whether two counts' digits are the same: each runs up to a CR.
bool memeCompte(const QChar *a, const QChar *b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == u'\r')
            return true;
    return false;
}

} // namespace

TriTable::TriTable(QTableWidget *table, int fils) : QObject(table), m_table(table), m_fils(fils)
{
    reprendre();
    QAbstractItemModel *modele = table->model();
    const auto deplacees = [this] { m_enPlace = false; };
    connect(modele, &QAbstractItemModel::layoutChanged, this, deplacees);
    connect(modele, &QAbstractItemModel::rowsInserted, this, deplacees);
    connect(modele, &QAbstractItemModel::rowsRemoved, this, deplacees);
    connect(modele, &QAbstractItemModel::columnsInserted, this, deplacees);
    connect(modele, &QAbstractItemModel::columnsRemoved, this, deplacees);
    connect(modele, &QAbstractItemModel::dataChanged, this, deplacees);
    connect(modele, &QAbstractItemModel::modelReset, this, deplacees);
}

void TriTable::reprendre()
{
    QHeaderView *entete = m_table->horizontalHeader();
    // Whatever the table connected to the indicator sorts the model itself: it goes.
    disconnect(entete, &QHeaderView::sortIndicatorChanged, m_table, nullptr);
    connect(entete, &QHeaderView::sortIndicatorChanged, this, &TriTable::trier,
            Qt::UniqueConnection);
}

void TriTable::setRangs(RangsCles *rangs)
{
    m_rangs = rangs;
    m_debutsComptes.clear();
    m_enPlace = rangs && rangs->lignes() == m_table->rowCount();
    if (!m_enPlace)
        return;
    // The rows are in the analysis's order: each run of equal counts starts where a count
    // differs from the one above it.
    const int n = int(rangs->lignes());
    const int tranches = tranchesPour(n, kLignesParTranche, m_fils);
    std::vector<std::vector<int>> debuts(static_cast<size_t>(tranches));
    enParallele(tranches, m_fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
        for (size_t ligne = debut; ligne < fin; ++ligne)
            if (ligne == 0 || !memeCompte(rangs->compte(qsizetype(ligne))->m_compte,
                                          rangs->compte(qsizetype(ligne) - 1)->m_compte))
                debuts[size_t(t)].push_back(int(ligne));
    });
    for (const std::vector<int> &d : debuts)
        m_debutsComptes.insert(m_debutsComptes.end(), d.begin(), d.end());
}

bool TriTable::retrouverCellules()
{
    const int n = m_table->rowCount();
    if (!m_rangs || m_rangs->lignes() != n || m_debutsComptes.empty())
        return false;
    for (int ligne = 0; ligne < n; ++ligne) {
        QTableWidgetItem *const cle = m_table->item(ligne, 0);
        QTableWidgetItem *const compte = m_table->item(ligne, 1);
        if (!cle || cle->type() != ItemCle::kType || !compte || compte->type() != ItemCompte::kType)
            return false;
        m_rangs->poser(ligne, static_cast<ItemCle *>(cle));
        m_rangs->poserCompte(ligne, static_cast<ItemCompte *>(compte));
    }
    m_enPlace = true;
    return true;
}

bool TriTable::cellulesConnues()
{
    return m_enPlace || retrouverCellules();
}

void TriTable::trier(int colonne, Qt::SortOrder ordre)
{
    if (!m_table->isSortingEnabled() || colonne < 0 || colonne > 1)
        return;
    const int n = m_table->rowCount();
    if (n == 0)
        return;
    // Cells that are not those of the fill, or not the program's own: the table sorts them.
    if (!cellulesConnues())
        return m_table->model()->sort(colonne, ordre);
    const bool croissant = ordre == Qt::AscendingOrder;
    RangsCles &rangs = *m_rangs;
    const int tranches = tranchesPour(n, kLignesParTranche, m_fils);
    const auto enTranches = [&](const auto &f) {
        enParallele(tranches, m_fils, [&](int t) {
            const auto [debut, fin] = bornesTranche(size_t(n), t, tranches);
            for (size_t i = debut; i < fin; ++i)
                f(qsizetype(i));
        });
    };

    // Where each row goes.
    TableauZero<int> cibles(static_cast<size_t>(n));
    if (colonne == 0) {
        // Keys are distinct: their ranks order them all.
        rangs.assurer();
        std::atomic<bool> sansRang{false};
        enTranches([&](qsizetype ligne) {
            const int rang = rangs.cle(ligne)->m_rang;
            if (rang < 0)
                sansRang.store(true, std::memory_order_relaxed);
            cibles[size_t(ligne)] = croissant ? rang : n - 1 - rang;
        });
        if (sansRang.load()) {
            m_enPlace = false;
            return m_table->model()->sort(colonne, ordre);
        }
    } else {
        // A count cell knows the place of the row it shows in the analysis's order, where
        // equal counts lie together, in runs. Each row goes into its count's run in the new
        // order, after the rows of that count above it: each slice of rows counts its rows of
        // each run, then places them after those of the slices above.
        const std::vector<int> &debuts = m_debutsComptes;
        const auto runs = int(debuts.size());
        const auto runDe = [&](qsizetype ligne) {
            const int place = rangs.compte(ligne)->m_rang;
            return int(std::upper_bound(debuts.begin(), debuts.end(), place) - debuts.begin()) - 1;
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
                for (size_t ligne = debut; ligne < fin; ++ligne)
                    ++compte[runDe(qsizetype(ligne))];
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
            for (size_t ligne = debut; ligne < fin; ++ligne)
                cibles[ligne] = suivante[runDe(qsizetype(ligne))]++;
        });
    }

    // What each row shows, then shown where it goes.
    struct Contenu {
        const QChar *cle;
        const QChar *compte;
        int rangCle;
        int place;
    };
    TableauZero<Contenu> contenus(static_cast<size_t>(n));
    enTranches([&](qsizetype ligne) {
        const ItemCle *const cle = rangs.cle(ligne);
        const ItemCompte *const compte = rangs.compte(ligne);
        contenus[size_t(ligne)] =
            Contenu{cle->m_cle, compte->m_compte, cle->m_rang, compte->m_rang};
    });
    // Each row then takes what its source showed, the rows in order: the cells lie in the order
    // of their rows, spread over far more memory than the copy, which is read at random instead.
    // Written at random, the cells of five million rows took 134 ms; in order, 58.
    TableauZero<int> sources(static_cast<size_t>(n));
    enTranches([&](qsizetype ligne) { sources[size_t(cibles[size_t(ligne)])] = int(ligne); });
    enTranches([&](qsizetype ligne) {
        const Contenu &c = contenus[size_t(sources[size_t(ligne)])];
        ItemCle *const cle = rangs.cle(ligne);
        cle->m_cle = c.cle;
        cle->m_rang = c.rangCle;
        ItemCompte *const compte = rangs.compte(ligne);
        compte->m_compte = c.compte;
        compte->m_rang = c.place;
    });
    contenus = {};
    // The current cell and the selection follow their rows, as after the table's own sort.
    QItemSelectionModel *selection = m_table->selectionModel();
    QAbstractItemModel *modele = m_table->model();
    const QModelIndex courant = selection->currentIndex();
    const QItemSelection choisis = selection->selection();
    bool tout = false;
    for (const QItemSelectionRange &r : choisis)
        tout = tout || (r.top() == 0 && r.bottom() == n - 1 && r.left() == 0 && r.right() == 1);
    if (!tout && !choisis.isEmpty()) {
        std::vector<std::pair<int, int>> cellules; // (column, new row)
        for (const QItemSelectionRange &r : choisis)
            for (int ligne = r.top(); ligne <= r.bottom(); ++ligne)
                for (int c = r.left(); c <= r.right(); ++c)
                    cellules.emplace_back(c, cibles[size_t(ligne)]);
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
    if (courant.isValid())
        selection->setCurrentIndex(modele->index(cibles[size_t(courant.row())], courant.column()),
                                   QItemSelectionModel::NoUpdate);
    // Only the view is told: the model's dataChanged() would make QTableWidget sort the rows
    // again, its own way, moving every cell.
    m_table->viewport()->update();
}
