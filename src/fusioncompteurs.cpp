// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fusioncompteurs.h"

#include "moteurcomptage.h"

#include <optional>

struct FusionCompteurs::Donnees {
    std::vector<CompteurFrequences> compteurs;
    std::optional<TableMots<char16_t>::Fusion> fusion;
};

FusionCompteurs::FusionCompteurs(std::vector<CompteurFrequences> compteurs, int parties)
    : d(std::make_unique<Donnees>())
{
    d->compteurs = std::move(compteurs);
    std::vector<TableMots<char16_t> *> tables;
    for (CompteurFrequences &c : d->compteurs)
        tables.push_back(&c.d->m_mots);
    d->fusion.emplace(std::move(tables), size_t(std::max(1, parties)));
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

void FusionCompteurs::ordonner(const DrapeauAnnulation *annulation)
{
    d->fusion->ordonner(annulation);
}

void FusionCompteurs::placer(int partie, const DrapeauAnnulation *annulation)
{
    d->fusion->placer(size_t(partie), annulation);
}

CompteurFrequences FusionCompteurs::terminer()
{
    CompteurFrequences tout;
    tout.d->m_mots = d->fusion->terminer();
    for (CompteurFrequences &c : d->compteurs) {
        tout.d->m_caracteresMots += c.d->m_caracteresMots;
        c = CompteurFrequences();
    }
    return tout;
}
