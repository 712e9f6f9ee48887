// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "coeur/ordrecles.h"

#include "base/annulation.h"
#include "base/parallele.h"

#include <algorithm>
#include <vector>

namespace
{

// Keys worth a thread of their own in the sort.
constexpr qint64 kParTranche = 1 << 13;

// A key being sorted: four of its units from the current step's place, as one number (0 past
// its end), and its row.
struct Entree {
    quint64 quatre;
    int ligne;
};
constexpr qsizetype kParPas = 4;

quint64 lireQuatre(const ClesComptees &cles, int ligne, qsizetype depuis)
{
    const QChar *const cle = cles[size_t(ligne)].debut;
    const qsizetype longueur = cles[size_t(ligne)].longueur;
    quint64 quatre = 0;
    for (qsizetype k = depuis; k < depuis + kParPas; ++k)
        quatre = (quatre << 16) | (k < longueur ? cle[k].unicode() : 0u);
    return quatre;
}

// Sorts entrees[debutTout, finTout) by their keys, four units a step.
void trier(const ClesComptees &cles, std::vector<Entree> &entrees, size_t debutTout, size_t finTout,
           const DrapeauAnnulation *annulation)
{
    struct Tranche {
        size_t debut, fin;
        qsizetype depuis; // the keys of the stretch share their units before this one
    };
    std::vector<Tranche> aTrier{{debutTout, finTout, 0}};
    Guetteur guetter(annulation);
    while (!aTrier.empty()) {
        const Tranche t = aTrier.back();
        aTrier.pop_back();
        const auto debut = entrees.begin() + qsizetype(t.debut);
        const auto fin = entrees.begin() + qsizetype(t.fin);
        if (t.depuis > 0)
            for (auto it = debut; it != fin; ++it)
                it->quatre = lireQuatre(cles, it->ligne, t.depuis);
        std::sort(debut, fin, [&guetter](const Entree &a, const Entree &b) {
            guetter();
            return a.quatre < b.quatre;
        });
        // Keys that share these units and go on past them (no unit word is 0) are told apart by
        // the next ones; keys that ended in them would be equal, and keys are distinct.
        for (auto i = debut; i != fin;) {
            auto j = i + 1;
            while (j != fin && j->quatre == i->quatre)
                ++j;
            if (j - i > 1 && (i->quatre & 0xFFFF) != 0)
                aTrier.push_back(
                    {size_t(i - entrees.begin()), size_t(j - entrees.begin()), t.depuis + kParPas});
            i = j;
        }
    }
}

// The entries shared out into `seaux` buckets by their first four units, between bounds taken
// from a sorted sample, so that every run of keys that share them falls in one bucket: the
// entries bucket after bucket, each slice of `entrees` read on a thread of its own, and where
// each bucket starts (one more: the end).
std::vector<Entree> repartir(const std::vector<Entree> &entrees, int seaux, int fils,
                             std::vector<size_t> &debutsSeaux)
{
    const size_t n = entrees.size();
    const int tranches = seaux;
    const auto bornes = [&](int t) { return bornesTranche(n, t, tranches); };
    std::vector<quint64> echantillon;
    const size_t pas = std::max<size_t>(1, n / (size_t(seaux) * 32));
    for (size_t i = 0; i < n; i += pas)
        echantillon.push_back(entrees[i].quatre);
    std::sort(echantillon.begin(), echantillon.end());
    std::vector<quint64> limites; // bucket b holds what is below limites[b], and not below b - 1's
    for (int b = 1; b < seaux; ++b)
        limites.push_back(echantillon[echantillon.size() * size_t(b) / size_t(seaux)]);
    const auto seauDe = [&limites](quint64 quatre) {
        return size_t(std::upper_bound(limites.begin(), limites.end(), quatre) - limites.begin());
    };

    // How many of each slice's entries go to each bucket, then where each slice writes in each.
    std::vector<std::vector<size_t>> places(static_cast<size_t>(tranches));
    for (std::vector<size_t> &p : places)
        p.assign(size_t(seaux), 0);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornes(t);
        for (size_t i = debut; i < fin; ++i)
            ++places[size_t(t)][seauDe(entrees[i].quatre)];
    });
    debutsSeaux.assign(size_t(seaux) + 1, 0);
    size_t place = 0;
    for (size_t b = 0; b < size_t(seaux); ++b) {
        debutsSeaux[b] = place;
        for (size_t t = 0; t < size_t(tranches); ++t) {
            const size_t dans = places[t][b];
            places[t][b] = place;
            place += dans;
        }
    }
    debutsSeaux[size_t(seaux)] = n;
    std::vector<Entree> rangees(n);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornes(t);
        for (size_t i = debut; i < fin; ++i)
            rangees[places[size_t(t)][seauDe(entrees[i].quatre)]++] = entrees[i];
    });
    return rangees;
}

} // namespace

// The keys are sorted four units at a time, as one number: all of them by their first four
// units, then each run of keys that share those by the next four, and so on. Each key is read
// once a step, not once a comparison. On several threads, the keys are first shared out into
// buckets by their first four units, a bucket a slice, so that every run of keys that share
// them falls in one bucket; each bucket is then sorted on its own.
std::vector<int> ordreParCle(const ClesComptees &cles, int fils,
                             const DrapeauAnnulation *annulation)
{
    const size_t n = cles.size();
    const int tranches = tranchesPour(qint64(n), kParTranche, fils);
    std::vector<Entree> entrees(n);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        for (size_t ligne = debut; ligne < fin; ++ligne)
            entrees[ligne] = Entree{lireQuatre(cles, int(ligne), 0), int(ligne)};
    });
    std::vector<int> ordre(n);
    if (tranches == 1) {
        trier(cles, entrees, 0, n, annulation);
        for (size_t rang = 0; rang < n; ++rang)
            ordre[rang] = entrees[rang].ligne;
        return ordre;
    }
    std::vector<size_t> debutsSeaux;
    std::vector<Entree> rangees = repartir(entrees, tranches, fils, debutsSeaux);
    entrees = {};
    enParallele(tranches, fils, [&](int b) {
        trier(cles, rangees, debutsSeaux[size_t(b)], debutsSeaux[size_t(b) + 1], annulation);
        for (size_t rang = debutsSeaux[size_t(b)]; rang < debutsSeaux[size_t(b) + 1]; ++rang)
            ordre[rang] = rangees[rang].ligne;
    });
    return ordre;
}

std::vector<int> ordreDesCles(const TableFrequences &table, int fils,
                              const DrapeauAnnulation *annulation)
{
    // The rows' keys, read from the text a stretch of marked rows a slice.
    const qsizetype lignes = table.lignes();
    ClesComptees cles(static_cast<size_t>(lignes));
    const qsizetype pas = TableFrequences::kPasReperes;
    const int tranches = int((lignes + pas - 1) / pas);
    enParallele(tranches, fils, [&](int t) {
        qsizetype ligne = qsizetype(t) * pas;
        table.parcourirLignes(ligne, std::min(lignes, ligne + pas),
                              [&](const QChar *cle, const QChar *compte) {
                                  cles[size_t(ligne++)] = CleComptee{cle, compte - 1 - cle, 0};
                              });
    });
    return ordreParCle(cles, fils, annulation);
}
