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

#include "base/annulation.h"
#include "base/memoire.h"
#include "base/parallele.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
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

// A growing array of plain values, for the keys of a table and their units, which grow by one
// key at a time as the text is read. Elements that resize() adds are left uninitialised: they
// are all written next, possibly on several threads, so that each thread first touches its own
// share. On Linux a large array is mapped on its own (on pages of 2 MiB from that size on) and
// grows where it lies, the system moving its pages if it must: it is neither copied nor
// touched anew as it grows, and it takes nothing from the heaps, which keep what they are given
// back for the thread that freed it.
template <typename T> class Tampon
{
    static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");
    static_assert((size_t(1) << 12) % sizeof(T) == 0, "whole values in a page");

public:
    Tampon() = default;
    ~Tampon() { liberer(); }
    Tampon(Tampon &&autre) noexcept
        : m_donnees(std::exchange(autre.m_donnees, nullptr)),
          m_taille(std::exchange(autre.m_taille, 0)), m_capacite(std::exchange(autre.m_capacite, 0))
    {
    }
    Tampon &operator=(Tampon &&autre) noexcept
    {
        Tampon(std::move(autre)).swap(*this);
        return *this;
    }
    Tampon(const Tampon &) = delete;
    Tampon &operator=(const Tampon &) = delete;
    void swap(Tampon &autre) noexcept
    {
        std::swap(m_donnees, autre.m_donnees);
        std::swap(m_taille, autre.m_taille);
        std::swap(m_capacite, autre.m_capacite);
    }

    size_t size() const { return m_taille; }
    size_t capacity() const { return m_capacite; }
    bool empty() const { return m_taille == 0; }
    T *data() { return m_donnees; }
    const T *data() const { return m_donnees; }
    T *end() { return m_donnees + m_taille; }
    T &operator[](size_t i) { return m_donnees[i]; }
    const T &operator[](size_t i) const { return m_donnees[i]; }

    void reserve(size_t n)
    {
        if (n > m_capacite)
            changerCapacite(n);
    }
    void resize(size_t n)
    {
        reserve(n);
        m_taille = n;
    }
    // What is added must not lie in the array itself, which may move as it grows.
    void push_back(const T &x)
    {
        if (m_taille == m_capacite)
            grandir(1);
        m_donnees[m_taille++] = x;
    }
    void append(const T *debut, size_t n)
    {
        Q_ASSERT(!n || quintptr(debut + n) <= quintptr(m_donnees) ||
                 quintptr(debut) >= quintptr(m_donnees + m_capacite));
        if (m_capacite - m_taille < n)
            grandir(n);
        if (n)
            std::memcpy(static_cast<void *>(m_donnees + m_taille), debut, n * sizeof(T));
        m_taille += n;
    }

private:
    // From this size on, an array is mapped on its own; from the second, on pages of 2 MiB.
    static constexpr size_t kCarte = size_t(1) << 18;
    static constexpr size_t kPage = size_t(1) << 12;
    static constexpr size_t kMaximum = std::numeric_limits<size_t>::max() / sizeof(T) / 4;
    // ThreadSanitizer does not follow the pages that the system moves: there an array that grows
    // is mapped anew and copied, as the memory a thread frees may then be mapped for another.
    // AddressSanitizer guards only what the heap gives: there every array comes from it.
#if defined(__has_feature)
#define MOTS_TAMPON_TSAN __has_feature(thread_sanitizer)
#define MOTS_TAMPON_ASAN __has_feature(address_sanitizer)
#else
#define MOTS_TAMPON_TSAN 0
#define MOTS_TAMPON_ASAN 0
#endif
#if defined(__SANITIZE_THREAD__) || MOTS_TAMPON_TSAN
    static constexpr bool kDeplacer = false;
#else
    static constexpr bool kDeplacer = true;
#endif
#if defined(__SANITIZE_ADDRESS__) || MOTS_TAMPON_ASAN
    static constexpr bool kCartes = false;
#else
    static constexpr bool kCartes = true;
#endif
#undef MOTS_TAMPON_TSAN
#undef MOTS_TAMPON_ASAN

    static bool carte(size_t capacite)
    {
#ifdef __linux__
        return kCartes && capacite * sizeof(T) >= kCarte;
#else
        Q_UNUSED(capacite);
        return false;
#endif
    }
    // The bytes mapped for a capacity: whole pages, whole large pages from their size on.
    static size_t octets(size_t capacite)
    {
        const size_t o = capacite * sizeof(T);
        if (!carte(capacite))
            return o;
        const size_t page = o >= kGrandePage ? kGrandePage : kPage;
        return (o + page - 1) & ~(page - 1);
    }

    Q_NEVER_INLINE void grandir(size_t plus)
    {
        if (plus > kMaximum - m_taille)
            throw std::bad_alloc();
        changerCapacite(
            std::max({std::min(m_capacite * 2, kMaximum), m_taille + plus, size_t(16)}));
    }

    void changerCapacite(size_t capacite)
    {
        if (capacite > kMaximum)
            throw std::bad_alloc();
#ifdef __linux__
        if (carte(capacite)) {
            // What the mapping holds beyond the capacity asked for is used too. A large array
            // goes to a place of its own on a 2 MiB boundary, where its pages moved there
            // keep theirs.
            const size_t longueur = octets(capacite);
            void *nouveau = nullptr;
#ifdef MADV_HUGEPAGE
            if (longueur >= kGrandePage && !(nouveau = carteGrandesPages(longueur)))
                throw std::bad_alloc();
#endif
            if (carte(m_capacite) && kDeplacer) {
                void *const place =
                    nouveau ? mremap(m_donnees, octets(m_capacite), longueur,
                                     MREMAP_MAYMOVE | MREMAP_FIXED, nouveau)
                            : mremap(m_donnees, octets(m_capacite), longueur, MREMAP_MAYMOVE);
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
                if (!nouveau) {
                    nouveau = mmap(nullptr, longueur, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    if (nouveau == MAP_FAILED)
                        throw std::bad_alloc();
                }
                if (m_taille)
                    std::memcpy(nouveau, static_cast<const void *>(m_donnees),
                                m_taille * sizeof(T));
                liberer();
            }
            m_donnees = static_cast<T *>(nouveau);
            m_capacite = longueur / sizeof(T);
            return;
        }
#endif
        void *const nouveau = std::realloc(static_cast<void *>(m_donnees), octets(capacite));
        if (!nouveau)
            throw std::bad_alloc();
        m_donnees = static_cast<T *>(nouveau);
        m_capacite = capacite;
    }

    void liberer() noexcept
    {
#ifdef __linux__
        if (carte(m_capacite)) {
            munmap(m_donnees, octets(m_capacite));
            return;
        }
#endif
        std::free(m_donnees);
    }

    T *m_donnees = nullptr;
    size_t m_taille = 0;
    size_t m_capacite = 0;
};

} // namespace tablemots

template <typename Unite> class TableMots
{
public:
    using Prefixe = tablemots::Prefixe;
    static constexpr qsizetype kUnitesPrefixe = qsizetype(16 / sizeof(Unite));

    TableMots() : m_cases(1024) {}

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
        return qint64(m_cases.size() * sizeof(Case) + m_cles.capacity() * sizeof(Cle) +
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

    // Each key's count, in the order of first occurrence: the slots are read in slices on up to
    // `fils` threads (0: as many as the machine runs at once).
    VecteurSansValeurInitiale<qint64> comptes(int fils = 1) const
    {
        // Each key has one slot: every count is written.
        VecteurSansValeurInitiale<qint64> comptes(m_cles.size());
        const int tranches = tranchesPour(qint64(m_cases.size()), qint64(1) << 16, fils);
        enParallele(tranches, fils, [&](int t) {
            Guetteur guetter(m_annulation, 1 << 16);
            const auto [debut, fin] = bornesTranche(m_cases.size(), t, tranches);
            for (size_t i = debut; i < fin; ++i) {
                guetter();
                const Case &c = m_cases[i];
                if (c.longueur != 0)
                    comptes[c.numero] = c.compte;
            }
        });
        return comptes;
    }
    // The units of the key that came n-th in the text, and their number.
    const Unite *cle(qsizetype n) const { return m_texte.data() + m_cles[size_t(n)].debut; }
    qsizetype longueur(qsizetype n) const { return m_cles[size_t(n)].longueur; }

    // Calls f(key, length, count) for each key, in the order of first occurrence.
    template <typename F> void parcourir(F f) const
    {
        const VecteurSansValeurInitiale<qint64> comptes = this->comptes();
        for (size_t n = 0; n < m_cles.size(); ++n)
            f(m_texte.data() + m_cles[n].debut, m_cles[n].longueur, comptes[n]);
    }

    // Calls f(key, length, count) for each key, in the order of first occurrence, and leaves the
    // table empty. Its slots go back first, then avant() is called, so that a table poured into
    // another does not hold them while the other makes room.
    template <typename Avant, typename F> void verser(Avant avant, F f)
    {
        const VecteurSansValeurInitiale<qint64> comptes = this->comptes();
        {
            Cases vides(1024);
            m_cases.swap(vides);
        }
        // However f leaves, the table is left empty, for its slots are already.
        const auto vider = qScopeGuard([this] {
            decltype(m_cles)().swap(m_cles);
            decltype(m_texte)().swap(m_texte);
        });
        avant();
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
        // The merge of many tables, on one thread: the keys new here come after this table's
        // own, in their order of first occurrence in the other.
        Fusion fusion({this, &autre}, {{0, 0, m_cles.size()}, {1, 0, autre.m_cles.size()}}, 1);
        fusion.rassembler(0, annulation);
        fusion.ordonner(annulation);
        autre = TableMots();
        fusion.placer(0, annulation);
        *this = fusion.terminer();
        m_annulation = annulation;
    }

    class Fusion;

private:
    struct alignas(32) Case {
        Prefixe prefixe;
        quint32 longueur; // the key's length, capped at 2^32 - 1; 0 for an empty slot
        quint32 numero;   // the order of its first occurrence
        qint64 compte;
    };
    using Cases = TableauZero<Case>; // zero bytes: an empty slot
    // Where a key's units lie in m_texte.
    struct Cle {
        qsizetype debut;
        qsizetype longueur;
    };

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
        m_texte.append(cle, size_t(longueur));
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
        Cases cases(taille);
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

    Cases m_cases;                    // open addressing, a power of two in size
    tablemots::Tampon<Cle> m_cles;    // in the order of first occurrence
    tablemots::Tampon<Unite> m_texte; // the keys, one after another
    const DrapeauAnnulation *m_annulation = nullptr;
};

// Tables of texts that follow one another, merged at once on several threads: the table that
// one counter reading the texts one after the other would have made, with the same keys in the
// same order.
// 1. rassembler(): the keys are shared out in parts by their hash, and each part is gathered
//    on its own, on any thread: where each of its keys first occurs, and its whole count. A
//    part's keys lie in the same stretches of slots of every table, so that each part reads its
//    own slots only.
// 2. ordonner(), once: the keys are copied in their order of first occurrence, each range's
//    after the one before. The tables are not read after it.
// 3. placer(), on any thread: each part enters its keys in the merged table's slots, in the
//    stretches that are its own; a key whose run of slots would leave them waits.
// 4. terminer(), once: the keys that waited go in, and the merged table is given.
template <typename Unite> class TableMots<Unite>::Fusion
{
public:
    // A stretch of the whole text, counted in one of the tables: the keys that the table first
    // met there are its keys numbered from debut up to fin.
    struct Bloc {
        size_t table;
        size_t debut;
        size_t fin;
    };

    // The tables, all counted to their end, and the stretches of the text in the order of the
    // text: each table's keys all lie in its stretches, which follow one another in it. The
    // tables are emptied as the merge goes.
    Fusion(std::vector<TableMots *> tables, std::vector<Bloc> blocs, size_t parties, int fils = 1)
        : m_tables(std::move(tables)), m_blocs(std::move(blocs))
    {
        // For each table, where each of its stretches ends, and its place among them all.
        m_finsBlocs.resize(m_tables.size());
        for (size_t b = 0; b < m_blocs.size(); ++b)
            m_finsBlocs[m_blocs[b].table].push_back({m_blocs[b].fin, quint32(b)});
        for (size_t r = 0; r < m_tables.size(); ++r)
            Q_ASSERT(!m_finsBlocs[r].empty() &&
                     m_finsBlocs[r].back().first == m_tables[r]->m_cles.size());
        m_plusPetite = m_tables.front()->m_cases.size();
        for (const TableMots *t : m_tables)
            m_plusPetite = std::min(m_plusPetite, t->m_cases.size());
        m_parties = std::clamp<size_t>(parties, 1, m_plusPetite);
        // Each part's table of keys is made for its share of the largest table's keys, so that
        // it seldom grows.
        size_t plusGrande = 0;
        for (const TableMots *t : m_tables)
            plusGrande = std::max(plusGrande, t->m_cles.size());
        m_entreesLocales = 64;
        while (m_entreesLocales * 3 < 4 * (plusGrande / m_parties + 1))
            m_entreesLocales *= 2;
        // Each part makes its table as it starts, on its own thread.
        m_locales.assign(m_parties, Locale(0));
        m_reportees.resize(m_parties);
        m_numeros.resize(m_tables.size());
        enParallele(int(m_tables.size()), fils, [this](int r) {
            m_numeros[size_t(r)].assign(m_tables[size_t(r)]->m_cles.size(), kAucun);
        });
    }

    size_t parties() const { return m_parties; }

    void rassembler(size_t partie, const DrapeauAnnulation *annulation)
    {
        // The part's keys are those whose slot, in the smallest table, would be from debut to
        // fin; in a table of 2^k times as many slots, the same stretch comes back every
        // m_plusPetite slots.
        const size_t debut = m_plusPetite * partie / m_parties;
        const size_t fin = m_plusPetite * (partie + 1) / m_parties;
        Locale &locale = m_locales[partie];
        locale = Locale(m_entreesLocales);
        // The keys go to the part's table a batch at a time, their places read ahead.
        std::array<Entree, 32> lot;
        size_t nombre = 0;
        constexpr size_t kAvance = 8;
        Guetteur guetter(annulation, 1 << 16);
        for (size_t r = 0; r < m_tables.size(); ++r) {
            const TableMots &t = *m_tables[r];
            const size_t masque = t.m_cases.size() - 1;
            for (size_t base = 0; base < t.m_cases.size(); base += m_plusPetite) {
                // A key sits at its own slot or after it, up to the next empty one: the
                // stretch is read, then on to that empty slot, but not into the next stretch
                // of this part, which has its own turn.
                const size_t limite = base + m_plusPetite + debut;
                for (size_t i = base + debut; i < limite; ++i) {
                    guetter();
                    // A long key's hash reads its copy: where it lies is read ahead, then the
                    // copy itself, as when the table grows.
                    const Case &loin = t.m_cases[(i + 2 * kAvance) & masque];
                    if (loin.longueur > kUnitesPrefixe)
                        tablemots::lireEnAvance(&t.m_cles[loin.numero]);
                    const Case &proche = t.m_cases[(i + kAvance) & masque];
                    if (proche.longueur > kUnitesPrefixe)
                        tablemots::lireEnAvance(t.m_texte.data() + t.m_cles[proche.numero].debut +
                                                kUnitesPrefixe);
                    const Case &c = t.m_cases[i & masque];
                    if (c.longueur == 0) {
                        if (i >= base + fin)
                            break;
                        continue;
                    }
                    const Unite *texte = nullptr;
                    qsizetype longueur = c.longueur;
                    if (c.longueur > kUnitesPrefixe) {
                        texte = t.m_texte.data() + t.m_cles[c.numero].debut;
                        longueur = t.m_cles[c.numero].longueur;
                    }
                    const quint64 h = empreinte(c.prefixe, texte, longueur);
                    const size_t ici = h & (m_plusPetite - 1);
                    if (ici < debut || ici >= fin)
                        continue; // another part's
                    lot[nombre++] = Entree{h,          c.prefixe, c.compte,           c.longueur,
                                           quint32(r), c.numero,  blocDe(r, c.numero)};
                    if (nombre == lot.size()) {
                        locale.compterLot(lot.data(), nombre, *this);
                        nombre = 0;
                    }
                }
            }
        }
        locale.compterLot(lot.data(), nombre, *this);
        // Each key is in one part only: each part marks its own.
        locale.parcourir([this](const Entree &e) { m_numeros[e.table][e.numero] = 0; });
    }

    // On up to `fils` threads: the keys are copied in slices, each slice's after those of the
    // slices before.
    void ordonner(const DrapeauAnnulation *annulation, int fils = 1)
    {
        constexpr size_t kParTranche = size_t(1) << 14;
        struct Tranche {
            size_t table, debut, fin;
            size_t cles = 0, unites = 0; // those kept; then where the first of them goes
        };
        std::vector<Tranche> tranches;
        for (const Bloc &b : m_blocs)
            for (size_t n = b.debut; n < b.fin; n += kParTranche)
                tranches.push_back({b.table, n, std::min(n + kParTranche, b.fin)});
        const int nombreTables = int(m_tables.size());
        const int nombreTranches = int(tranches.size());
        // Each part holds what it needs of the slots.
        enParallele(nombreTables, fils, [&](int r) { m_tables[size_t(r)]->m_cases = Cases(); });
        enParallele(nombreTranches, fils, [&](int i) {
            Tranche &t = tranches[size_t(i)];
            const std::vector<quint32> &numeros = m_numeros[t.table];
            const auto &cles = m_tables[t.table]->m_cles;
            for (size_t n = t.debut; n < t.fin; ++n) {
                if (numeros[n] != kAucun) {
                    ++t.cles;
                    t.unites += size_t(cles[n].longueur);
                }
            }
        });
        size_t nombre = 0;
        size_t unites = 0;
        for (Tranche &t : tranches) {
            nombre += std::exchange(t.cles, nombre);
            unites += std::exchange(t.unites, unites);
        }
        size_t taille = m_plusPetite;
        while (nombre * 4 > taille * 3)
            taille *= 2;
        m_tout.m_annulation = annulation;
        m_tout.m_cases = Cases(taille);
        m_tout.m_cles.resize(nombre);
        m_tout.m_texte.resize(unites);
        enParallele(nombreTranches, fils, [&](int i) {
            const Tranche &t = tranches[size_t(i)];
            std::vector<quint32> &numeros = m_numeros[t.table];
            const TableMots &table = *m_tables[t.table];
            size_t numero = t.cles;
            size_t unite = t.unites;
            // A slice may keep fewer keys than the watch's period: it looks at the flag first.
            if (annulation)
                annulation->verifier();
            Guetteur guetter(annulation);
            for (size_t n = t.debut; n < t.fin; ++n) {
                if (numeros[n] == kAucun)
                    continue;
                guetter();
                const Cle &k = table.m_cles[n];
                numeros[n] = quint32(numero);
                m_tout.m_cles[numero++] = Cle{qsizetype(unite), k.longueur};
                std::copy_n(table.m_texte.data() + k.debut, k.longueur,
                            m_tout.m_texte.data() + unite);
                unite += size_t(k.longueur);
            }
        });
        // The tables are not read again: their owners may free them while the parts are placed.
    }

    void placer(size_t partie, const DrapeauAnnulation *annulation)
    {
        const size_t debut = m_plusPetite * partie / m_parties;
        const size_t fin = m_plusPetite * (partie + 1) / m_parties;
        const size_t masque = m_tout.m_cases.size() - 1;
        const Locale &locale = m_locales[partie];
        Guetteur guetter(annulation);
        constexpr size_t kAvance = 16;
        const std::vector<Entree> &entrees = locale.entrees();
        for (size_t j = 0; j < entrees.size(); ++j) {
            if (j + kAvance < entrees.size() && entrees[j + kAvance].longueur != 0)
                tablemots::lireEnAvance(&m_tout.m_cases[entrees[j + kAvance].empreinte & masque]);
            const Entree &e = entrees[j];
            if (e.longueur == 0)
                continue;
            guetter();
            // Only the slots of this part's stretch, so that no other part writes them.
            const size_t propre = e.empreinte & masque;
            const size_t finStretch = (propre & ~(m_plusPetite - 1)) + fin;
            Q_ASSERT((propre & (m_plusPetite - 1)) >= debut);
            size_t i = propre;
            while (i < finStretch && m_tout.m_cases[i].longueur != 0)
                ++i;
            if (i < finStretch)
                m_tout.m_cases[i] = caseDe(e);
            else
                m_reportees[partie].push_back(e);
        }
        m_locales[partie] = Locale(0);
    }

    TableMots terminer()
    {
        const size_t masque = m_tout.m_cases.size() - 1;
        for (const std::vector<Entree> &reportees : m_reportees) {
            for (const Entree &e : reportees) {
                size_t i = e.empreinte & masque;
                while (m_tout.m_cases[i].longueur != 0)
                    i = (i + 1) & masque;
                m_tout.m_cases[i] = caseDe(e);
            }
        }
        m_locales.clear();
        m_numeros.clear();
        m_tout.m_annulation = nullptr;
        return std::move(m_tout);
    }

private:
    static constexpr quint32 kAucun = std::numeric_limits<quint32>::max();

    // A key of a part: its hash and prefix, its whole count so far, its length (capped as in
    // a slot), and where it was first met: in which table, as which key, in which stretch of the
    // text. An empty entry has no length.
    struct Entree {
        quint64 empreinte;
        Prefixe prefixe;
        qint64 compte;
        quint32 longueur;
        quint32 table;
        quint32 numero;
        quint32 bloc;
    };

    // The stretch that holds a table's key.
    quint32 blocDe(size_t table, size_t numero) const
    {
        const auto &fins = m_finsBlocs[table];
        const auto fin = std::upper_bound(fins.begin(), fins.end(), numero,
                                          [](size_t n, const auto &f) { return n < f.first; });
        Q_ASSERT(fin != fins.end());
        return fin->second;
    }

    // Whether `a` was met before `b` in the text: in an earlier stretch, or earlier in the same
    // one, which is counted in one table.
    static bool avant(const Entree &a, const Entree &b)
    {
        return a.bloc != b.bloc ? a.bloc < b.bloc : a.numero < b.numero;
    }

    Case caseDe(const Entree &e) const
    {
        return Case{e.prefixe, e.longueur, m_numeros[e.table][e.numero], e.compte};
    }

    bool memeCle(const Entree &a, const Entree &b) const
    {
        if (a.empreinte != b.empreinte || a.longueur != b.longueur || !(a.prefixe == b.prefixe))
            return false;
        if (a.longueur <= kUnitesPrefixe)
            return true;
        const Cle &x = m_tables[a.table]->m_cles[a.numero];
        const Cle &y = m_tables[b.table]->m_cles[b.numero];
        return x.longueur == y.longueur && std::memcmp(m_tables[a.table]->m_texte.data() + x.debut,
                                                       m_tables[b.table]->m_texte.data() + y.debut,
                                                       size_t(x.longueur) * sizeof(Unite)) == 0;
    }

    // The keys of one part, in open addressing on a hash of their own.
    class Locale
    {
    public:
        explicit Locale(size_t entrees)
            : m_entrees(entrees, Entree{}), m_decalage(entrees ? decalage(entrees) : 64)
        {
        }

        void compterLot(const Entree *lot, size_t nombre, const Fusion &fusion)
        {
            for (size_t k = 0; k < nombre; ++k)
                tablemots::lireEnAvance(&m_entrees[place(lot[k].empreinte, m_decalage)]);
            for (size_t k = 0; k < nombre; ++k)
                compter(lot[k], fusion);
        }

        void compter(const Entree &e, const Fusion &fusion)
        {
            const size_t masque = m_entrees.size() - 1;
            for (size_t i = place(e.empreinte, m_decalage);; i = (i + 1) & masque) {
                Entree &ici = m_entrees[i];
                if (ici.longueur == 0) {
                    ici = e;
                    if (++m_nombre * 4 > m_entrees.size() * 3)
                        agrandir();
                    return;
                }
                if (fusion.memeCle(ici, e)) {
                    ici.compte += e.compte;
                    if (avant(e, ici)) {
                        ici.table = e.table;
                        ici.numero = e.numero;
                        ici.bloc = e.bloc;
                    }
                    return;
                }
            }
        }

        template <typename F> void parcourir(F f) const
        {
            for (const Entree &e : m_entrees)
                if (e.longueur != 0)
                    f(e);
        }
        const std::vector<Entree> &entrees() const { return m_entrees; }

    private:
        // The part's hashes share their low bits, which are the slots' in the tables: the
        // place is the high bits of a multiple of the whole hash.
        static int decalage(size_t entrees)
        {
            return 64 - qCountTrailingZeroBits(quint64(entrees));
        }
        static size_t place(quint64 h, int decalage)
        {
            return size_t((h * 0x9E3779B97F4A7C15ULL) >> decalage);
        }

        void agrandir()
        {
            std::vector<Entree> entrees(m_entrees.size() * 2, Entree{});
            const size_t masque = entrees.size() - 1;
            const int d = decalage(entrees.size());
            for (const Entree &e : m_entrees) {
                if (e.longueur == 0)
                    continue;
                size_t i = place(e.empreinte, d);
                while (entrees[i].longueur != 0)
                    i = (i + 1) & masque;
                entrees[i] = e;
            }
            m_entrees.swap(entrees);
            m_decalage = d;
        }

        std::vector<Entree> m_entrees;
        int m_decalage;
        size_t m_nombre = 0;
    };

    std::vector<TableMots *> m_tables;
    std::vector<Bloc> m_blocs;
    std::vector<std::vector<std::pair<size_t, quint32>>> m_finsBlocs;
    size_t m_plusPetite = 0; // slots of the smallest table
    size_t m_parties = 1;
    std::vector<Locale> m_locales;
    size_t m_entreesLocales = 64; // the size of each part's table as it starts
    // For each table and each of its keys, by place: the key's place in the merged table where
    // its first occurrence is in that table, kAucun elsewhere.
    std::vector<std::vector<quint32>> m_numeros;
    std::vector<std::vector<Entree>> m_reportees;
    TableMots m_tout;
};

#endif
