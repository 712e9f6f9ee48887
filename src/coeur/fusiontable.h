// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The merge of tables of keys (coeur/tablemots.h) counted over texts that follow one another.
//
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
//
// # Layout
//
//   m_tables, m_blocs     the tables, and the stretches of the text (Bloc) in its order, each
//                         counted in one table: the keys that table first met there.
//   m_finsBlocs           for each table, where each of its stretches ends among its keys, and
//                         the stretch's place in the text: a key's stretch is found by a binary
//                         search (blocDe()).
//   m_locales             for each part, its keys (Locale): open addressing over Entree, with a
//                         hash of its own, for a part's hashes share the low bits that chose
//                         the part.
//   Entree                a key of a part: its hash, prefix and whole count so far, its length
//                         as in a slot, and where it was first met (table, key, stretch).
//   m_numeros             for each table and each of its keys: its place in the merged table
//                         where its first occurrence is in that table, kAucun elsewhere.
//   m_reportees           for each part, the keys whose run of slots would leave its stretches.
//   m_tout                the merged table.
//
// # Why
//
// - Parts by hash: the smallest table's slots are cut in m_parties stretches; in a table of
//   2^k times as many slots, the same stretch comes back every m_plusPetite slots, so that a
//   part reads only its own slots of every table, and the parts share no key and take no lock.
// - A key's first occurrence is the earliest of its stretches (avant()), and within one
//   stretch, counted in one table, the earliest of its numbers: the merged order is the text's.
// - The keys are copied in order in slices, each slice's place known from the counts of those
//   before it, on every thread, into arrays sized at once (Tampon::resize leaves them unset).
// - Placing writes only the part's own stretches of the merged table's slots: the parts run at
//   once without a lock, and the few keys whose run would cross into another part's stretch
//   wait for terminer().
#ifndef MOTS_FUSIONTABLE_H
#define MOTS_FUSIONTABLE_H

#include "base/annulation.h"
#include "base/parallele.h"
#include "base/tableaux.h"
#include "coeur/empreinte.h"
#include "coeur/tablemots.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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
        // The parts hold all they need: the tables' slots go.
        enParallele(nombreTables, fils, [&](int r) { m_tables[size_t(r)]->m_cases = Cases(); });
        enParallele(nombreTranches, fils, [&](int i) {
            Tranche &t = tranches[size_t(i)];
            const VecteurCompte<quint32> &numeros = m_numeros[t.table];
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
            VecteurCompte<quint32> &numeros = m_numeros[t.table];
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
        const VecteurCompte<Entree> &entrees = locale.entrees();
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
        for (const VecteurCompte<Entree> &reportees : m_reportees) {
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
        const VecteurCompte<Entree> &entrees() const { return m_entrees; }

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
            VecteurCompte<Entree> entrees(m_entrees.size() * 2, Entree{});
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

        VecteurCompte<Entree> m_entrees;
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
    std::vector<VecteurCompte<quint32>> m_numeros;
    std::vector<VecteurCompte<Entree>> m_reportees;
    TableMots m_tout;
};

// Two tables, on one thread: the merge with two tables and one part.
template <typename Unite> void TableMots<Unite>::fusionner(TableMots &&autre)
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

#endif
