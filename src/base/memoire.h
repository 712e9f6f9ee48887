// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How much more memory this process can take before the system refuses it or must kill it, and
// how the program takes memory: aligned mappings, arrays of zero bytes, vectors left unset, the
// heap as it starts.
#ifndef MOTS_MEMOIRE_H
#define MOTS_MEMOIRE_H

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// The size of the system's large pages.
inline constexpr size_t kGrandePage = size_t(1) << 21;

#if defined(__linux__) && defined(MADV_HUGEPAGE)

// Maps `longueur` bytes, a multiple of 2 MiB, on a 2 MiB boundary, to be held on pages of 2 MiB
// where the system has them; nullptr when the system gives no memory.
inline void *carteGrandesPages(size_t longueur)
{
    void *const aligne = carteAlignee(longueur, kGrandePage);
    if (aligne)
        madvise(aligne, longueur, MADV_HUGEPAGE); // only advice: it may fail and change nothing
    return aligne;
}
#endif

// An array of plain values, made at its size with every byte zero and never resized: the slots
// of a table of keys, where a slot of zero bytes is empty; the cells of the window's tables,
// where a null pointer is a cell not made yet, each made on the thread that makes its row. A
// large one is allocated on pages of
// 2 MiB where the system has them: a table of several megabytes read at random then costs no
// walk through the page tables at each read. On Linux it is mapped on its own and unmapped when
// freed, so that the memory of a table that grew goes back to the system at once, whichever
// thread freed it, instead of staying in the heap of the thread that allocated it; and the
// system's fresh pages are zero already, so it is not cleared as it is made: each page is
// cleared by the system for whichever thread first touches it. A small one comes from the
// heap, cleared.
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
        const size_t octets = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (octets >= kGrandePage) {
            m_donnees = static_cast<T *>(carteGrandesPages(arrondi(octets)));
            if (!m_donnees)
                throw std::bad_alloc();
            return;
        }
#endif
        m_donnees = static_cast<T *>(::operator new(octets, std::align_val_t(alignof(T))));
        std::memset(static_cast<void *>(m_donnees), 0, octets);
    }
    ~TableauZero()
    {
        liberer();
    }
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

    size_t size() const
    {
        return m_taille;
    }
    T &operator[](size_t i)
    {
        return m_donnees[i];
    }
    const T &operator[](size_t i) const
    {
        return m_donnees[i];
    }

private:
    static size_t arrondi(size_t octets)
    {
        return (octets + kGrandePage - 1) & ~(kGrandePage - 1);
    }

    void liberer() noexcept
    {
        if (!m_donnees)
            return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (m_taille * sizeof(T) >= kGrandePage) {
            munmap(m_donnees, arrondi(m_taille * sizeof(T)));
            return;
        }
#endif
        ::operator delete(m_donnees, std::align_val_t(alignof(T)));
    }

    T *m_donnees = nullptr;
    size_t m_taille = 0;
};

// Sets the C library's heap for analyses, once, as the program starts. Blocks of up to 32 MiB
// come from the heaps, where the memory that the threads free serves again, instead of being
// mapped and cleared anew each time, each a change to the process's memory map that the other
// threads wait on. A thread's heap starts with a megabyte instead of 128 KiB (past that, the C
// library still grows it a page at a time), and keeps no more than that at its top once memory
// is freed. Where the C library is another, or the user set its heap through GLIBC_TUNABLES,
// nothing changes.
void reglerTas();

#endif
