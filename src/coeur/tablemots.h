// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A hash table of distinct keys with their counts, kept in the order of their first occurrence.
//
// A key is a run of units: UTF-16 units for words, bytes for the raw pieces of UTF-8 text, in
// which ASCII capitals count as small letters (ASCII bytes are characters of their own, so this
// changes neither how the bytes decode nor what they fold to in lower case). A key must not be
// empty: a slot of length 0 is an empty one. Each slot holds the first 16 bytes of its key, so
// that most lookups read one cache line; longer keys are compared in full with the copy kept in
// the table.
//
// # Layout
//
//   m_cases   TableauZero<Case> (base/memoire.h): open addressing with linear probing, a power
//             of two in size, at least 1024 slots (none once a merge has emptied the table),
//             at most three quarters full. A slot:
//               Prefixe prefixe   16 bytes: the key's first 16 bytes, folded, zero past its end
//               quint32 longueur  its length in units, capped at 2^32 - 1; 0 for an empty slot
//               quint32 numero    the order of its first occurrence: its place in m_cles
//               qint64  compte
//             32 bytes, on a boundary of 32: two slots in a cache line, none across two.
//   m_cles    Tampon<Cle> (coeur/tampon.h), in the order of first occurrence: where each key's
//             units lie in m_texte, and how many there are.
//   m_texte   Tampon<Unite>: the units of all the keys, one after another, folded as in the
//             slots.
//
// # Why
//
// - A slot of zero bytes is empty: a fresh TableauZero is an empty table, which a large one is
//   without being cleared, the system's fresh pages being zero.
// - The keys are numbered as they come: the n-th key met is m_cles[n], so the table gives its
//   keys in the order of the text without sorting them, and a slot tells its key's place.
// - A slot holds no hash: it is found again from the prefix alone for a key of up to 16 bytes,
//   from the prefix and the copy for a longer one (empreinte()), as the table grows or is
//   merged; a slot stays at 32 bytes.
// - The caller hashes a key itself (lirePrefixe(), empreinte()), so that it can hash a batch
//   of keys and read their slots ahead (lireEnAvance(), then lireCleEnAvance() and
//   lireTexteEnAvance() for a longer key) before it counts each (compter()); a small table
//   stays in the cache, where reading ahead only costs (vautLectureEnAvance()).
// - A table grows to twice its slots once three quarters are taken; its keys and their units
//   grow where they lie (base/carte.h).
// - Tables counted on several threads, each over its own ranges of the text, are merged with
//   TableMots::Fusion (coeur/fusiontable.h); fusionner(), that merge for two tables on one
//   thread, is defined there too, so that a file that merges includes that header.
#ifndef MOTS_TABLEMOTS_H
#define MOTS_TABLEMOTS_H

#include "base/annulation.h"
#include "base/parallele.h"
#include "base/tableaux.h"
#include "coeur/empreinte.h"
#include "coeur/tampon.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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
    void fusionner(TableMots &&autre); // in coeur/fusiontable.h, for it is made of the merge

    // The merge of many tables at once, on several threads: coeur/fusiontable.h.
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

#endif
