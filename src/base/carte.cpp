// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/carte.h"

#include "base/budget.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace
{

// `octets` rounded up to a whole number of `page`, a power of two; 0 past what size_t holds.
std::size_t arrondi(std::size_t octets, std::size_t page)
{
    return octets > std::numeric_limits<std::size_t>::max() - (page - 1)
               ? 0
               : (octets + page - 1) & ~(page - 1);
}

#ifdef __linux__
// The pages that a block is mapped in below kGrandePage.
constexpr std::size_t kPage = std::size_t(1) << 12;

// Maps `longueur` bytes of fresh memory wherever the system likes; nullptr when it gives none.
void *carte(std::size_t longueur)
{
    void *const p =
        mmap(nullptr, longueur, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
#endif

// The bytes that an array of zero bytes of that size holds: whole large pages once mapped.
std::size_t octetsTenus(std::size_t octets)
{
    return kCartes && octets >= kGrandePage ? arrondi(octets, kGrandePage) : octets;
}

// Whether a block of that many bytes is mapped.
bool blocCarte(std::size_t octets)
{
    return kCartes && octets >= BlocExtensible::kCarte;
}

} // namespace

void *carteAlignee(std::size_t longueur, std::size_t alignement)
{
#ifdef Q_OS_UNIX
    void *const carte = mmap(nullptr, longueur + alignement, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (carte == MAP_FAILED)
        return nullptr;
    auto *const debut = static_cast<char *>(carte);
    auto *const aligne = reinterpret_cast<char *>(
        (reinterpret_cast<quintptr>(debut) + alignement - 1) & ~quintptr(alignement - 1));
    if (aligne != debut)
        munmap(debut, std::size_t(aligne - debut));
    if (const std::size_t apres = std::size_t(debut + longueur + alignement - (aligne + longueur)))
        munmap(aligne + longueur, apres);
    return aligne;
#else
    Q_UNUSED(longueur);
    Q_UNUSED(alignement);
    return nullptr;
#endif
}

void *carteGrandesPages(std::size_t longueur)
{
    void *const aligne = carteAlignee(longueur, kGrandePage);
#if defined(Q_OS_UNIX) && defined(MADV_HUGEPAGE)
    if (aligne)
        madvise(aligne, longueur, MADV_HUGEPAGE); // only advice: it may fail and change nothing
#endif
    return aligne;
}

void rendreCarte(void *debut, std::size_t longueur) noexcept
{
#ifdef Q_OS_UNIX
    munmap(debut, longueur);
#else
    Q_UNUSED(debut);
    Q_UNUSED(longueur);
#endif
}

void *prendreZeros(std::size_t octets, std::size_t alignement)
{
    const std::size_t tenus = octetsTenus(octets);
    if (!tenus && octets)
        throw std::bad_alloc();
    compteMemoire::prendre(tenus);
    try {
        if (kCartes && octets >= kGrandePage) {
            void *const p = carteGrandesPages(tenus);
            if (!p)
                throw std::bad_alloc();
            return p;
        }
        void *const p = ::operator new(octets, std::align_val_t(alignement));
        std::memset(p, 0, octets);
        return p;
    } catch (...) {
        compteMemoire::rendre(tenus);
        throw;
    }
}

void rendreZeros(void *donnees, std::size_t octets, std::size_t alignement) noexcept
{
    if (!donnees)
        return;
    compteMemoire::rendre(octetsTenus(octets));
    if (kCartes && octets >= kGrandePage) {
        rendreCarte(donnees, arrondi(octets, kGrandePage));
        return;
    }
    ::operator delete(donnees, std::align_val_t(alignement));
}

BlocExtensible::~BlocExtensible()
{
    compteMemoire::rendre(m_octets);
    liberer();
}

void BlocExtensible::agrandir(std::size_t octets, std::size_t gardes)
{
    Q_ASSERT(octets > m_octets && gardes <= m_octets);
    // Whole pages once mapped, whole large pages from their size on.
    std::size_t longueur = octets;
#ifdef __linux__
    if (blocCarte(octets))
        longueur = arrondi(octets, octets >= kGrandePage ? kGrandePage : kPage);
#endif
    if (!longueur)
        throw std::bad_alloc();
    // The growth is counted before it is taken, and no longer once it failed.
    compteMemoire::prendre(longueur - m_octets);
    const std::size_t avant = m_octets;
    try {
        agrandirA(longueur, gardes);
    } catch (...) {
        compteMemoire::rendre(longueur - avant);
        throw;
    }
}

void BlocExtensible::agrandirA(std::size_t longueur, std::size_t gardes)
{
#ifdef __linux__
    if (blocCarte(longueur)) {
        // A large block goes to a place of its own on a 2 MiB boundary, where its pages moved
        // there keep theirs.
        void *nouveau = nullptr;
        if (longueur >= kGrandePage && !(nouveau = carteGrandesPages(longueur)))
            throw std::bad_alloc();
        if (blocCarte(m_octets) && kCartesDeplacees) {
            void *const place = nouveau ? mremap(m_donnees, m_octets, longueur,
                                                 MREMAP_MAYMOVE | MREMAP_FIXED, nouveau)
                                        : mremap(m_donnees, m_octets, longueur, MREMAP_MAYMOVE);
            if (place == MAP_FAILED) {
                if (nouveau)
                    munmap(nouveau, longueur);
                throw std::bad_alloc();
            }
#ifdef MADV_HUGEPAGE
            // The pages moved in keep the advice of where they were.
            if (nouveau)
                madvise(nouveau, longueur, MADV_HUGEPAGE);
#endif
            nouveau = place;
        } else {
            if (!nouveau && !(nouveau = carte(longueur)))
                throw std::bad_alloc();
            if (gardes)
                std::memcpy(nouveau, m_donnees, gardes);
            liberer();
        }
        m_donnees = nouveau;
        m_octets = longueur;
        return;
    }
#endif
    void *const nouveau = std::realloc(m_donnees, longueur);
    if (!nouveau)
        throw std::bad_alloc();
    m_donnees = nouveau;
    m_octets = longueur;
}

void BlocExtensible::liberer() noexcept
{
    if (blocCarte(m_octets))
        rendreCarte(m_donnees, m_octets);
    else
        std::free(m_donnees);
}
