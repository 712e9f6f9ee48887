#include "reservecellules.h"

#include <cstdint>
#include <new>

namespace
{

// A block is aligned on its own size, so that a cell finds its block from its address.
constexpr std::size_t kTailleBloc = std::size_t(1) << 20;
constexpr std::size_t kAlignement = alignof(void *);

} // namespace

struct ReserveCellules::Bloc {
    ReserveCellules *reserve;
    std::size_t vivantes = 0; // cells cut from the block and not freed yet
    std::size_t utilises = 0; // bytes cut, from the end of this header

    static constexpr std::size_t kEntete = 3 * sizeof(std::size_t);
    static Bloc *de(void *cellule)
    {
        return reinterpret_cast<Bloc *>(reinterpret_cast<std::uintptr_t>(cellule) &
                                        ~(kTailleBloc - 1));
    }
    static void rendre(Bloc *b)
    {
        b->~Bloc();
        ::operator delete(static_cast<void *>(b), std::align_val_t(kTailleBloc));
    }
};

void *ReserveCellules::allouer(std::size_t taille)
{
    static_assert(sizeof(Bloc) <= Bloc::kEntete && Bloc::kEntete % kAlignement == 0);
    if (taille > kTailleMax)
        throw std::bad_alloc();
    taille = (taille + kAlignement - 1) / kAlignement * kAlignement;
    if (!m_courant || Bloc::kEntete + m_courant->utilises + taille > kTailleBloc) {
        Bloc *ancien = m_courant;
        m_courant = new (::operator new(kTailleBloc, std::align_val_t(kTailleBloc))) Bloc{this};
        if (ancien && ancien->vivantes == 0)
            Bloc::rendre(ancien);
    }
    void *p = reinterpret_cast<char *>(m_courant) + Bloc::kEntete + m_courant->utilises;
    m_courant->utilises += taille;
    ++m_courant->vivantes;
    return p;
}

void ReserveCellules::liberer(void *p) noexcept
{
    if (!p)
        return;
    Bloc *b = Bloc::de(p);
    if (--b->vivantes > 0)
        return;
    if (b == b->reserve->m_courant)
        b->utilises = 0; // empty again: cut from its start
    else
        Bloc::rendre(b);
}
