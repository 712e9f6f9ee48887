// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How much more memory the program can take, and how it takes it from the C library's heaps.
//
// # What is here, and where the rest lies
//
// - memoireRestante(): how much more memory this process can take before the system refuses
//   it or must kill it, which the budget of an analysis starts from (base/budget.h).
// - reglerTas(): the C library's heap as the program starts; GrandsBlocsEnCartes, its large
//   blocks while the window fills its tables.
// - base/tableaux.h: the arrays and allocators (TableauZero, the vectors counted in the memory
//   account), and base/carte.h: the memory mapped from the system on its own, in which the
//   large arrays lie, with the one rule that the sanitizers' builds follow: there every array
//   comes from the ordinary allocator. Only carte.cpp maps or unmaps memory.
//
// # Why
//
// The analysis of a large text takes hundreds of megabytes in a few arrays, on every thread at
// once, then gives them back, and may run again: much of its time in the system goes to taking
// fresh pages and to changes of the process's memory map, each of which stops the page faults
// of all its threads (docs/performance.md). So memory is taken where it is cheapest for its
// use: small blocks from the heaps, set so that what one range of the text frees serves the
// next; large arrays mapped on their own, given back at once, on large pages, never cleared by
// hand, and grown where they lie; a fresh array's pages first touched by the threads that write
// them, each its own share.
#ifndef MOTS_MEMOIRE_H
#define MOTS_MEMOIRE_H

#include <QtGlobal>

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Where the memory left comes from, each the largest qint64 where it cannot be read.
struct MemoireRestante {
    qint64 systeme;      // what the system can give without swapping
    qint64 totale;       // the machine's memory
    qint64 groupe;       // what the control group, or one above it, leaves
    qint64 limiteGroupe; // that group's limit
    qint64 processus;    // what the process's limits on its address space and data leave
};
MemoireRestante memoireRestante();
// What the process's limits on its address space and data leave, alone: cheap, for each thread
// that starts.
qint64 resteSousLesLimitesDuProcessus();

// The C library's heaps, at most, that the threads share under a limit on the process's address
// space or data: each heap reserves 64 MiB of it, and by default the library makes one for
// each thread that meets another in a heap, up to eight a core. With no such limit the
// library's own bound stays: fewer heaps made the analysis of the benchmark's mixed text 12 %
// slower on 15 cores (4 heaps), 70 % (1 heap), and its million words 15 % (one a core).
inline constexpr int kTasSousLimite = 4;

// Gives back to the system what the C library's heaps hold free: the blocks that the threads of
// an analysis freed stay in their heaps, out of the memory account, until then.
void rendreTasLibres();

// Sets the C library's heap for analyses, once, as the program starts. Blocks of up to 32 MiB
// come from the heaps, where the memory that the threads free serves again, instead of being
// mapped and cleared anew each time, each a change to the process's memory map that the other
// threads wait on. A thread's heap starts with a megabyte instead of 128 KiB (past that, the C
// library still grows it a page at a time), and keeps no more than that at its top once memory
// is freed. Under a limit on the address space or data, no more than kTasSousLimite heaps. Where
// the C library is another, or the user set its heap through GLIBC_TUNABLES, nothing changes.
void reglerTas();

// While one lives, the C library's heap maps blocks of 128 KiB and more apart, as it does by
// default, where reglerTas() had it keep those of up to 32 MiB: for the window's thread while it
// fills its tables. The table's own lists of rows grow by doubling, and a list of millions of
// rows taken from the heap is copied at each doubling (72 ms at two million rows, on two cores),
// where a mapped one is moved without a copy. One at a time, on one thread.
class GrandsBlocsEnCartes
{
public:
    GrandsBlocsEnCartes();
    ~GrandsBlocsEnCartes();
    GrandsBlocsEnCartes(const GrandsBlocsEnCartes &) = delete;
    GrandsBlocsEnCartes &operator=(const GrandsBlocsEnCartes &) = delete;

private:
    bool m_regle;
};

#endif
