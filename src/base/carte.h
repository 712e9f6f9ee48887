// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Memory mapped from the system on its own, apart from the C library's heaps: what the program's
// large arrays lie in, and the one rule that the sanitizers' builds follow. carte.cpp is the only
// file of the program that maps or unmaps memory (the benchmark maps some of its own, to time
// what fresh memory costs the machine).
//
// # Why the large arrays are mapped
//
// A large array (the slots of a table of keys, its keys and their units, the cells of the
// window's tables) is mapped on its own, on Linux:
// - it goes back to the system as soon as it is freed, whichever thread frees it, instead of
//   staying in one of the C library's heaps, kept for the thread that allocated or freed it;
// - the system's fresh pages are zero already: an array of zero bytes is not cleared as it is
//   made, each of its pages is cleared by the system for whichever thread first touches it;
// - from kGrandePage on, it lies on a 2 MiB boundary, advised to be held on pages of 2 MiB where
//   the system has them: an array of several megabytes read at random then costs no walk
//   through the page tables at each read;
// - it grows where it lies (mremap): the system moves its pages if it must, instead of a copy
//   into fresh memory that is touched anew; and it takes nothing from the heaps.
// A change to the process's memory map is made under a lock that the page faults of all its
// threads wait on: small arrays, many and short-lived, come from the heaps.
//
// # The sanitizers: the one rule
//
// kAllocateurOrdinaire, below, says that every array and every block of the program comes from
// the ordinary allocator (the window's cells too, each from operator new); kCartes whether the
// arrays are mapped at all; kCartesDeplacees whether a mapped array that grows is moved by the
// system. Nothing else in the program asks which build it is in to take its memory.
// - AddressSanitizer (MOTS_SANITIZE: the ASan and UBSan build, and the fuzzer's) guards only
//   what the allocator gives: a block with poisoned bytes around it, kept poisoned once freed.
//   A mapping is one stretch of plain memory to it, rounded up to whole pages: a read past an
//   array's end, or after the array is gone and its addresses mapped again, goes unseen. There
//   every array, small or large, comes from the ordinary allocator (operator new, realloc), so
//   that the sanitizer sees every access. The compiler's own mark of AddressSanitizer counts
//   too, for a build that adds -fsanitize=address by hand.
// - ThreadSanitizer follows mappings: it clears what it knows of memory that is mapped or
//   unmapped, so the arrays stay mapped there, as in the release build, and the threads' first
//   touches of their shares are checked as they are made. It does not follow the pages that
//   mremap moves: the addresses that a moved array comes to may have been another thread's
//   memory, freed, and the sanitizer would still take its accesses for that thread's. There an
//   array that grows is mapped anew and copied.
#ifndef MOTS_CARTE_H
#define MOTS_CARTE_H

#include <cstddef>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOTS_CARTE_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define MOTS_CARTE_TSAN 1
#endif
#endif
#if defined(MOTS_SANITIZE) || defined(__SANITIZE_ADDRESS__) || defined(MOTS_CARTE_ASAN)
inline constexpr bool kAllocateurOrdinaire = true;
#else
inline constexpr bool kAllocateurOrdinaire = false;
#endif
#if defined(MOTS_SANITIZE) || defined(__SANITIZE_ADDRESS__) || defined(MOTS_CARTE_ASAN)
inline constexpr bool kCartes = false;
#elif defined(__linux__)
inline constexpr bool kCartes = true;
#else
inline constexpr bool kCartes = false; // no mremap: the heaps serve as well
#endif
#if defined(__SANITIZE_THREAD__) || defined(MOTS_CARTE_TSAN)
inline constexpr bool kCartesDeplacees = false;
#else
inline constexpr bool kCartesDeplacees = true;
#endif
#undef MOTS_CARTE_ASAN
#undef MOTS_CARTE_TSAN

// The size of the system's large pages.
inline constexpr std::size_t kGrandePage = std::size_t(1) << 21;

// Maps `longueur` bytes of fresh memory on a boundary of `alignement` (a power of two, a whole
// number of pages): that much more is mapped, then the ends around the aligned bytes given
// back, so that the mapping takes no more address space than asked for (a system that aligns
// by itself leaves nothing to give back). nullptr when the system gives no memory, or has no
// such mappings. Mapped whatever kCartes says: for memory that is not an array of values.
void *carteAlignee(std::size_t longueur, std::size_t alignement);

// Maps `longueur` bytes, a multiple of 2 MiB, on a 2 MiB boundary, to be held on pages of 2 MiB
// where the system has them; nullptr when the system gives no memory.
void *carteGrandesPages(std::size_t longueur);

// Gives back to the system the `longueur` bytes mapped from `debut`, which one of the two above
// gave, whole or in part.
void rendreCarte(void *debut, std::size_t longueur) noexcept;

// The bytes of an array of zero bytes (TableauZero, base/memoire.h), aligned on `alignement`
// (that of the values, at most a page): from kGrandePage on, mapped where kCartes allows, and
// not cleared, for the system's fresh pages are zero; otherwise from the heap, cleared. Throws
// std::bad_alloc when there is no such memory. rendreZeros() takes back the same size and
// alignment.
void *prendreZeros(std::size_t octets, std::size_t alignement);
void rendreZeros(void *donnees, std::size_t octets, std::size_t alignement) noexcept;

// The bytes of an array that grows one value at a time (tablemots::Tampon, coeur/tampon.h): a
// block of bytes, uninitialised, that can only grow. Small, it comes from the heap and grows
// with realloc. From kCarte on, where kCartes allows, it is mapped on its own, in whole pages
// (from kGrandePage on, in whole large pages, on a 2 MiB boundary and advised to be held on
// them), and grows where it lies, the system moving its pages if it must (where
// kCartesDeplacees allows; otherwise it is mapped anew and copied): it is neither copied nor
// touched anew as it grows. What a mapping holds past the size asked for belongs to the block:
// octets() tells it.
class BlocExtensible
{
public:
    static constexpr std::size_t kCarte = std::size_t(1) << 18;

    BlocExtensible() = default;
    ~BlocExtensible();
    BlocExtensible(BlocExtensible &&autre) noexcept
        : m_donnees(std::exchange(autre.m_donnees, nullptr)),
          m_octets(std::exchange(autre.m_octets, 0))
    {
    }
    BlocExtensible &operator=(BlocExtensible &&autre) noexcept
    {
        BlocExtensible(std::move(autre)).swap(*this);
        return *this;
    }
    BlocExtensible(const BlocExtensible &) = delete;
    BlocExtensible &operator=(const BlocExtensible &) = delete;
    void swap(BlocExtensible &autre) noexcept
    {
        std::swap(m_donnees, autre.m_donnees);
        std::swap(m_octets, autre.m_octets);
    }

    void *donnees() const { return m_donnees; }
    std::size_t octets() const { return m_octets; }

    // Makes the block at least `octets` bytes long, more than it is, keeping its first `gardes`
    // bytes (no more than it holds); the block may move. Throws std::bad_alloc when there is no
    // such memory, and leaves the block as it was.
    void agrandir(std::size_t octets, std::size_t gardes);

private:
    void agrandirA(std::size_t longueur, std::size_t gardes);
    void liberer() noexcept;

    void *m_donnees = nullptr;
    std::size_t m_octets = 0; // the bytes it holds: whole pages once mapped
};

#endif
