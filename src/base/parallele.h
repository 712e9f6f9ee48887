// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Work shared out between threads: the steps that follow the count (merging, composing the
// tables, making the window's cells) each cut their work into slices that are done at once.
#ifndef MOTS_PARALLELE_H
#define MOTS_PARALLELE_H

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <utility>

// Runs tache(0), ..., tache(nombre - 1), each once, on at most `fils` threads: the calling one
// and threads kept for such work (0: as many as the machine runs at once). Returns once every
// slice that started has ended. When a slice throws, the slices not started yet are not run, and
// the first exception is thrown here. Slices must not wait for one another: a slice may run on
// the calling thread after all the others.
void enParallele(int nombre, int fils, const std::function<void(int)> &tache);

// The same, and consommer(i) for each i in order on the calling thread, as soon as tache(i) has
// ended: the calling thread uses the slices made while the others make the next ones, and
// makes one itself when none is ready. Once a call throws, no new slice starts, and the first
// exception is thrown here once every slice that started has ended.
void enParalleleEnOrdre(int nombre, int fils, const std::function<void(int)> &tache,
                        const std::function<void(int)> &consommer);

// The slices worth cutting `elements` into, with at least `parTranche` elements a slice, for at
// most `fils` threads (0: as many as the machine runs at once): never fewer than one.
int tranchesPour(qint64 elements, qint64 parTranche, int fils);

// Where slice t of `tranches` even slices of `elements` starts, and where it ends.
inline std::pair<size_t, size_t> bornesTranche(size_t elements, int t, int tranches)
{
    return {elements * size_t(t) / size_t(tranches), elements * size_t(t + 1) / size_t(tranches)};
}

#endif
