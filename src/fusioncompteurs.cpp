// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fusioncompteurs.h"

#include "moteurcomptage.h"

#include <optional>

// The merge works on bare pointers to these counters' tables, so the counters are kept beside it.
// Members are destroyed in reverse order, which takes the merge down before them.
struct FusionCompteurs::Donnees {
    std::vector<CompteurFrequences> compteurs;
    std::optional<TableMots<char16_t>::Fusion> fusion;
    qint64 caracteresMots = 0;
};

FusionCompteurs::FusionCompteurs(std::vector<CompteurFrequences> compteurs, int parties, int fils)
    : d(std::make_unique<Donnees>())
{
    // The counters reach their final place before any address is taken; the vector must not be
    // resized after that.
    d->compteurs = std::move(compteurs);
    std::vector<TableMots<char16_t> *> tables;
    for (CompteurFrequences &c : d->compteurs) {
        tables.push_back(&c.d->m_mots);
        d->caracteresMots += c.d->m_caracteresMots;
    }
    d->fusion.emplace(std::move(tables), size_t(std::max(1, parties)), fils);
}

FusionCompteurs::~FusionCompteurs() = default;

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
    // One task for each part, then one for each counter to free. With 8 parts and 4 counters there
    // are 12 tasks: 0 to 7 place the parts, and task 9 frees counter 1.
    return parties() + int(d->compteurs.size());
}

void FusionCompteurs::placer(int tache, const DrapeauAnnulation *annulation)
{
    if (tache < parties())
        d->fusion->placer(size_t(tache), annulation);
    else
        d->compteurs[size_t(tache - parties())].d.reset(); // freed, making nothing in its place
}

CompteurFrequences FusionCompteurs::terminer()
{
    // The result is a fresh counter that receives the merged table and the sum of characters taken
    // at construction, so it does not depend on the counters already freed.
    CompteurFrequences tout;
    tout.d->m_mots = d->fusion->terminer();
    tout.d->m_caracteresMots = d->caracteresMots;
    return tout;
}
