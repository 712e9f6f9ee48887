// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "reservecellules.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace
{

// A block is aligned on its own size, so that a cell finds its block from its address.
constexpr std::size_t kTailleBloc = std::size_t(1) << 20;
constexpr std::size_t kAlignement = alignof(void *);

} // namespace

struct ReserveCellules::Bloc {
    // The cells cut from the block and not freed yet, and one more while its thread cuts from it:
    // whichever brings it to 0 gives the block back.
    std::atomic<std::size_t> parts{1};
    std::size_t utilises = 0; // bytes cut, from the end of this header

    static constexpr std::size_t kEntete = 2 * sizeof(std::size_t);
    static Bloc *de(void *cellule)
    {
        return reinterpret_cast<Bloc *>(reinterpret_cast<std::uintptr_t>(cellule) &
                                        ~(kTailleBloc - 1));
    }
    // A block aligned on its size. Where the system maps memory, twice the size is mapped and
    // the ends around the aligned block given back, so that the block takes no more address
    // space than its size (an aligned allocation would take twice as much, and a limit on the
    // address space counts it).
    static void *nouveau()
    {
#ifdef Q_OS_UNIX
        void *p = mmap(nullptr, 2 * kTailleBloc, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        const auto debut = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligne = (debut + kTailleBloc - 1) & ~(kTailleBloc - 1);
        if (aligne > debut)
            munmap(p, aligne - debut);
        if (aligne + kTailleBloc < debut + 2 * kTailleBloc)
            munmap(reinterpret_cast<void *>(aligne + kTailleBloc),
                   debut + 2 * kTailleBloc - aligne - kTailleBloc);
        return reinterpret_cast<void *>(aligne);
#else
        return ::operator new(kTailleBloc, std::align_val_t(kTailleBloc));
#endif
    }
    static void lacher(Bloc *b) noexcept
    {
        if (b->parts.fetch_sub(1, std::memory_order_acq_rel) == 1)
            rendre(b);
    }
    static void rendre(Bloc *b) noexcept
    {
        b->~Bloc();
#ifdef Q_OS_UNIX
        munmap(static_cast<void *>(b), kTailleBloc);
#else
        ::operator delete(static_cast<void *>(b), std::align_val_t(kTailleBloc));
#endif
    }
};

ReserveCellules::~ReserveCellules()
{
    if (m_courant)
        Bloc::lacher(m_courant);
}

void *ReserveCellules::allouer(std::size_t taille)
{
    static_assert(sizeof(Bloc) <= Bloc::kEntete && Bloc::kEntete % kAlignement == 0);
    if (taille > kTailleMax)
        throw std::bad_alloc();
    taille = (taille + kAlignement - 1) / kAlignement * kAlignement;
    if (!m_courant || Bloc::kEntete + m_courant->utilises + taille > kTailleBloc) {
        Bloc *const nouveau = new (Bloc::nouveau()) Bloc;
        if (m_courant)
            Bloc::lacher(m_courant);
        m_courant = nouveau;
    }
    void *p = reinterpret_cast<char *>(m_courant) + Bloc::kEntete + m_courant->utilises;
    m_courant->utilises += taille;
    m_courant->parts.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void ReserveCellules::liberer(void *p) noexcept
{
    if (p)
        Bloc::lacher(Bloc::de(p));
}
