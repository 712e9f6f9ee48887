// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/copielignes.h"

#include "base/parallele.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/lignestable.h"
#include "fenetre/tritable.h"

#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

// Reduces a table's selection to runs of rows once, at construction, then writes those rows' text
// on request. The runs are kept sorted and disjoint, with the number of copied rows before each,
// so that a slice can start at any copied row. The text takes two passes over the same slices, one
// measuring and one writing; both walk the rows and choose what each shows in the same way, so
// that the lengths agree.
CopieLignes::CopieLignes(const QTableWidget *table, TriTable &tri) : m_table(table), m_tri(tri)
{
    std::vector<std::pair<int, int>> plages;
    for (const QItemSelectionRange &r : table->selectionModel()->selection())
        plages.emplace_back(r.top(), r.bottom());
    std::sort(plages.begin(), plages.end());
    for (const auto &p : plages) {
        // Sorted by first row, a range can only touch the last run. Ranges 2-5 and 6-8 make 2-8,
        // since 6 <= 5 + 1, and a row selected in both columns is copied once.
        if (!m_plages.empty() && p.first <= m_plages.back().second + 1)
            m_plages.back().second = std::max(m_plages.back().second, p.second);
        else
            m_plages.push_back(p);
    }
    // Runs 2-4 and 8-9 give 0, 3, 5; the last entry is the total, 0 where nothing is selected.
    m_avant.assign(m_plages.size() + 1, 0);
    for (size_t k = 0; k < m_plages.size(); ++k)
        m_avant[k + 1] = m_avant[k] + size_t(m_plages[k].second - m_plages[k].first + 1);
}

template <typename F> void CopieLignes::parcourir(size_t debut, size_t fin, const F &f) const
{
    // The last run that starts at or before `debut`: with 0, 3, 5, copied row 3 falls in the
    // second run.
    size_t k =
        size_t(std::upper_bound(m_avant.begin(), m_avant.end(), debut) - m_avant.begin()) - 1;
    for (size_t i = debut; i < fin; ++k)
        for (int ligne = m_plages[k].first + int(i - m_avant[k]);
             ligne <= m_plages[k].second && i < fin; ++ligne, ++i)
            f(i, ligne);
}

std::vector<int> CopieLignes::lignesDesCellules() const
{
    const LignesTable *const lignes = m_tri.lignes();
    std::vector<int> autres(m_avant.back(), -1);
    parcourir(0, autres.size(), [&](size_t i, int ligne) {
        const QTableWidgetItem *const cle = m_table->item(ligne, 0);
        const QTableWidgetItem *const compte = m_table->item(ligne, 1);
        // The types are checked before the casts, since other hands may have set or taken either
        // cell.
        if (cle && cle->type() == ItemCle::kType && compte && compte->type() == ItemCompte::kType) {
            const auto *const c = static_cast<const ItemCle *>(cle);
            const auto *const d = static_cast<const ItemCompte *>(compte);
            if (c->lignes() == lignes && d->lignes() == lignes && c->ligne() == d->ligne())
                autres[i] = c->ligne();
        }
    });
    return autres;
}

int CopieLignes::ligneDe(size_t i, int rangee, const std::vector<int> &autres) const
{
    // `autres` is empty while the cells are in place; it is also empty when no row is copied, but
    // then this is not called.
    return autres.empty() ? m_tri.lignes()->montree(rangee) : autres[i];
}

QString CopieLignes::texte(int fils) const
{
    const LignesTable *const lignes = m_tri.lignes();
    if (!lignes)
        return {};
    const TableFrequences &f = lignes->frequences();
    const std::vector<int> autres = m_tri.enPlace() ? std::vector<int>() : lignesDesCellules();
    const size_t n = m_avant.back();
    const int tranches = tranchesPour(qint64(n), 1 << 14, fils);
    // Each slice's lines measured, then written where the slices before it end.
    std::vector<qsizetype> debuts(size_t(tranches) + 1, 0);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        qsizetype taille = 0;
        parcourir(debut, fin, [&](size_t i, int rangee) {
            if (const int ligne = ligneDe(i, rangee, autres); ligne >= 0)
                taille += f.debutLigne(ligne + 1) - f.debutLigne(ligne);
        });
        debuts[size_t(t) + 1] = taille;
    });
    // Slices of 10 and 7 characters turn 0, 10, 7 into 0, 10, 17: each slice's start, then the
    // whole length.
    for (size_t t = 1; t < debuts.size(); ++t)
        debuts[t] += debuts[t - 1];
    QString texte(debuts.back(), Qt::Uninitialized);
    QChar *const base = texte.data();
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        QChar *p = base + debuts[size_t(t)];
        // The row's line in the table's text is the line copied.
        parcourir(debut, fin, [&](size_t i, int rangee) {
            if (const int ligne = ligneDe(i, rangee, autres); ligne >= 0) {
                const QChar *const source = f.texte.constData();
                p = std::copy(source + f.debutLigne(ligne), source + f.debutLigne(ligne + 1), p);
            }
        });
    });
    return texte;
}
