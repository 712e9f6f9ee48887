#include "reservecellules.h"

#include <cstdint>
#include <new>

namespace reservecellules
{
namespace
{

// A block is aligned on its own size, so that a cell finds its block from its address.
constexpr std::size_t kTailleBloc = std::size_t(1) << 20;
constexpr std::size_t kAlignement = alignof(void *);

struct Bloc {
    std::size_t vivantes = 0; // cells cut from the block and not freed yet
    std::size_t utilises = 0; // bytes cut, from the end of this header
};
constexpr std::size_t kEntete = (sizeof(Bloc) + kAlignement - 1) / kAlignement * kAlignement;

Bloc *g_courant = nullptr; // the block that cells are cut from

Bloc *blocDe(void *p)
{
    return reinterpret_cast<Bloc *>(reinterpret_cast<std::uintptr_t>(p) & ~(kTailleBloc - 1));
}

void rendre(Bloc *b)
{
    b->~Bloc();
    ::operator delete(static_cast<void *>(b), std::align_val_t(kTailleBloc));
}

} // namespace

void *allouer(std::size_t taille)
{
    if (taille > kTailleMax)
        throw std::bad_alloc();
    taille = (taille + kAlignement - 1) / kAlignement * kAlignement;
    if (!g_courant || kEntete + g_courant->utilises + taille > kTailleBloc) {
        Bloc *ancien = g_courant;
        g_courant = new (::operator new(kTailleBloc, std::align_val_t(kTailleBloc))) Bloc;
        if (ancien && ancien->vivantes == 0)
            rendre(ancien);
    }
    void *p = reinterpret_cast<char *>(g_courant) + kEntete + g_courant->utilises;
    g_courant->utilises += taille;
    ++g_courant->vivantes;
    return p;
}

void liberer(void *p) noexcept
{
    if (!p)
        return;
    Bloc *b = blocDe(p);
    if (--b->vivantes > 0)
        return;
    if (b == g_courant)
        b->utilises = 0; // empty again: cut from its start
    else
        rendre(b);
}

} // namespace reservecellules
