// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// 5. The counting engine as a whole against the counter a reader would write with Qt alone:
// QStringDecoder, QString::toLower(), a scan for word characters and a QHash of the words in
// order of first occurrence; on one thread, and on all of them (the text cut at spaces, one
// QHash a slice with QtConcurrent, merged in the order of the text), against the loader.
#include "pieces_p.h"

#include "coeur/comptage.h"
#include "lecture/chargementparallele.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <numeric>
#include <vector>

namespace
{

using namespace pieces;

// Words counted, in order of first occurrence.
struct ComptePlain {
    QHash<QString, qint64> comptes;
    QList<QString> ordre;

    void ajouter(const QString &mot, qint64 n = 1)
    {
        auto it = comptes.find(mot);
        if (it == comptes.end()) {
            comptes.insert(mot, n);
            ordre.append(mot);
        } else {
            *it += n;
        }
    }
};

bool caractereDeMot(QChar c)
{
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'_');
}

ComptePlain compterAvecQt(QByteArrayView octets)
{
    QStringDecoder decodeur(QStringConverter::Utf8);
    const QString texte = QString(decodeur(octets)).toLower();
    ComptePlain c;
    qsizetype debut = -1;
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        const bool dedans = i < texte.size() && caractereDeMot(texte[i]);
        if (dedans && debut < 0)
            debut = i;
        else if (!dedans && debut >= 0) {
            c.ajouter(texte.mid(debut, i - debut));
            debut = -1;
        }
    }
    return c;
}

// The text cut at spaces into a slice a thread, each counted apart, then merged in order.
ComptePlain compterAvecQtSurTous(const QByteArray &octets, int fils)
{
    std::vector<qsizetype> bornes{0};
    for (int t = 1; t < fils; ++t) {
        qsizetype b = std::max(bornes.back(), octets.size() * t / fils);
        while (b < octets.size() && octets[b] != ' ')
            ++b;
        bornes.push_back(b);
    }
    bornes.push_back(octets.size());
    std::vector<int> tranches(static_cast<size_t>(fils));
    std::iota(tranches.begin(), tranches.end(), 0);
    std::vector<ComptePlain> parTranche(static_cast<size_t>(fils));
    QtConcurrent::blockingMap(tranches, [&](int t) {
        parTranche[size_t(t)] = compterAvecQt(QByteArrayView(octets).sliced(
            bornes[size_t(t)], bornes[size_t(t) + 1] - bornes[size_t(t)]));
    });
    ComptePlain tout = std::move(parTranche[0]);
    for (size_t t = 1; t < parTranche.size(); ++t)
        for (const QString &mot : std::as_const(parTranche[t].ordre))
            tout.ajouter(mot, parTranche[t].comptes.value(mot));
    return tout;
}

qint64 somme(const PaireComptage &p)
{
    return std::accumulate(p.comptes.begin(), p.comptes.end(), qint64(0));
}

qint64 somme(const ComptePlain &c)
{
    qint64 s = 0;
    for (auto it = c.comptes.cbegin(); it != c.comptes.cend(); ++it)
        s += it.value();
    return s;
}

} // namespace

namespace pieces
{

void moteurContreQt(const QStringList &entrees, int fils)
{
    std::printf("\n5. The counting engine against a plain Qt counter (QStringDecoder, toLower, a "
                "QHash of the words in order): the words of the text counted\n");
    std::printf("%-18s %8s %10s %10s %10s %10s %9s %9s\n", "input", "MB", "mots 1", "Qt 1",
                "mots all", "Qt all", "Qt/mots 1", "all");
    for (const QString &entree : entrees) {
        const QByteArray octets = lireTout(entree);
        double meilleur[4] = {1e9, 1e9, 1e9, 1e9};
        for (int essai = 0; essai < kEssais; ++essai) {
            QElapsedTimer t;
            t.start();
            CompteurFrequences seul;
            seul.ajouterUtf8EnMinuscules(octets, true);
            seul.terminer();
            const PaireComptage motsSeul = seul.mots();
            meilleur[0] = std::min(meilleur[0], secondesDepuis(t));
            t.restart();
            const ComptePlain qtSeul = compterAvecQt(octets);
            meilleur[1] = std::min(meilleur[1], secondesDepuis(t));
            t.restart();
            CompteurFrequences tous;
            ChargeurParallele(fils).charger(ChargeurParallele::lectureMemoire(octets),
                                            octets.size(), tous);
            const PaireComptage motsTous = tous.mots();
            meilleur[2] = std::min(meilleur[2], secondesDepuis(t));
            t.restart();
            const ComptePlain qtTous = compterAvecQtSurTous(octets, fils);
            meilleur[3] = std::min(meilleur[3], secondesDepuis(t));
            if (motsSeul.taille() != qtSeul.ordre.size() || somme(motsSeul) != somme(qtSeul) ||
                motsTous.cles != motsSeul.cles || qtTous.ordre != qtSeul.ordre)
                qFatal("%s: the counters do not agree", qPrintable(entree));
        }
        std::printf("%-18s %8.1f %9.3fs %9.3fs %9.3fs %9.3fs %8.1fx %8.1fx\n",
                    qPrintable(QFileInfo(entree).fileName()), double(octets.size()) / 1e6,
                    meilleur[0], meilleur[1], meilleur[2], meilleur[3], meilleur[1] / meilleur[0],
                    meilleur[3] / meilleur[2]);
        std::fflush(stdout);
    }
}

} // namespace pieces
