// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The order of a table's keys (coeur/ordrecles.h), which a sort by the key column follows: as
// QString::compare() orders them, the same on any number of threads, stopped by its flag.
#include "base/annulation.h"
#include "coeur/comptage.h"
#include "coeur/ordrecles.h"
#include "echantillons.h"

#include <QTest>

#include <algorithm>
#include <vector>

class TstOrdreCles : public QObject
{
    Q_OBJECT

private slots:
    void ordreDesCles();
    void ordreSurPlusieursFils_data();
    void ordreSurPlusieursFils();
    void ordreAnnule();
};

// The places by key follow QString::compare(): keys that share their first four units, or
// eight, a key that starts another, accents and scripts past ASCII.
void TstOrdreCles::ordreDesCles()
{
    const QStringList cles = {QStringLiteral("abcdefghij"),
                              QStringLiteral("abcd"),
                              QStringLiteral("abcdefgh"),
                              QStringLiteral("abcdefghia"),
                              QStringLiteral("abc"),
                              QStringLiteral("abcdefghiz"),
                              QStringLiteral("b"),
                              QStringLiteral("abcdefgha"),
                              QStringLiteral("été"),
                              QStringLiteral("ete"),
                              QStringLiteral("λόγος"),
                              QStringLiteral("abcdz"),
                              QStringLiteral("a_b"),
                              QStringLiteral("a0"),
                              QStringLiteral("abcdefghijklmnopq"),
                              QStringLiteral("abcdefghijklmnop")};
    ClesComptees entrees;
    for (qsizetype i = 0; i < cles.size(); ++i)
        entrees.push_back({cles[i].constData(), cles[i].size(), 1});
    const std::vector<int> ordre = ordreParCle(entrees);
    QStringList parRang(cles.size());
    for (qsizetype i = 0; i < cles.size(); ++i)
        parRang[i] = cles[ordre[size_t(i)]];
    QStringList attendu = cles;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QCOMPARE(parRang, attendu);
}

// The order worked out on several threads is that of one thread, and right: the keys of a table
// composed from words whose letters come in one by one, with runs of keys that share their
// first four and eight units.
void TstOrdreCles::ordreSurPlusieursFils_data()
{
    QTest::addColumn<int>("fils");
    for (const int fils : {2, 3, 7, 16})
        QTest::addRow("%d threads", fils) << fils;
}

void TstOrdreCles::ordreSurPlusieursFils()
{
    QFETCH(int, fils);
    const QStringList mots = motsAuxLettresCroissantes();
    CompteurFrequences compteur;
    compteur.ajouter(texteDesMots(mots));
    compteur.terminer();
    const TableFrequences motsEnTranches = compteur.tableMots(fils);
    ClesComptees lignes;
    motsEnTranches.parcourirLignes([&](const QChar *cle, const QChar *) {
        lignes.push_back({cle, std::find(cle, cle + 100, u'\t') - cle, 1});
    });
    const std::vector<int> ordre = ordreParCle(lignes, fils);
    QVERIFY(ordre == ordreParCle(lignes, 1));
    QStringList parRang(mots.size());
    for (size_t rang = 0; rang < lignes.size(); ++rang) {
        const CleComptee &ligne = lignes[size_t(ordre[rang])];
        parRang[qsizetype(rang)] = QString(ligne.debut, ligne.longueur);
    }
    QStringList attendu = mots;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QCOMPARE(parRang, attendu);
}

// A raised flag stops the sort by key with Annulation.
void TstOrdreCles::ordreAnnule()
{
    std::vector<QString> textes;
    ClesComptees cles;
    for (int i = 0; i < 100000; ++i)
        textes.push_back(QString::number(i));
    for (const QString &t : textes)
        cles.push_back({t.constData(), t.size(), 1});
    DrapeauAnnulation drapeau;
    const std::vector<int> ordre = ordreParCle(cles, 0, &drapeau);
    std::vector<QString> parRang(textes.size());
    for (size_t i = 0; i < cles.size(); ++i)
        parRang[i] = textes[size_t(ordre[i])];
    std::vector<QString> attendu = textes;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QVERIFY(parRang == attendu);
    drapeau.annuler();
    QVERIFY_THROWS_EXCEPTION(Annulation, ordreParCle(cles, 0, &drapeau));
}

QTEST_GUILESS_MAIN(TstOrdreCles)
#include "tst_ordrecles.moc"
