// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How the program takes memory, and how much more it can take.
//
// # What is here, and where the rest lies
//
// - memoireRestante(): how much more memory this process can take before the system refuses
//   it or must kill it, which the budget of an analysis starts from (base/budget.h).
// - SansValeurInitiale, VecteurSansValeurInitiale: vectors of plain values left unset as they
//   are made, for values that are all written next, on several threads.
// - TableauZero: an array made at its size with every byte zero, never resized: the slots of a
//   table of keys, the window's cells.
// - reglerTas(): the C library's heap as the program starts; GrandsBlocsEnCartes, its large
//   blocks while the window fills its tables.
// - base/carte.h, which this header gives too: the memory mapped from the system on its own,
//   in which the large arrays lie (TableauZero's, and the arrays that grow, BlocExtensible, of
//   the tables of keys), with the one rule that the sanitizers' builds follow: there every
//   array comes from the ordinary allocator. Only carte.cpp maps or unmaps memory.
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

#include "base/budget.h"
#include "base/carte.h"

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

// The standard allocator, whose blocks are counted in the memory account (base/budget.h): for
// the vectors that grow with a text (the merge's tables of keys and places).
template <typename T> struct AllocateurCompte : std::allocator<T> {
    template <typename U> struct rebind {
        using other = AllocateurCompte<U>;
    };
    AllocateurCompte() = default;
    template <typename U> AllocateurCompte(const AllocateurCompte<U> &) noexcept {}
    T *allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        compteMemoire::prendre(n * sizeof(T));
        try {
            return std::allocator<T>::allocate(n);
        } catch (...) {
            compteMemoire::rendre(n * sizeof(T));
            throw;
        }
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        compteMemoire::rendre(n * sizeof(T));
        std::allocator<T>::deallocate(p, n);
    }
};
template <typename T> using VecteurCompte = std::vector<T, AllocateurCompte<T>>;

// An allocator that leaves the new elements of a vector of plain values unset, where they are all
// written next, on several threads: each thread then takes the fresh memory of its own share,
// instead of the thread that made the vector taking all of it, page after page, to clear it.
// What it holds is counted in the memory account.
template <typename T> struct SansValeurInitiale : AllocateurCompte<T> {
    template <typename U> struct rebind {
        using other = SansValeurInitiale<U>;
    };
    SansValeurInitiale() = default;
    template <typename U> SansValeurInitiale(const SansValeurInitiale<U> &) noexcept {}
    template <typename U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... A> void construct(U *p, A &&...valeurs)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(valeurs)...);
    }
};
template <typename T> using VecteurSansValeurInitiale = std::vector<T, SansValeurInitiale<T>>;

// An array of plain values, made at its size with every byte zero and never resized: the slots
// of a table of keys, where a slot of zero bytes is empty; the cells of the window's tables,
// where a null pointer is a cell not made yet, each made on the thread that makes its row. A
// large one (from kGrandePage on) is allocated on pages of 2 MiB where the system has them: a
// table of several megabytes read at random then costs no walk through the page tables at each
// read. On Linux it is mapped on its own and unmapped when freed, so that the memory of a table
// that grew goes back to the system at once, whichever thread freed it, instead of staying in
// the heap of the thread that allocated it; and the system's fresh pages are zero already, so
// it is not cleared as it is made: each page is cleared by the system for whichever thread
// first touches it. A small one comes from the heap, cleared; so does every one in the
// sanitizers' builds (kCartes, base/carte.h), where the sanitizer then sees each access. The
// bytes come from prendreZeros() (base/carte.h), which decides.
template <typename T> class TableauZero
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the values are bytes");

public:
    TableauZero() = default;
    explicit TableauZero(size_t n) : m_taille(n)
    {
        // The bytes, rounded up to a whole large page, must not wrap around.
        if (n > (std::numeric_limits<size_t>::max() - kGrandePage) / sizeof(T))
            throw std::bad_alloc();
        m_donnees = static_cast<T *>(prendreZeros(n * sizeof(T), alignof(T)));
    }
    ~TableauZero() { rendreZeros(m_donnees, m_taille * sizeof(T), alignof(T)); }
    TableauZero(TableauZero &&autre) noexcept
        : m_donnees(std::exchange(autre.m_donnees, nullptr)),
          m_taille(std::exchange(autre.m_taille, 0))
    {
    }
    TableauZero &operator=(TableauZero &&autre) noexcept
    {
        TableauZero(std::move(autre)).swap(*this);
        return *this;
    }
    TableauZero(const TableauZero &) = delete;
    TableauZero &operator=(const TableauZero &) = delete;
    void swap(TableauZero &autre) noexcept
    {
        std::swap(m_donnees, autre.m_donnees);
        std::swap(m_taille, autre.m_taille);
    }

    size_t size() const { return m_taille; }
    T &operator[](size_t i) { return m_donnees[i]; }
    const T &operator[](size_t i) const { return m_donnees[i]; }
    T *data() { return m_donnees; }
    const T *data() const { return m_donnees; }

private:
    T *m_donnees = nullptr;
    size_t m_taille = 0;
};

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
