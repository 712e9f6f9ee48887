// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "coeur/frequences.h"

#include "base/annulation.h"
#include "base/parallele.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

// Rows, or keys, worth a thread of their own.
constexpr qint64 kParTranche = 1 << 13;
// Units of a text worth encoding on a thread of their own.
constexpr qint64 kUnitesParTranche = 1 << 18;

// Writes a count with leading zeros to at least four digits; returns the end of what it wrote.
QChar *ecrireCompte(QChar *sortie, qint64 compte)
{
    char16_t chiffres[20];
    int n = 0;
    auto reste = quint64(std::max<qint64>(compte, 0));
    do {
        chiffres[n++] = char16_t(u'0' + reste % 10);
        reste /= 10;
    } while (reste > 0);
    for (int i = n; i < 4; ++i)
        *sortie++ = u'0';
    while (n > 0)
        *sortie++ = chiffres[--n];
    return sortie;
}

qsizetype longueurCompte(qint64 compte)
{
    qsizetype n = 1;
    for (auto reste = quint64(std::max<qint64>(compte, 0)); reste >= 10; reste /= 10)
        ++n;
    return std::max<qsizetype>(n, 4);
}

} // namespace

QString texteCompte(qint64 compte)
{
    QString texte(longueurCompte(compte), Qt::Uninitialized);
    ecrireCompte(texte.data(), compte);
    return texte;
}

namespace
{

// The keys worth a slice of their own in the sort by count.
constexpr qint64 kComptesParTranche = 1 << 15;

// The places of the keys from 0 up to `nombre` sorted by count, highest first; equal counts keep
// their order. A stable counting sort: the counts below kSeaux go into one bucket each, the few
// above are sorted apart and come first. On up to `fils` threads, the keys are cut in slices,
// each counting its keys into buckets of its own, then placing them: in each bucket, a slice's
// keys come after those of the slices before. Each pass is linear and looks at the flag as it
// goes.
template <typename Compte>
VecteurSansValeurInitiale<qsizetype>
ordonnerParCompte(size_t nombre, Compte compte, const DrapeauAnnulation *annulation, int fils)
{
    constexpr qint64 kSeaux = 1 << 16;
    const int tranches = tranchesPour(qint64(nombre), kComptesParTranche, fils);
    const auto bornes = [&](int t) { return bornesTranche(nombre, t, tranches); };
    const auto positif = [&](size_t i) { return std::max<qint64>(compte(i), 0); };
    // For each slice, how many of its keys have each count below kSeaux; then where the next of
    // them goes.
    std::vector<std::vector<qsizetype>> places(static_cast<size_t>(tranches));
    std::vector<std::vector<qsizetype>> grands(static_cast<size_t>(tranches));
    enParallele(tranches, fils, [&](int t) {
        Guetteur guetter(annulation);
        std::vector<qsizetype> &ici = places[size_t(t)];
        ici.assign(size_t(kSeaux), 0);
        const auto [debut, fin] = bornes(t);
        for (size_t i = debut; i < fin; ++i) {
            guetter();
            const qint64 c = positif(i);
            if (c >= kSeaux)
                grands[size_t(t)].push_back(qsizetype(i));
            else
                ++ici[size_t(c)];
        }
    });
    std::vector<qsizetype> tousGrands;
    for (const std::vector<qsizetype> &g : grands)
        tousGrands.insert(tousGrands.end(), g.begin(), g.end());
    std::stable_sort(tousGrands.begin(), tousGrands.end(), [&](qsizetype a, qsizetype b) {
        return compte(size_t(a)) > compte(size_t(b));
    });
    auto place = qsizetype(tousGrands.size());
    for (qint64 c = kSeaux - 1; c >= 0; --c) {
        for (std::vector<qsizetype> &ici : places) {
            const qsizetype dans = ici[size_t(c)];
            ici[size_t(c)] = place;
            place += dans;
        }
    }
    VecteurSansValeurInitiale<qsizetype> ordre(nombre);
    std::copy(tousGrands.begin(), tousGrands.end(), ordre.begin());
    enParallele(tranches, fils, [&](int t) {
        Guetteur guetter(annulation);
        std::vector<qsizetype> &ici = places[size_t(t)];
        const auto [debut, fin] = bornes(t);
        for (size_t i = debut; i < fin; ++i) {
            guetter();
            const qint64 c = positif(i);
            if (c < kSeaux)
                ordre[size_t(ici[size_t(c)]++)] = qsizetype(i);
        }
    });
    return ordre;
}

} // namespace

std::vector<qsizetype> ordreParCompte(const qint64 *comptes, qsizetype nombre,
                                      const DrapeauAnnulation *annulation)
{
    const VecteurSansValeurInitiale<qsizetype> ordre = ordonnerParCompte(
        size_t(nombre), [comptes](size_t i) { return comptes[i]; }, annulation, 1);
    return std::vector<qsizetype>(ordre.begin(), ordre.end());
}

TableFrequences composerTable(QLatin1StringView entete, const ClesComptees &cles,
                              const DrapeauAnnulation *annulation, int fils)
{
    const VecteurSansValeurInitiale<qsizetype> ordre = ordonnerParCompte(
        cles.size(), [&cles](size_t i) { return cles[i].compte; }, annulation, fils);

    // The rows are written in slices, each on a thread, once the length of each is known.
    const size_t lignes = ordre.size();
    const int tranches = tranchesPour(qint64(lignes), kParTranche, fils);
    const auto bornes = [&](int t) { return bornesTranche(lignes, t, tranches); };
    std::vector<qsizetype> debuts(size_t(tranches) + 1, 0);
    std::vector<qint64> occurrences(size_t(tranches), 0);
    std::vector<std::vector<int>> debutsComptes(static_cast<size_t>(tranches));
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornes(t);
        qsizetype taille = 0;
        for (size_t ligne = debut; ligne < fin; ++ligne) {
            const CleComptee &c = cles[size_t(ordre[ligne])];
            taille += c.longueur + 1 + longueurCompte(c.compte) + 2;
            occurrences[size_t(t)] += c.compte;
            if (ligne == 0 || cles[size_t(ordre[ligne - 1])].compte != c.compte)
                debutsComptes[size_t(t)].push_back(int(ligne));
        }
        debuts[size_t(t) + 1] = taille;
    });
    debuts[0] = entete.size();
    for (size_t t = 1; t < debuts.size(); ++t)
        debuts[t] += debuts[t - 1];

    TableFrequences table;
    for (const qint64 n : occurrences)
        table.occurrences += n;
    for (const std::vector<int> &d : debutsComptes)
        table.debutsComptes.insert(table.debutsComptes.end(), d.begin(), d.end());
    table.texte.resize(debuts.back());
    QChar *const base = table.texte.data();
    for (qsizetype i = 0; i < entete.size(); ++i)
        base[i] = QLatin1Char(entete[i]);
    table.reperes.resize((lignes + size_t(TableFrequences::kPasReperes) - 1) /
                         size_t(TableFrequences::kPasReperes));
    table.debutsCourts.resize(lignes);
    enParallele(tranches, fils, [&](int t) {
        Guetteur guetter(annulation, 1 << 12);
        const auto [debut, fin] = bornes(t);
        QChar *sortie = base + debuts[size_t(t)];
        for (size_t ligne = debut; ligne < fin; ++ligne) {
            guetter();
            if (ligne % size_t(TableFrequences::kPasReperes) == 0)
                table.reperes[ligne / size_t(TableFrequences::kPasReperes)] = sortie - base;
            table.debutsCourts[ligne] = quint32(sortie - base);
            const CleComptee &c = cles[size_t(ordre[ligne])];
            sortie = std::copy_n(c.debut, c.longueur, sortie);
            *sortie++ = u'\t';
            sortie = ecrireCompte(sortie, c.compte);
            *sortie++ = u'\r';
            *sortie++ = u'\n';
        }
    });

    table.nombreLignes = qsizetype(lignes);
    // A stretch of rows of 2^32 characters or more: its places do not fit in 32 bits.
    for (size_t r = 0; r < table.reperes.size(); ++r) {
        const qsizetype fin =
            r + 1 < table.reperes.size() ? table.reperes[r + 1] : table.texte.size();
        if (fin - table.reperes[r] > qsizetype(std::numeric_limits<quint32>::max())) {
            table.debutsLongs.resize(lignes);
            qsizetype ligne = 0;
            table.parcourirLignes([&](const QChar *cle, const QChar *) {
                table.debutsLongs[size_t(ligne++)] = cle - base;
            });
            table.debutsCourts = {};
            break;
        }
    }
    return table;
}

QByteArray enUtf8(QStringView texte, int fils)
{
    const int tranches = tranchesPour(texte.size(), kUnitesParTranche, fils);
    if (tranches == 1)
        return texte.toUtf8();
    // Each slice but the last ends after a line feed: no slice then ends inside a surrogate
    // pair, and each encodes on its own to what the whole text gives there.
    std::vector<qsizetype> debuts(size_t(tranches) + 1, texte.size());
    debuts[0] = 0;
    for (int t = 1; t < tranches; ++t) {
        const qsizetype depart = std::max(debuts[size_t(t) - 1], texte.size() * t / tranches);
        const qsizetype saut = texte.indexOf(u'\n', depart);
        debuts[size_t(t)] = saut < 0 ? texte.size() : saut + 1;
    }
    // The slices are encoded apart, then copied into the whole, all on several threads: the
    // whole's memory too is taken by all of them.
    std::vector<QByteArray> morceaux(static_cast<size_t>(tranches));
    enParallele(tranches, fils, [&](int t) {
        QByteArray &morceau = morceaux[size_t(t)];
        morceau =
            texte.sliced(debuts[size_t(t)], debuts[size_t(t) + 1] - debuts[size_t(t)]).toUtf8();
        morceau.squeeze(); // room for three bytes a unit was taken; the rest goes back at once
    });
    std::vector<qsizetype> places(size_t(tranches) + 1, 0);
    for (int t = 0; t < tranches; ++t)
        places[size_t(t) + 1] = places[size_t(t)] + morceaux[size_t(t)].size();
    QByteArray tout(places.back(), Qt::Uninitialized);
    char *const destination = tout.data();
    enParallele(tranches, fils, [&](int t) {
        QByteArray &morceau = morceaux[size_t(t)];
        if (!morceau.isEmpty())
            std::memcpy(destination + places[size_t(t)], morceau.constData(),
                        size_t(morceau.size()));
        morceau = QByteArray();
    });
    return tout;
}
