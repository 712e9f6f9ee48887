// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "frequences.h"

#include "annulation.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>

namespace
{

// From this many keys on, sorting them on a thread of its own beside the writing pays.
constexpr size_t kClesPourUnFil = 1 << 16;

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

// The place of each key among them all, sorted. The keys are sorted four units at a time, as one
// number: all of them by their first four units, then each run of keys that share those by the
// next four, and so on. Each key is read once a step, not once a comparison.
std::vector<int> rangsParCle(const std::vector<CleComptee> &cles,
                             const DrapeauAnnulation *annulation)
{
    struct Entree {
        quint64 quatre; // four units of the key from the current step's place, 0 past its end
        int ligne;
    };
    constexpr qsizetype kParPas = 4;
    const auto lireQuatre = [&](int ligne, qsizetype depuis) {
        const QChar *const cle = cles[size_t(ligne)].debut;
        const qsizetype longueur = cles[size_t(ligne)].longueur;
        quint64 quatre = 0;
        for (qsizetype k = depuis; k < depuis + kParPas; ++k)
            quatre = (quatre << 16) | (k < longueur ? cle[k].unicode() : 0u);
        return quatre;
    };
    const size_t n = cles.size();
    std::vector<Entree> entrees(n);
    for (size_t ligne = 0; ligne < n; ++ligne)
        entrees[ligne] = Entree{lireQuatre(int(ligne), 0), int(ligne)};

    struct Tranche {
        size_t debut, fin;
        qsizetype depuis;
    };
    std::vector<Tranche> aTrier{{0, n, 0}};
    Guetteur guetter(annulation);
    while (!aTrier.empty()) {
        const Tranche t = aTrier.back();
        aTrier.pop_back();
        const auto debut = entrees.begin() + qsizetype(t.debut);
        const auto fin = entrees.begin() + qsizetype(t.fin);
        if (t.depuis > 0)
            for (auto it = debut; it != fin; ++it)
                it->quatre = lireQuatre(it->ligne, t.depuis);
        std::sort(debut, fin, [&guetter](const Entree &a, const Entree &b) {
            guetter();
            return a.quatre < b.quatre;
        });
        // Keys that share these units and go on past them (no unit word is 0) are told apart
        // by the next ones; keys that ended in them would be equal, and keys are distinct.
        for (auto i = debut; i != fin;) {
            auto j = i + 1;
            while (j != fin && j->quatre == i->quatre)
                ++j;
            if (j - i > 1 && (i->quatre & 0xFFFF) != 0)
                aTrier.push_back(
                    {size_t(i - entrees.begin()), size_t(j - entrees.begin()), t.depuis + kParPas});
            i = j;
        }
    }
    std::vector<int> rangs(n);
    for (size_t rang = 0; rang < n; ++rang)
        rangs[size_t(entrees[rang].ligne)] = int(rang);
    return rangs;
}

} // namespace

QString texteCompte(qint64 compte)
{
    QString texte(longueurCompte(compte), Qt::Uninitialized);
    ecrireCompte(texte.data(), compte);
    return texte;
}

std::vector<qsizetype> ordreParCompte(const qint64 *comptes, qsizetype nombre,
                                      const DrapeauAnnulation *annulation)
{
    // A stable counting sort: the counts below kSeaux go into one bucket each, the few above
    // are sorted apart and come first. Each pass is linear and looks at the flag as it goes.
    constexpr qint64 kSeaux = 1 << 16;
    const auto n = size_t(nombre);
    std::vector<qsizetype> grands;
    std::vector<qsizetype> debuts(size_t(kSeaux), 0);
    Guetteur guetter(annulation);
    for (size_t i = 0; i < n; ++i) {
        guetter();
        const qint64 c = std::max<qint64>(comptes[i], 0);
        if (c >= kSeaux)
            grands.push_back(qsizetype(i));
        else
            ++debuts[size_t(c)];
    }
    std::stable_sort(grands.begin(), grands.end(),
                     [comptes](qsizetype a, qsizetype b) { return comptes[a] > comptes[b]; });
    auto place = qsizetype(grands.size());
    for (qint64 c = kSeaux - 1; c >= 0; --c) {
        const qsizetype dans = debuts[size_t(c)];
        debuts[size_t(c)] = place;
        place += dans;
    }
    std::vector<qsizetype> ordre(n);
    std::copy(grands.begin(), grands.end(), ordre.begin());
    for (size_t i = 0; i < n; ++i) {
        guetter();
        const qint64 c = std::max<qint64>(comptes[i], 0);
        if (c < kSeaux)
            ordre[size_t(debuts[size_t(c)]++)] = qsizetype(i);
    }
    return ordre;
}

TableFrequences composerTable(QLatin1StringView entete, const std::vector<CleComptee> &cles,
                              const DrapeauAnnulation *annulation)
{
    const std::vector<qsizetype> ordre = [&] {
        std::vector<qint64> comptes(cles.size());
        for (size_t i = 0; i < cles.size(); ++i)
            comptes[i] = cles[i].compte;
        return ordreParCompte(comptes.data(), qsizetype(comptes.size()), annulation);
    }();

    // The keys are sorted on a thread of their own while the text is written; a small table
    // is not worth a thread.
    std::vector<int> rangs;
    std::exception_ptr echecRangs;
    std::unique_ptr<QThread> fil;
    if (cles.size() >= kClesPourUnFil) {
        fil.reset(QThread::create([&] {
            try {
                rangs = rangsParCle(cles, annulation);
            } catch (...) {
                echecRangs = std::current_exception();
            }
        }));
        fil->start();
        if (!fil->isRunning() && !fil->isFinished())
            fil.reset(); // no thread to be had: the keys are sorted below
    }
    // However the text's writing ends, the sort has ended before what it writes goes.
    const auto attendre = qScopeGuard([&fil] {
        if (fil)
            fil->wait();
    });

    TableFrequences table;
    qsizetype taille = entete.size();
    for (const CleComptee &c : cles)
        taille += c.longueur + 1 + longueurCompte(c.compte) + 2;
    table.texte.resize(taille);
    Guetteur guetter(annulation, 1 << 12);
    QChar *const base = table.texte.data();
    QChar *sortie = base;
    for (const char c : entete)
        *sortie++ = QLatin1Char(c);
    for (size_t ligne = 0; ligne < ordre.size(); ++ligne) {
        guetter();
        const CleComptee &c = cles[size_t(ordre[ligne])];
        sortie = std::copy_n(c.debut, c.longueur, sortie);
        *sortie++ = u'\t';
        sortie = ecrireCompte(sortie, c.compte);
        *sortie++ = u'\r';
        *sortie++ = u'\n';
    }
    if (fil) {
        fil->wait();
        if (echecRangs)
            std::rethrow_exception(echecRangs);
    } else {
        rangs = rangsParCle(cles, annulation);
    }
    table.rangsCles.resize(ordre.size());
    for (size_t ligne = 0; ligne < ordre.size(); ++ligne)
        table.rangsCles[ligne] = rangs[size_t(ordre[ligne])];
    return table;
}
