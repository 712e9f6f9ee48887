// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Counters of texts that follow one another, merged at once on several threads: the counter
// that fusionner() with each in turn would give, to the order of the last tie.
#ifndef MOTS_FUSIONCOMPTEURS_H
#define MOTS_FUSIONCOMPTEURS_H

#include "coeur/comptage.h"

#include <memory>
#include <vector>

class DrapeauAnnulation;

class FusionCompteurs
{
public:
    // The counters, each ended with terminer(), and for each the stretches of the text that it
    // counted, ended one by one with finirEtendue(): their numbers in the order of the text,
    // in which each counter counted them; every stretch is counted by one counter. `parties`
    // is how many parts the keys are shared out in (a few for each thread that gathers them),
    // and the merge's own bookkeeping is made on up to `fils` threads.
    FusionCompteurs(std::vector<CompteurFrequences> compteurs,
                    const std::vector<std::vector<int>> &etendues, int parties, int fils);
    ~FusionCompteurs();

    // The steps, in this order; those of a part run on any thread, each part once, and all
    // the parts of a step end before the next step. A raised flag stops a step with
    // Annulation.
    int parties() const;
    // Where each key of the part first occurs, and its whole count.
    void rassembler(int partie, const DrapeauAnnulation *annulation);
    // Once, on up to `fils` threads: the keys in their order of first occurrence in the whole
    // text.
    void ordonner(const DrapeauAnnulation *annulation, int fils);
    // The tasks of the third step: each part's keys enter the merged table; then each counter
    // that was merged is freed, beside the parts still being placed.
    int tachesPlacement() const;
    void placer(int tache, const DrapeauAnnulation *annulation);
    // Once: the merged counts.
    CompteurFrequences terminer();

private:
    struct Donnees;
    std::unique_ptr<Donnees> d;
};

#endif
