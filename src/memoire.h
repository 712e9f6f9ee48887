// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How much more memory this process can take before the system refuses it or must kill it, and
// how the program takes memory: aligned mappings, vectors left unset, the heap as it starts.
#ifndef MOTS_MEMOIRE_H
#define MOTS_MEMOIRE_H

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The least of what the system says it can still give without swapping, of what the process's
// limits on its address space and data leave, and of what its control group leaves; the
// largest qint64 when none of them can be read.
qint64 memoireDisponible();

// Maps `longueur` bytes of fresh memory on a boundary of `alignement` (a power of two, a whole
// number of pages): that much more is mapped, then the ends around the aligned bytes given
// back, so that the mapping takes no more address space than asked for (a system that aligns
// by itself leaves nothing to give back). nullptr when the system gives no memory, or has no
// such mappings.
void *carteAlignee(std::size_t longueur, std::size_t alignement);

// An allocator that leaves the new elements of a vector of plain values unset, where they are all
// written next, on several threads: each thread then takes the fresh memory of its own share,
// instead of the thread that made the vector taking all of it, page after page, to clear it.
template <typename T> struct SansValeurInitiale : std::allocator<T> {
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

// Sets the C library's heap for analyses, once, as the program starts. Blocks of up to 32 MiB
// come from the heaps, where the memory that the threads free serves again, instead of being
// mapped and cleared anew each time, each a change to the process's memory map that the other
// threads wait on. A thread's heap starts with a megabyte instead of 128 KiB (past that, the C
// library still grows it a page at a time), and keeps no more than that at its top once memory
// is freed. Where the C library is another, or the user set its heap through GLIBC_TUNABLES,
// nothing changes.
void reglerTas();

#endif
