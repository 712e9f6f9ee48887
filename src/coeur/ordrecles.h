// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The order of a table's keys, sorted unit by unit as QString::compare() orders them, which a
// sort of the window's table by its key column follows.
#ifndef MOTS_ORDRECLES_H
#define MOTS_ORDRECLES_H

#include "coeur/frequences.h"

#include <vector>

class DrapeauAnnulation;

// The places of the keys in that order, on up to `fils` threads (0: as many as the machine
// runs at once); a raised flag stops it with Annulation.
std::vector<int> ordreParCle(const ClesComptees &cles, int fils = 0,
                             const DrapeauAnnulation *annulation = nullptr);

// The same for the keys of a table's rows: its rows, sorted by their keys.
std::vector<int> ordreDesCles(const TableFrequences &table, int fils = 0,
                              const DrapeauAnnulation *annulation = nullptr);

#endif
