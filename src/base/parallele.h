// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Work shared out between threads, all on the program's one team of threads: the loader's plan,
// the merge, composing the tables, the window's cells, the order of keys and the sorts at a
// click, the save's encoding each cut their work into slices that are done at once; the count
// itself runs workers that wait for one another while the calling thread follows them.
#ifndef MOTS_PARALLELE_H
#define MOTS_PARALLELE_H

#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

// The stack of each thread of the team, and of the thread that runs an analysis: what the
// deepest of their work takes (the sort of a table's keys, the count's engine) is tens of
// kilobytes; a thread of the system's default size (8 MiB) would hold that much of the
// process's address space, which a limit on it may not leave for a thread a core.
inline constexpr unsigned kPileFil = 1u << 20;

// The threads left to Qt for its own (its painting threads, its event threads) under the user's
// limit on threads: where it could start none, its painting would wait for them for ever.
inline constexpr int kReserveFilsDeQt = 8;

// How many more threads the program may start under the user's limit on processes and threads
// (all of the user's, in every process, count), leaving kReserveFilsDeQt to Qt; the largest
// int where no limit holds (the superuser's, or none set).
int filsPermis();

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

// Tasks that may wait for one another: lancer(n) hands tache to up to n threads of the team,
// each a thread of its own, all started at once, and each task gets its own number from 0 on.
// Where the system gives fewer threads, fewer tasks run (the tasks share the work they find), and
// where it gives none at all lancer() says 0: the caller then does the work itself. The calling
// thread does none of the tasks: it waits for them, following them. When the handle goes, the
// tasks handed out that have not started yet never do, and it waits for those that started; a
// caller that leaves before attendre() has returned stops them first. The tasks throw nothing.
class TachesSimultanees
{
public:
    explicit TachesSimultanees(std::function<void(int)> tache);
    ~TachesSimultanees();
    TachesSimultanees(const TachesSimultanees &) = delete;
    TachesSimultanees &operator=(const TachesSimultanees &) = delete;

    // Once: returns how many threads took the task, numbered 0 to that many minus one.
    int lancer(int nombre);
    // Returns once every task that started has ended, calling entre() on this thread every
    // `periode` meanwhile.
    void attendre(std::chrono::milliseconds periode, const std::function<void()> &entre);

private:
    struct Etat;
    std::shared_ptr<Etat> m_etat;
    int m_demarrees = 0;
};

// The slices worth cutting `elements` into, with at least `parTranche` elements a slice, for at
// most `fils` threads (0: as many as the machine runs at once): never fewer than one.
int tranchesPour(qint64 elements, qint64 parTranche, int fils);

// Where slice t of `tranches` even slices of `elements` starts, and where it ends.
inline std::pair<size_t, size_t> bornesTranche(size_t elements, int t, int tranches)
{
    return {elements * size_t(t) / size_t(tranches), elements * size_t(t + 1) / size_t(tranches)};
}

#endif
