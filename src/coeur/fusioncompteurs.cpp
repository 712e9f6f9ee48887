// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "coeur/fusioncompteurs.h"

#include "coeur/fusiontable.h"
#include "coeur/moteurcomptage.h"

#include <optional>

// Carries the merge's state from one step to the next. The fusion keeps pointers to the tables
// inside `compteurs`, so the counters must outlive ordonner(), the last step to read them; the two
// totals are kept apart because placer() frees the counters before terminer() runs.
struct FusionCompteurs::Donnees {
    std::vector<CompteurFrequences> compteurs;
    std::optional<TableMots<char16_t>::Fusion> fusion;
    qint64 caracteresMots = 0;
    SequencesUtf8 sequences;
};

FusionCompteurs::FusionCompteurs(std::vector<CompteurFrequences> compteurs,
                                 const std::vector<std::vector<int>> &etendues, int parties,
                                 int fils)
    : d(std::make_unique<Donnees>())
{
    using Bloc = TableMots<char16_t>::Fusion::Bloc;
    d->compteurs = std::move(compteurs);
    std::vector<TableMots<char16_t> *> tables;
    size_t nombreEtendues = 0;
    for (size_t r = 0; r < d->compteurs.size(); ++r) {
        MoteurComptage &c = *d->compteurs[r].d;
        tables.push_back(&c.m_mots);
        d->caracteresMots += c.m_caracteresMots;
        d->sequences.invalides += c.m_sequences.invalides;
        d->sequences.multiOctets += c.m_sequences.multiOctets;
        nombreEtendues += etendues[r].size();
    }
    // Each stretch's keys, in the order of the text.
    std::vector<Bloc> blocs(nombreEtendues);
    for (size_t r = 0; r < d->compteurs.size(); ++r) {
        const std::vector<qsizetype> fins = d->compteurs[r].d->finsEtendues();
        Q_ASSERT(fins.size() == etendues[r].size());
        // A counter's stretch k holds its keys from the end of stretch k - 1 up to its own: with
        // ends {5, 9} and stretches {0, 2}, block 0 gets keys 0 to 4 and block 2 keys 5 to 8.
        for (size_t k = 0; k < fins.size(); ++k)
            blocs[size_t(etendues[r][k])] = Bloc{r, k ? size_t(fins[k - 1]) : 0, size_t(fins[k])};
    }
    d->fusion.emplace(std::move(tables), std::move(blocs), size_t(std::max(1, parties)), fils);
}

FusionCompteurs::~FusionCompteurs() = default;

// May be fewer than asked for: the fusion caps the parts at the slots of its smallest table.
int FusionCompteurs::parties() const
{
    return int(d->fusion->parties());
}

void FusionCompteurs::rassembler(int partie, const DrapeauAnnulation *annulation)
{
    d->fusion->rassembler(size_t(partie), annulation);
}

void FusionCompteurs::ordonner(const DrapeauAnnulation *annulation, int fils)
{
    d->fusion->ordonner(annulation, fils);
}

int FusionCompteurs::tachesPlacement() const
{
    return parties() + int(d->compteurs.size());
}

void FusionCompteurs::placer(int tache, const DrapeauAnnulation *annulation)
{
    // With 4 parts and 3 counters, tasks 0 to 3 place parts and 4 to 6 free counters 0 to 2.
    if (tache < parties())
        d->fusion->placer(size_t(tache), annulation);
    else
        d->compteurs[size_t(tache - parties())].d.reset(); // freed, making nothing in its place
}

CompteurFrequences FusionCompteurs::terminer()
{
    CompteurFrequences tout;
    // Moves the merged table out of the fusion, so a second call would not find it.
    tout.d->m_mots = d->fusion->terminer();
    tout.d->m_caracteresMots = d->caracteresMots;
    tout.d->m_sequences = d->sequences;
    return tout;
}
