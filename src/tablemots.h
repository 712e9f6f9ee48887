// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A hash table of distinct keys with their counts, kept in the order of their first occurrence.
//
// A key is a run of units: UTF-16 units for words, bytes for the raw pieces of UTF-8 text, in
// which ASCII capitals count as small letters (ASCII bytes are characters of their own, so this
// changes neither how the bytes decode nor what they fold to in lower case). Each
// slot holds the first 16 bytes of its key, so that most lookups read one cache line; longer
// keys are compared in full with the copy kept in the table.
#ifndef MOTS_TABLEMOTS_H
#define MOTS_TABLEMOTS_H

#include "annulation.h"

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_AMD64))
#include <xmmintrin.h>
#endif

namespace tablemots
{

// The first 16 bytes of a key, zero beyond its end.
struct Prefixe {
    quint64 a;
    quint64 b;
    bool operator==(const Prefixe &o) const { return a == o.a && b == o.b; }
};

// For each length in bytes from 0 to 16, the bits of a prefix that a key of that length fills.
constexpr std::array<Prefixe, 17> masques()
{
    std::array<Prefixe, 17> m{};
    for (size_t n = 0; n <= 16; ++n) {
        const auto garder = [](size_t octets) {
            return octets >= 8 ? ~quint64(0) : (quint64(1) << (8 * octets)) - 1;
        };
        m[n] = Prefixe{garder(n), n > 8 ? garder(n - 8) : 0};
    }
    return m;
}
inline constexpr std::array<Prefixe, 17> kMasques = masques();

// Asks for the cache line at `p`, to be read soon.
Q_ALWAYS_INLINE void lireEnAvance(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_AMD64))
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    Q_UNUSED(p);
#endif
}

// Mixes two words into one hash, with a wide multiply where the compiler has one.
Q_ALWAYS_INLINE quint64 melanger(quint64 x, quint64 y)
{
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 Large;
    const Large m = Large(x ^ 0x9E3779B97F4A7C15ULL) * (y ^ 0xC2B2AE3D27D4EB4FULL);
    return quint64(m) ^ quint64(m >> 64);
#else
    quint64 h = (x * 0x9E3779B97F4A7C15ULL) ^ (y * 0xC2B2AE3D27D4EB4FULL);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
#endif
}

// Allocates a large array on pages of 2 MiB where the system has them: a table of several
// megabytes read at random then costs no walk through the page tables at each read. On Linux a
// large array is mapped on its own and unmapped when freed, so that the memory of a table that
// grew goes back to the system at once, whichever thread freed it, instead of staying in the
// heap of the thread that allocated it.
template <typename T> struct AllocateurGrandesPages {
    using value_type = T;
    static constexpr size_t kPage = size_t(1) << 21;

    AllocateurGrandesPages() = default;
    template <typename U> AllocateurGrandesPages(const AllocateurGrandesPages<U> &) {}

    static size_t alignement(size_t octets) { return octets >= kPage ? kPage : alignof(T); }
    static size_t arrondi(size_t octets) { return (octets + kPage - 1) & ~(kPage - 1); }

    T *allocate(size_t n)
    {
        const size_t octets = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (octets >= kPage) {
            // Mapped a page more than needed, then cut down to whole pages of 2 MiB.
            const size_t longueur = arrondi(octets);
            void *const carte = mmap(nullptr, longueur + kPage, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (carte == MAP_FAILED)
                throw std::bad_alloc();
            auto *const debut = static_cast<char *>(carte);
            auto *const aligne = reinterpret_cast<char *>(
                (reinterpret_cast<quintptr>(debut) + kPage - 1) & ~quintptr(kPage - 1));
            if (aligne != debut)
                munmap(debut, size_t(aligne - debut));
            if (const size_t apres = size_t(debut + longueur + kPage - (aligne + longueur)))
                munmap(aligne + longueur, apres);
            madvise(aligne, longueur, MADV_HUGEPAGE); // only advice: it may fail and change nothing
            return reinterpret_cast<T *>(aligne);
        }
#endif
        return static_cast<T *>(::operator new(octets, std::align_val_t(alignement(octets))));
    }
    void deallocate(T *p, size_t n)
    {
        const size_t octets = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (octets >= kPage) {
            munmap(p, arrondi(octets));
            return;
        }
#endif
        ::operator delete(p, std::align_val_t(alignement(octets)));
    }
    template <typename U> bool operator==(const AllocateurGrandesPages<U> &) const
    {
        return true;
    }
    template <typename U> bool operator!=(const AllocateurGrandesPages<U> &) const
    {
        return false;
    }
};

} // namespace tablemots

template <typename Unite> class TableMots
{
public:
    using Prefixe = tablemots::Prefixe;
    static constexpr qsizetype kUnitesPrefixe = qsizetype(16 / sizeof(Unite));

    TableMots() : m_cases(1024, Case{}) {}

    // Eight bytes of a key as the table sees them.
    static quint64 replier(quint64 x)
    {
        if constexpr (sizeof(Unite) == 1) {
            // In each byte below 0x80 from 'A' to 'Z', set 0x20.
            constexpr quint64 k01 = 0x0101010101010101ULL;
            const quint64 sept = x & (0x7F * k01);
            const quint64 apresA = sept + (0x80 - 'A') * k01;
            const quint64 apresZ = sept + (0x80 - 'Z' - 1) * k01;
            const quint64 capitale = apresA & ~apresZ & ~x & (0x80 * k01);
            return x | (capitale >> 2);
        } else {
            return x;
        }
    }

    // The prefix of a key of `longueur` units; 16 bytes must be readable from `cle`.
    static Prefixe lirePrefixe(const Unite *cle, qsizetype longueur)
    {
        const Prefixe &garder =
            tablemots::kMasques[size_t(std::min(longueur, kUnitesPrefixe)) * sizeof(Unite)];
        // Read as little-endian, so that the masks keep the key's own first bytes.
        const auto *octets = reinterpret_cast<const uchar *>(cle);
        const quint64 a = qFromLittleEndian<quint64>(octets);
        const quint64 b = qFromLittleEndian<quint64>(octets + 8);
        return {replier(a) & garder.a, replier(b) & garder.b};
    }

    // The hash of a whole key, given its prefix.
    static quint64 empreinte(const Prefixe &p, const Unite *cle, qsizetype longueur)
    {
        constexpr qsizetype parMot = 8 / sizeof(Unite);
        quint64 h = p.a ^ quint64(longueur);
        quint64 g = p.b;
        for (qsizetype k = kUnitesPrefixe; k < longueur; k += parMot) {
            quint64 x = 0;
            std::memcpy(&x, cle + k, size_t(std::min(parMot, longueur - k)) * sizeof(Unite));
            x = replier(x);
            h = tablemots::melanger(h ^ g, 0x2545F4914F6CDD1DULL);
            g = x;
        }
        return tablemots::melanger(h, g);
    }

    // A small table stays in the cache, where reading ahead only costs.
    bool vautLectureEnAvance() const { return m_cases.size() > (1 << 13); }
    void lireEnAvance(quint64 h) const
    {
        tablemots::lireEnAvance(&m_cases[h & (m_cases.size() - 1)]);
    }
    // For a key longer than the prefix, where the copy of the key in the slot read ahead lies,
    // then the copy itself: each a step later, once the step before has arrived.
    void lireCleEnAvance(quint64 h) const
    {
        const Case &c = m_cases[h & (m_cases.size() - 1)];
        if (c.longueur > kUnitesPrefixe)
            tablemots::lireEnAvance(&m_cles[c.numero]);
    }
    void lireTexteEnAvance(quint64 h) const
    {
        const Case &c = m_cases[h & (m_cases.size() - 1)];
        if (c.longueur > kUnitesPrefixe)
            tablemots::lireEnAvance(m_texte.data() + m_cles[c.numero].debut + kUnitesPrefixe);
    }

    // Adds `poids` to the count of the key, which is entered if it is new.
    Q_ALWAYS_INLINE void compter(const Prefixe &p, quint64 h, const Unite *cle, qsizetype longueur,
                                 qint64 poids)
    {
        const quint32 courte = longueurCourte(longueur);
        const size_t masque = m_cases.size() - 1;
        for (size_t i = h & masque;; i = (i + 1) & masque) {
            Case &c = m_cases[i];
            if (c.prefixe == p && c.longueur == courte &&
                (longueur <= kUnitesPrefixe || memeReste(c, cle, longueur))) {
                c.compte += poids;
                return;
            }
            if (c.longueur == 0) {
                inserer(c, p, cle, longueur, poids);
                return;
            }
        }
    }

    qsizetype taille() const { return qsizetype(m_cles.size()); }
    // The units of all the keys.
    qint64 octetsCles() const { return qint64(m_texte.size() * sizeof(Unite)); }
    // Growing or walking a table of millions of keys takes a while: once the flag is raised,
    // both stop with Annulation, and the table stays as it was.
    void setAnnulation(const DrapeauAnnulation *annulation) { m_annulation = annulation; }
    // The bytes that the table takes.
    qint64 octets() const
    {
        return qint64(m_cases.capacity() * sizeof(Case) + m_cles.capacity() * sizeof(Cle) +
                      m_texte.capacity() * sizeof(Unite));
    }

    // Makes room for `n` more keys at once.
    void reserver(qsizetype n)
    {
        size_t taille = m_cases.size();
        while ((m_cles.size() + size_t(n)) * 4 > taille * 3)
            taille *= 2;
        if (taille != m_cases.size())
            redimensionner(taille);
        m_cles.reserve(m_cles.size() + size_t(n));
    }

    // Calls f(key, length, count) for each key, in the order of first occurrence.
    template <typename F> void parcourir(F f) const
    {
        std::vector<qint64> comptes(m_cles.size());
        Guetteur guetter(m_annulation, 1 << 16);
        for (const Case &c : m_cases) {
            guetter();
            if (c.longueur != 0)
                comptes[c.numero] = c.compte;
        }
        for (size_t n = 0; n < m_cles.size(); ++n)
            f(m_texte.data() + m_cles[n].debut, m_cles[n].longueur, comptes[n]);
    }

    // Adds the keys and counts of another table, as if its text followed this one's: its keys
    // that are new here come after this table's own, in their order of first occurrence there.
    // The other table is left empty.
    void fusionner(TableMots &&autre)
    {
        const DrapeauAnnulation *const annulation = m_annulation;
        if (m_cles.empty()) {
            *this = std::move(autre);
            m_annulation = annulation;
            autre = TableMots();
            return;
        }
        // First the other's slots one after the other: a key found here adds its count, a new
        // one is noted at its place of first occurrence. Both tables hash alike, so this one's
        // slots are met nearly in their order too; each is still read a few keys ahead.
        struct Lue {
            quint32 numeroCase;
            quint64 empreinte;
        };
        constexpr quint32 kAucune = std::numeric_limits<quint32>::max();
        std::vector<Lue> nouvelles(autre.m_cles.size(), Lue{kAucune, 0}); // by place
        const auto texte = [&autre](const Case &c) {
            return c.longueur > kUnitesPrefixe ? autre.m_texte.data() + autre.m_cles[c.numero].debut
                                               : nullptr;
        };
        const auto longueurEntiere = [&autre](const Case &c) {
            return c.longueur > kUnitesPrefixe ? autre.m_cles[c.numero].longueur
                                               : qsizetype(c.longueur);
        };
        // Reading ahead goes in two steps for a long key: where its copy lies, then the copy.
        constexpr size_t kLot = 1024;
        constexpr size_t kAvance = 32;
        std::array<Lue, kLot> lues;
        const bool lireEnAvance = vautLectureEnAvance();
        for (size_t debut = 0; debut < autre.m_cases.size(); debut += kLot) {
            if (annulation)
                annulation->verifier();
            const size_t fin = std::min(autre.m_cases.size(), debut + kLot);
            size_t nombre = 0;
            for (size_t i = debut; i < fin; ++i) {
                if (i + 2 * kAvance < fin &&
                    autre.m_cases[i + 2 * kAvance].longueur > kUnitesPrefixe)
                    tablemots::lireEnAvance(&autre.m_cles[autre.m_cases[i + 2 * kAvance].numero]);
                if (i + kAvance < fin && autre.m_cases[i + kAvance].longueur > kUnitesPrefixe)
                    tablemots::lireEnAvance(texte(autre.m_cases[i + kAvance]) + kUnitesPrefixe);
                const Case &c = autre.m_cases[i];
                if (c.longueur != 0)
                    lues[nombre++] =
                        Lue{quint32(i), empreinte(c.prefixe, texte(c), longueurEntiere(c))};
            }
            for (size_t k = 0; k < nombre; ++k) {
                if (lireEnAvance) {
                    if (k + 2 * kAvance < nombre) {
                        this->lireEnAvance(lues[k + 2 * kAvance].empreinte);
                        lireCleEnAvance(lues[k + 2 * kAvance].empreinte);
                    }
                    if (k + kAvance < nombre)
                        lireTexteEnAvance(lues[k + kAvance].empreinte);
                }
                const Case &c = autre.m_cases[lues[k].numeroCase];
                if (Case *ici = trouver(c.prefixe, lues[k].empreinte, texte(c), longueurEntiere(c)))
                    ici->compte += c.compte;
                else
                    nouvelles[c.numero] = lues[k];
            }
        }
        // Then the new keys, in their order, their slots read ahead.
        nouvelles.erase(std::remove_if(nouvelles.begin(), nouvelles.end(),
                                       [](const Lue &l) { return l.numeroCase == kAucune; }),
                        nouvelles.end());
        reserver(qsizetype(nouvelles.size()));
        Guetteur guetter(annulation);
        for (size_t j = 0; j < nouvelles.size(); ++j) {
            guetter();
            if (j + kAvance < nouvelles.size()) {
                tablemots::lireEnAvance(&autre.m_cases[nouvelles[j + kAvance].numeroCase]);
                this->lireEnAvance(nouvelles[j + kAvance].empreinte);
            }
            const Case &c = autre.m_cases[nouvelles[j].numeroCase];
            const Cle &k = autre.m_cles[c.numero];
            compter(c.prefixe, nouvelles[j].empreinte, autre.m_texte.data() + k.debut, k.longueur,
                    c.compte);
        }
        autre = TableMots();
    }

    void vider()
    {
        const DrapeauAnnulation *const annulation = m_annulation;
        *this = TableMots();
        m_annulation = annulation;
    }

private:
    struct alignas(32) Case {
        Prefixe prefixe;
        quint32 longueur; // the key's length, capped at 2^32 - 1; 0 for an empty slot
        quint32 numero;   // the order of its first occurrence
        qint64 compte;
    };
    using Cases = std::vector<Case, tablemots::AllocateurGrandesPages<Case>>;
    // Where a key's units lie in m_texte.
    struct Cle {
        qsizetype debut;
        qsizetype longueur;
    };

    // The slot of a key, if it is there.
    Case *trouver(const Prefixe &p, quint64 h, const Unite *cle, qsizetype longueur)
    {
        const quint32 courte = longueurCourte(longueur);
        const size_t masque = m_cases.size() - 1;
        for (size_t i = h & masque;; i = (i + 1) & masque) {
            Case &c = m_cases[i];
            if (c.prefixe == p && c.longueur == courte &&
                (longueur <= kUnitesPrefixe || memeReste(c, cle, longueur)))
                return &c;
            if (c.longueur == 0)
                return nullptr;
        }
    }

    static quint32 longueurCourte(qsizetype longueur)
    {
        return quint32(std::min<qsizetype>(longueur, std::numeric_limits<quint32>::max()));
    }

    // Compares the rest of a key longer than the prefix with the copy of the slot's key; the
    // prefixes are equal, so the last eight bytes can be read across the end of the prefix.
    bool memeReste(const Case &c, const Unite *cle, qsizetype longueur) const
    {
        const Cle &k = m_cles[c.numero];
        if (k.longueur != longueur)
            return false;
        const auto *x = reinterpret_cast<const char *>(cle);
        const auto *y = reinterpret_cast<const char *>(m_texte.data() + k.debut);
        const auto octets = size_t(longueur) * sizeof(Unite);
        const auto egaux = [x, y](size_t o) {
            quint64 u, v;
            std::memcpy(&u, x + o, sizeof u);
            std::memcpy(&v, y + o, sizeof v);
            return replier(u) == v;
        };
        size_t o = 16;
        for (; o + 8 <= octets; o += 8)
            if (!egaux(o))
                return false;
        return o == octets || egaux(octets - 8);
    }

    Q_NEVER_INLINE void inserer(Case &c, const Prefixe &p, const Unite *cle, qsizetype longueur,
                                qint64 poids)
    {
        c = Case{p, longueurCourte(longueur), quint32(m_cles.size()), poids};
        m_cles.push_back(Cle{qsizetype(m_texte.size()), longueur});
        m_texte.insert(m_texte.end(), cle, cle + longueur);
        if constexpr (sizeof(Unite) == 1) {
            for (auto it = m_texte.end() - longueur; it != m_texte.end(); ++it)
                if (*it >= 'A' && *it <= 'Z')
                    *it = Unite(*it + ('a' - 'A'));
        }
        if (m_cles.size() * 4 > m_cases.size() * 3)
            agrandir();
    }

    void agrandir() { redimensionner(m_cases.size() * 2); }

    void redimensionner(size_t taille)
    {
        Cases cases(taille, Case{});
        const size_t masque = cases.size() - 1;
        // A short key's prefix is the whole key; a longer key's copy is read for its hash, and
        // where it lies is read ahead, then the copy itself, so that the fetches overlap.
        constexpr size_t kAvance = 8;
        const size_t n = m_cases.size();
        const auto longue = [this](size_t i) {
            return i < m_cases.size() && m_cases[i].longueur > kUnitesPrefixe;
        };
        Guetteur guetter(m_annulation, 1 << 16);
        for (size_t i = 0; i < n; ++i) {
            guetter();
            if (longue(i + 2 * kAvance))
                tablemots::lireEnAvance(&m_cles[m_cases[i + 2 * kAvance].numero]);
            if (longue(i + kAvance))
                tablemots::lireEnAvance(m_texte.data() + m_cles[m_cases[i + kAvance].numero].debut +
                                        kUnitesPrefixe);
            const Case &c = m_cases[i];
            if (c.longueur == 0)
                continue;
            quint64 h;
            if (c.longueur <= kUnitesPrefixe) {
                h = empreinte(c.prefixe, nullptr, c.longueur);
            } else {
                const Cle &k = m_cles[c.numero];
                h = empreinte(c.prefixe, m_texte.data() + k.debut, k.longueur);
            }
            size_t j = h & masque;
            while (cases[j].longueur != 0)
                j = (j + 1) & masque;
            cases[j] = c;
        }
        m_cases.swap(cases);
    }

    Cases m_cases;              // open addressing, a power of two in size
    std::vector<Cle> m_cles;    // in the order of first occurrence
    std::vector<Unite> m_texte; // the keys, one after the other
    const DrapeauAnnulation *m_annulation = nullptr;
};

#endif
