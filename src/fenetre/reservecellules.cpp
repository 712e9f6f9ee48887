// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/reservecellules.h"

#include "base/carte.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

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
    // A block aligned on its size, from the lot that the reserves share.
    static void *nouveau();
    static void lacher(Bloc *b) noexcept
    {
        if (b->parts.fetch_sub(1, std::memory_order_acq_rel) == 1)
            rendre(b);
    }
    static void rendre(Bloc *b) noexcept
    {
        b->~Bloc();
#ifdef Q_OS_UNIX
        rendreCarte(static_cast<void *>(b), kTailleBloc);
#else
        ::operator delete(static_cast<void *>(b), std::align_val_t(kTailleBloc));
#endif
    }
};

namespace
{

#ifdef Q_OS_UNIX
// Blocks mapped ahead, a lot at a time, for every thread's reserve. A change to the process's
// memory map is made under a lock that the page faults of all its threads wait on: the threads
// that make the cells of a table each take a block or two at once, and one mapping for all of
// them changes the map once instead of three times a block (a mapping, then its ends cut off
// around the aligned block). A block not taken yet takes no memory, only address space (which
// a limit on the process's data counts too).
class LotBlocs
{
public:
    static constexpr std::size_t kBlocs = 32;
    void *prendre()
    {
        const std::lock_guard garde(m_verrou);
        if (m_suivant == m_fin) {
            // Where a limit on the memory leaves no room for a whole lot, a lot of one block.
            std::size_t blocs = kBlocs;
            void *p = carteAlignee(blocs * kTailleBloc, kTailleBloc);
            if (!p) {
                blocs = 1;
                p = carteAlignee(kTailleBloc, kTailleBloc);
                if (!p)
                    throw std::bad_alloc();
            }
            m_suivant = reinterpret_cast<std::uintptr_t>(p);
            m_fin = m_suivant + blocs * kTailleBloc;
        }
        const std::uintptr_t bloc = m_suivant;
        m_suivant += kTailleBloc;
        return reinterpret_cast<void *>(bloc);
    }

private:
    std::mutex m_verrou;
    std::uintptr_t m_suivant = 0;
    std::uintptr_t m_fin = 0;
};
#endif

} // namespace

void *ReserveCellules::Bloc::nouveau()
{
#ifdef Q_OS_UNIX
    static LotBlocs lot;
    return lot.prendre();
#else
    return ::operator new(kTailleBloc, std::align_val_t(kTailleBloc));
#endif
}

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
    // Under the sanitizers each cell is a block of its own, so that a write past one is seen.
    if constexpr (kAllocateurOrdinaire)
        return ::operator new(taille);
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
    if constexpr (kAllocateurOrdinaire) {
        ::operator delete(p);
        return;
    }
    if (p)
        Bloc::lacher(Bloc::de(p));
}
