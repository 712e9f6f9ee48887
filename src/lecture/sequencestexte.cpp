// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "lecture/sequencestexte.h"

#include "base/annulation.h"
#include "base/parallele.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <vector>

namespace sequencestexte
{

namespace
{

constexpr qint64 kTranche = qint64(1) << 20;
// Read past a slice's end to find where its last sequence ends, this many bytes at a time.
constexpr qint64 kRab = 4096;

// Where the first byte that opens a sequence lies in `octets` from `depuis`, or -1.
qsizetype ouverture(const QByteArray &octets, qsizetype depuis)
{
    for (qsizetype i = depuis; i < octets.size(); ++i)
        if (ouvreSequence(octets[i]))
            return i;
    return -1;
}

struct Tranche {
    SequencesUtf8 sequences;
    qint64 fin = 0; // where its bytes end in the text
    bool lu = true;
};

// Slice t: the bytes from the first that opens a sequence at or after its start (the text's
// first byte for the first slice), up to the first that does at or after its end, which the
// next slice starts at. A sequence never goes on past such a byte, so each slice tallies on its
// own what the whole does there.
Tranche releverTranche(const LectureTexte &lire, qint64 taille, qint64 jusqua, int t)
{
    Tranche r;
    const qint64 debut = qint64(t) * kTranche;
    const qint64 finPrevue = std::min(jusqua, debut + kTranche);
    QByteArray octets;
    const auto lireJusqua = [&](qint64 fin) {
        const qsizetype avant = octets.size();
        octets.resize(fin - debut);
        const qint64 n = lire(debut + avant, octets.data() + avant, fin - debut - avant);
        r.lu = r.lu && n == fin - debut - avant;
    };
    lireJusqua(std::min(taille, finPrevue + kRab));
    if (!r.lu)
        return r;
    const qsizetype premier = t == 0 ? 0 : ouverture(octets, 0);
    if (premier < 0 || premier >= finPrevue - debut) {
        r.fin = finPrevue; // continuation bytes only: the slice before takes them
        return r;
    }
    qsizetype dernier = ouverture(octets, finPrevue - debut);
    while (dernier < 0 && debut + octets.size() < taille) {
        const qsizetype deja = octets.size();
        lireJusqua(std::min(taille, debut + deja + kRab));
        if (!r.lu)
            return r;
        dernier = ouverture(octets, deja);
    }
    if (dernier < 0)
        dernier = octets.size();
    // Whatever follows these bytes opens a sequence, or nothing does: a sequence cut by their
    // end is invalid, as in the whole text.
    r.sequences = sequencesUtf8(QByteArrayView(octets).sliced(premier, dernier - premier));
    r.fin = debut + dernier;
    return r;
}

} // namespace

Releve releverSequences(const LectureTexte &lire, qint64 taille, qint64 jusqua, int fils,
                        const DrapeauAnnulation &arret)
{
    jusqua = std::min(jusqua, taille);
    const auto tranches = int(std::max<qint64>(1, (jusqua + kTranche - 1) / kTranche));
    std::vector<Tranche> releves(static_cast<size_t>(tranches));
    enParallele(tranches, fils, [&](int t) {
        arret.verifier();
        releves[size_t(t)] = releverTranche(lire, taille, jusqua, t);
    });
    Releve tout;
    for (const Tranche &r : releves) {
        tout.sequences += r.sequences;
        tout.lu = tout.lu && r.lu;
        tout.toutLeTexte = tout.toutLeTexte || r.fin >= taille;
    }
    return tout;
}

} // namespace sequencestexte
