// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The first section of `mots-bench --pieces`: the table of keys against QHash, the standard
// library's map and, where it is installed, abseil's, each counting the same words.
#include "pieces_p.h"

#include "coeur/comptage.h"
#include "coeur/tablemots.h"

#include <QFileInfo>
#include <QHash>

#ifdef MOTS_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace pieces
{
namespace
{

// ---------------------------------------------------------------------------------------------
// 1. The table of keys.

// The words of a text in lower case, cut as the program cuts them, one after the other. The
// text ends with room for a key's prefix to be read past its end.
struct SuiteMots {
    // Cut in this lower-cased form, so the offsets in mots refer to it; anything added later must
    // go at the end.
    QString texte;
    std::vector<std::pair<quint32, quint32>> mots; // where each starts, and its length
    // What CompteurFrequences finds in the same text, the answer each table's run is checked
    // against.
    qsizetype distinctsCompteur = 0;
    quint64 empreinteCompteur = 0;
};

bool uniteDeMot(char16_t u)
{
    // Tested before the QChar categories, so a character outside the basic plane ends a word even
    // when it is a letter.
    if (QChar::isSurrogate(u))
        return false;
    const QChar c(u);
    return c.isLetterOrNumber() || c.isMark() || u == u'_';
}

// What the keys and counts in order of first occurrence hash to.
struct Empreinte {
    quint64 h = 0;
    void ajouter(const char16_t *cle, size_t longueur, qint64 compte)
    {
        // The running value is multiplied before the new key is mixed in, so the result depends on
        // the order as well as on the keys and counts. qHash keeps its default seed, so equal
        // words hash alike whichever string type held them.
        h = h * 1000003 ^ qHash(QStringView(cle, qsizetype(longueur))) ^ (quint64(compte) << 20);
    }
};

SuiteMots decouper(const QString &chemin)
{
    SuiteMots s;
    s.texte = QString::fromUtf8(lireTout(chemin)).toLower();
    const qsizetype n = s.texte.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(s.texte.constData());
    // In "le chat" the space is skipped by the first branch and the words come out as (0, 2) and
    // (3, 4).
    for (qsizetype i = 0; i < n;) {
        if (!uniteDeMot(u[i])) {
            ++i;
            continue;
        }
        const qsizetype debut = i;
        while (i < n && uniteDeMot(u[i]))
            ++i;
        s.mots.emplace_back(quint32(debut), quint32(i - debut));
    }
    // The program's own count, for what every table must give.
    CompteurFrequences compteur;
    compteur.ajouter(s.texte);
    compteur.terminer();
    const PaireComptage mots = compteur.mots();
    s.distinctsCompteur = mots.taille();
    Empreinte e;
    for (qsizetype i = 0; i < mots.taille(); ++i)
        e.ajouter(reinterpret_cast<const char16_t *>(mots.cles[i].constData()),
                  size_t(mots.cles[i].size()), mots.comptes[i]);
    s.empreinteCompteur = e.h;
    // Comes last because the append may move the buffer that u points into. The offsets still
    // hold, since only the end grows.
    s.texte.append(QString(8, QChar(0)));
    return s;
}

struct ResultatTable {
    double secondes = 0;
    // The table's own figure for TableMots, the growth of the heap for the other structures.
    qint64 octets = 0;
    qsizetype distincts = 0;
    quint64 empreinte = 0;
};

const char16_t *unites(const SuiteMots &s)
{
    return reinterpret_cast<const char16_t *>(s.texte.constData());
}

// Works in two passes over each batch, so that the hash of a word further on is already known when
// its slot is to be read ahead.
ResultatTable avecTableMots(const SuiteMots &s)
{
    ResultatTable r;
    QElapsedTimer t;
    t.start();
    TableMots<char16_t> table;
    // As the counting engine goes: the prefixes and hashes of a batch, then the batch counted,
    // the slots read ahead.
    struct Jeton {
        TableMots<char16_t>::Prefixe prefixe;
        quint64 empreinte;
    };
    constexpr size_t kLot = 256;
    constexpr size_t kAvance = 12;
    Jeton jetons[kLot];
    const char16_t *const texte = unites(s);
    // The last batch may be short: 600 words go as 256, 256 and 88.
    for (size_t d = 0; d < s.mots.size(); d += kLot) {
        const size_t n = std::min(kLot, s.mots.size() - d);
        for (size_t j = 0; j < n; ++j) {
            const auto [debut, longueur] = s.mots[d + j];
            jetons[j].prefixe = TableMots<char16_t>::lirePrefixe(texte + debut, longueur);
            jetons[j].empreinte =
                TableMots<char16_t>::empreinte(jetons[j].prefixe, texte + debut, longueur);
        }
        // Asked once a batch, so the inner loop tests only a local boolean.
        const bool lireEnAvance = table.vautLectureEnAvance();
        for (size_t j = 0; j < n; ++j) {
            // In a full batch, j = 0 asks for the slot of word 12 and j = 243 for that of word
            // 255. The first 12 words of a batch go without, as their hashes were not ready during
            // the batch before.
            if (lireEnAvance && j + kAvance < n)
                table.lireEnAvance(jetons[j + kAvance].empreinte);
            const auto [debut, longueur] = s.mots[d + j];
            table.compter(jetons[j].prefixe, jetons[j].empreinte, texte + debut, longueur, 1);
        }
    }
    // Gathering the counts belongs to the timed work; the fingerprint below does not.
    const auto comptes = table.comptes(1);
    r.secondes = secondesDepuis(t);
    r.octets = table.octets() + qint64(comptes.capacity() * sizeof(qint64));
    r.distincts = table.taille();
    Empreinte e;
    for (qsizetype n = 0; n < table.taille(); ++n)
        e.ajouter(table.cle(n), size_t(table.longueur(n)), comptes[size_t(n)]);
    r.empreinte = e.h;
    return r;
}

ResultatTable avecQHash(const SuiteMots &s)
{
    ResultatTable r;
    // Read before the containers exist, so that the difference covers the map, the list of keys
    // and the counts together.
    const qint64 avant = octetsTas();
    QElapsedTimer t;
    t.start();
    {
        // Gives the rank of a word, not its count. The rank indexes cles and comptes, which keep
        // the order of first occurrence that a hash map loses.
        QHash<QString, qint64> index;
        QList<QString> cles;
        std::vector<qint64> comptes;
        const QChar *const texte = s.texte.constData();
        for (const auto &[debut, longueur] : s.mots) {
            // The word looked up in place; a new one is copied.
            const QString vue = QString::fromRawData(texte + debut, qsizetype(longueur));
            const auto it = index.constFind(vue);
            if (it != index.cend()) {
                ++comptes[size_t(*it)];
                continue;
            }
            // This constructor copies the characters, and the map and the list then share that one
            // copy. Inserting vue instead would leave the map pointing into the text.
            const QString cle(texte + debut, qsizetype(longueur));
            index.insert(cle, qint64(cles.size()));
            cles.push_back(cle);
            comptes.push_back(1);
        }
        r.secondes = secondesDepuis(t);
        // Must be read while the containers live: past the closing brace their memory has been
        // given back.
        r.octets = octetsTas() - avant;
        r.distincts = cles.size();
        Empreinte e;
        for (qsizetype n = 0; n < cles.size(); ++n)
            e.ajouter(reinterpret_cast<const char16_t *>(cles[n].constData()),
                      size_t(cles[n].size()), comptes[size_t(n)]);
        r.empreinte = e.h;
    }
    return r;
}

ResultatTable avecUnorderedMap(const SuiteMots &s)
{
    ResultatTable r;
    const qint64 avant = octetsTas();
    QElapsedTimer t;
    t.start();
    {
        std::unordered_map<std::u16string, qint64> index;
        std::vector<const std::u16string *> cles; // the map's nodes do not move
        std::vector<qint64> comptes;
        const char16_t *const texte = unites(s);
        // One buffer serves all the lookups, and assign() allocates only when a word needs more
        // room than it already has.
        std::u16string cle;
        for (const auto &[debut, longueur] : s.mots) {
            cle.assign(texte + debut, longueur);
            const auto it = index.find(cle);
            if (it != index.end()) {
                ++comptes[size_t(it->second)];
                continue;
            }
            // The rank is the size of cles before the push below: 0 for the first word, 1 for the
            // next new one. Keeping a pointer to the key in the map avoids a further copy of the
            // word.
            const auto place = index.emplace(cle, qint64(cles.size())).first;
            cles.push_back(&place->first);
            comptes.push_back(1);
        }
        r.secondes = secondesDepuis(t);
        r.octets = octetsTas() - avant;
        r.distincts = qsizetype(cles.size());
        Empreinte e;
        for (size_t n = 0; n < cles.size(); ++n)
            e.ajouter(cles[n]->data(), cles[n]->size(), comptes[n]);
        r.empreinte = e.h;
    }
    return r;
}

#ifdef MOTS_BENCH_ABSL
ResultatTable avecFlatHashMap(const SuiteMots &s)
{
    ResultatTable r;
    const qint64 avant = octetsTas();
    QElapsedTimer t;
    t.start();
    {
        absl::flat_hash_map<std::u16string, qint64> index;
        std::vector<qint64> comptes;
        const char16_t *const texte = unites(s);
        std::u16string cle;
        for (const auto &[debut, longueur] : s.mots) {
            cle.assign(texte + debut, longueur);
            const auto it = index.find(cle);
            if (it != index.end()) {
                ++comptes[size_t(it->second)];
                continue;
            }
            // No list of keys exists yet, so the size of comptes gives the next rank.
            index.emplace(cle, qint64(comptes.size()));
            comptes.push_back(1);
        }
        // The keys move as the map grows: their order is read once it is full.
        std::vector<const std::u16string *> cles(comptes.size());
        // The ranks run from 0 without gaps, one for each key, so this pass fills every pointer.
        // It falls within the measured time and memory.
        for (const auto &[k, n] : index)
            cles[size_t(n)] = &k;
        r.secondes = secondesDepuis(t);
        r.octets = octetsTas() - avant;
        r.distincts = qsizetype(cles.size());
        Empreinte e;
        for (size_t n = 0; n < cles.size(); ++n)
            e.ajouter(cles[n]->data(), cles[n]->size(), comptes[n]);
        r.empreinte = e.h;
    }
    return r;
}
#endif

} // namespace

void tableDesCles(const QStringList &entrees)
{
    struct Candidat {
        const char *nom;
        ResultatTable (*mesurer)(const SuiteMots &);
    };
    // TableMots has to stay first: the last column divides by the time of meilleurs[0].
    const std::vector<Candidat> candidats = {
        {"TableMots<char16_t>", avecTableMots},
        {"QHash<QString,qint64>", avecQHash},
        {"std::unordered_map<u16string>", avecUnorderedMap},
#ifdef MOTS_BENCH_ABSL
        {"absl::flat_hash_map<u16string>", avecFlatHashMap},
#endif
    };
    std::printf("\n1. Table of keys: every word of the text counted, keys and counts in order of "
                "first occurrence (one thread)\n");
    std::printf("%-18s %10s %9s  %-31s %8s %9s %7s %8s\n", "input", "words", "distinct",
                "structure", "s", "Mwords/s", "B/key", "vs mots");
    for (const QString &entree : entrees) {
        const SuiteMots s = decouper(entree);
        std::vector<ResultatTable> meilleurs(candidats.size());
        // Each round runs the candidates in turn, so a slow spell of the machine is less likely to
        // fall on all the tries of a single one.
        for (int essai = 0; essai < kEssais; ++essai) {
            for (size_t c = 0; c < candidats.size(); ++c) {
                const ResultatTable r = candidats[c].mesurer(s);
                // Checked on each run, before its time can be kept: a structure that miscounts or
                // loses the order ends the program instead of getting a line in the table.
                if (r.distincts != s.distinctsCompteur || r.empreinte != s.empreinteCompteur)
                    qFatal("%s: %s does not give the program's keys and counts", qPrintable(entree),
                           candidats[c].nom);
                // The first round is kept as it is, since a default result holds 0 seconds, which
                // no run could beat.
                if (essai == 0 || r.secondes < meilleurs[c].secondes)
                    meilleurs[c] = r;
            }
        }
        // For 10 million words in 0.5 s this prints 20.0 Mwords/s, and 2.00x if TableMots took
        // 0.25 s: above 1 means slower. A text without words has its bytes divided by 1, not 0.
        for (size_t c = 0; c < candidats.size(); ++c) {
            const ResultatTable &r = meilleurs[c];
            std::printf("%-18s %10zu %9lld  %-31s %8.3f %9.1f %7.1f %7.2fx\n",
                        c == 0 ? qPrintable(QFileInfo(entree).fileName()) : "", s.mots.size(),
                        qint64(r.distincts), candidats[c].nom, r.secondes,
                        double(s.mots.size()) / r.secondes / 1e6,
                        double(r.octets) / double(std::max<qsizetype>(1, r.distincts)),
                        r.secondes / meilleurs[0].secondes);
        }
        std::fflush(stdout);
    }
}

} // namespace pieces
