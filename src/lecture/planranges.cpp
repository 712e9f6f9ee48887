// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Where the ranges start; why a separator is a safe place to cut is told in
// chargementparallele.cpp.
#include "lecture/planranges.h"

#include "base/annulation.h"
#include "base/parallele.h"
#include "coeur/separateurs.h"

#include <algorithm>

namespace decoupage
{

namespace
{

// The bytes read at once while looking for where a range starts.
constexpr qint64 kTailleRecherche = 1 << 16;

// Whether a range can start at the unit at `p`: a separator below 0x80.
bool separateurA(const uchar *p, Encodage e)
{
    const int unite = octetsParUnite(e);
    char32_t u = 0;
    for (int i = 0; i < unite; ++i)
        u |= char32_t(p[i]) << (8 * (grandBoutiste(e) ? unite - 1 - i : i));
    return u < 0x80 && separateurs::separe(uchar(u));
}

// The text's first unit from `depart` (a multiple of the unit) up to `taille` where a range can
// start, or `taille` where there is none. Returns -1 on a read error.
// The reads start short, for a separator is usually near, and grow up to kTailleRecherche, and
// the buffer with them.
qint64 debutDeRange(const LectureTexte &lire, qint64 depart, qint64 taille, Encodage e,
                    const DrapeauAnnulation &arret)
{
    std::vector<char> tampon;
    for (qint64 p = depart, aLire = 256; p < taille;
         aLire = std::min<qint64>(2 * aLire, kTailleRecherche)) {
        arret.verifier();
        if (qint64(tampon.size()) < aLire)
            tampon.resize(size_t(aLire));
        const qint64 n = lire(p, tampon.data(), std::min(aLire, taille - p));
        if (n <= 0)
            return -1;
        const auto *octets = reinterpret_cast<const uchar *>(tampon.data());
        qint64 i = 0;
        if (octetsParUnite(e) == 1) {
            for (; i + 32 <= n; i += 32)
                if (const quint32 m = separateurs::masque(octets + i))
                    return p + i + qCountTrailingZeroBits(m);
        }
        for (const int unite = octetsParUnite(e); i + unite <= n; i += unite)
            if (separateurA(octets + i, e))
                return p + i;
        if (i == 0)
            break; // less than a unit left: the last range takes it
        p += i;
    }
    return taille;
}

// Where the ranges are aimed to start, after the first one.
std::vector<qint64> visees(qint64 taille, int fils, qint64 tailleRange, const Plan &plan)
{
    std::vector<qint64> v;
    if (tailleRange > 0) {
        // Even shares of about the size asked for.
        const qint64 nombre = std::max<qint64>(1, taille / tailleRange);
        for (qint64 i = 1; i < nombre; ++i)
            v.push_back(taille * i / nombre);
        return v;
    }
    if (plan.compteursMax == 1)
        return v; // one counter: one range, counted on the calling thread
    // The first ranges are long; the next ones shorter and shorter, taken by whichever
    // counter is free, so that the counters all end about together. They are cut for
    // every thread, for every worker may count: each range goes to a counter that is
    // free, and a counter keeps its keys from one range to the next.
    for (qint64 p = 0;;) {
        p += std::max(taillesChargement::kTailleMinEtendue, (taille - p) / (2 * qint64(fils)));
        if (p >= taille)
            return v;
        v.push_back(p);
    }
}

// A plan that could not be made, and why.
Plan manque(ChargeurTexte::Issue issue)
{
    Plan plan;
    plan.issue = issue;
    return plan;
}

} // namespace

Plan planifier(const LectureTexte &lire, qint64 taille, int fils, qint64 tailleRange,
               const DrapeauAnnulation &arret)
{
    Plan plan;
    // The encoding comes from the first four bytes, the length of the longest mark.
    char debut[4] = {};
    const qint64 lusDebut = taille > 0 ? lire(0, debut, std::min<qint64>(4, taille)) : 0;
    if (lusDebut < std::min<qint64>(4, taille))
        return manque(ChargeurTexte::Issue::ErreurLecture);
    plan.encodage = ChargeurTexte::encodagePour(QByteArrayView(debut, lusDebut));
    // By default each counter gets at least kTailleMinRange bytes: the first megabytes that a
    // counter reads, where most keys are new to it, cost several times as much as the later
    // ones, so that more counters came out slower. Where most keys are new anyway (a word
    // list), that holds for every megabyte, and the counters let every worker count.
    plan.compteursMax =
        tailleRange > 0
            ? fils
            : int(std::clamp<qint64>(taille / taillesChargement::kTailleMinRange, 1, fils));

    // Where the ranges start: each at the first separator from where it is aimed at.
    const qint64 unite = octetsParUnite(plan.encodage);
    const std::vector<qint64> v = visees(taille, fils, tailleRange, plan);
    // Each start is looked for up to where the next one is aimed at (where none lies before
    // it, the range before goes on), so that no byte is looked at twice; all at once, on every
    // thread, so that a file that the system has not read yet is read at all those places at
    // once rather than one after the other.
    std::vector<qint64> trouves(v.size());
    try {
        enParallele(int(v.size()), fils, [&](int k) {
            const auto i = size_t(k);
            const qint64 depart = v[i] - v[i] % unite;
            const qint64 limite = i + 1 < v.size() ? v[i + 1] - v[i + 1] % unite : taille;
            trouves[i] = debutDeRange(lire, depart, limite, plan.encodage, arret);
            if (trouves[i] >= limite)
                trouves[i] = taille; // no start here
        });
    } catch (const Annulation &) {
        return manque(ChargeurTexte::Issue::Annule);
    }
    std::vector<qint64> debuts{0};
    for (const qint64 d : trouves) {
        if (d < 0)
            return manque(ChargeurTexte::Issue::ErreurLecture);
        if (d > debuts.back() && d < taille)
            debuts.push_back(d);
    }
    plan.ranges.resize(debuts.size());
    for (size_t i = 0; i < debuts.size(); ++i) {
        plan.ranges[i].debut = debuts[i];
        plan.ranges[i].fin = i + 1 < debuts.size() ? debuts[i + 1] : taille;
    }
    return plan;
}

} // namespace decoupage
