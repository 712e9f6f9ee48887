// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The counting core: which runs are words, how words and letters are counted and in what order.
#include "coeur/comptage.h"
#include "echantillons.h"
#include "reference.h"

#include "base/annulation.h"
#include "base/tableaux.h"
#include "coeur/frequences.h"
#include "coeur/separateurs.h"
#include "coeur/tampon.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <limits>

class TstComptage : public QObject
{
    Q_OBJECT

private slots:
    void motsEtLettres_data();
    void motsEtLettres();
    void morceauxCommeTexteEntier();
    void minusculesCommeQString();
    void texteCompte_data();
    void texteCompte();
    void tableComposee();
    void tablesSurPlusieursFils_data();
    void tablesSurPlusieursFils();
    void ordreParCompteEnTranches_data();
    void ordreParCompteEnTranches();
    void compositionAnnulee();
    void enUtf8CommeQString_data();
    void enUtf8CommeQString();
    void separateursDesPieces();
    void clesSurtoutNouvelles_data();
    void clesSurtoutNouvelles();
    void memoireDesTables();
};

static QString lignes(std::initializer_list<const char *> l)
{
    QString s;
    for (const char *e : l)
        s += QString::fromUtf8(e) + u'\n';
    return s;
}

void TstComptage::motsEtLettres_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("mots");
    QTest::addColumn<QString>("lettres");

    QTest::newRow("vide") << QString() << QString() << QString();
    QTest::newRow("sans mot") << QStringLiteral("  ,, \r\n,\n ") << QString() << QString();
    QTest::newRow("a ab abc") << QStringLiteral("a ab abc ab a a")
                              << lignes({"a 3", "ab 2", "abc 1"}) << lignes({"a 6", "b 3", "c 1"});
    QTest::newRow("apostrophe") << QStringLiteral("l'été") << lignes({"l 1", "été 1"})
                                << lignes({"l 1", "é 2", "t 1"});
    QTest::newRow("trait d'union") << QStringLiteral("peut-être") << lignes({"peut 1", "être 1"})
                                   << lignes({"p 1", "e 2", "u 1", "t 2", "ê 1", "r 1"});
    QTest::newRow("chiffres et souligne")
        << QStringLiteral("2009 a_b") << lignes({"2009 1", "a_b 1"})
        << lignes({"2 1", "0 2", "9 1", "a 1", "_ 1", "b 1"});
    // A base letter and its combining accent stay in one word and count as two letters; the
    // precomposed letter is another word and another letter.
    QTest::newRow("marques combinantes")
        << QString::fromUtf8("e\u0301t\u00e9 e\u0301t\u00e9 \u00e9t\u00e9")
        << QString::fromUtf8("e\u0301t\u00e9 2\n\u00e9t\u00e9 1\n")
        << QString::fromUtf8("e 2\n\u0301 2\nt 3\n\u00e9 4\n");
    QTest::newRow("hors du plan de base")
        << QString::fromUtf8("ab\U0001F600cd \U0001D400") << lignes({"ab 1", "cd 1"})
        << lignes({"a 1", "b 1", "c 1", "d 1"});
    QTest::newRow("nombres de toute sorte")
        << QString::fromUtf8("x\u00b2 \u216b \u0663\u0664")
        << QString::fromUtf8("x\u00b2 1\n\u216b 1\n\u0663\u0664 1\n")
        << QString::fromUtf8("x 1\n\u00b2 1\n\u216b 1\n\u0663 1\n\u0664 1\n");
    QTest::newRow("NUL entre les mots")
        << QString::fromUtf8("a\0b a", 5) << lignes({"a 2", "b 1"}) << lignes({"a 2", "b 1"});
    QTest::newRow("grec et cyrillique")
        << QStringLiteral("λόγος мир λόγος") << lignes({"λόγος 2", "мир 1"})
        << lignes({"λ 2", "ό 2", "γ 2", "ο 2", "ς 2", "м 1", "и 1", "р 1"});
}

void TstComptage::motsEtLettres()
{
    QFETCH(QString, texte);
    QFETCH(QString, mots);
    QFETCH(QString, lettres);

    CompteurFrequences c;
    c.ajouter(texte);
    c.terminer();
    QCOMPARE(decrire(c.mots()), mots);
    QCOMPARE(decrire(c.lettres()), lettres);

    const Reference r = compterReference(texte);
    QCOMPARE(decrire(r.mots, r.ordreMots), mots);
    QCOMPARE(c.nombreCaracteresMots(), r.caracteresMots);
}

// A text given piece by piece counts as the whole text, wherever the cuts fall.
void TstComptage::morceauxCommeTexteEntier()
{
    const QString texte = QStringLiteral("Le chat, le chien; le chat! été_2009 xy\U0001F600z fin");
    CompteurFrequences entier;
    entier.ajouterEnMinuscules(texte);
    entier.terminer();
    for (qsizetype pas = 1; pas <= 7; ++pas) {
        CompteurFrequences morceaux;
        for (qsizetype i = 0; i < texte.size(); i += pas)
            morceaux.ajouterEnMinuscules(QStringView(texte).mid(i, pas));
        morceaux.terminer();
        QCOMPARE(decrire(morceaux.mots()), decrire(entier.mots()));
        QCOMPARE(decrire(morceaux.lettres()), decrire(entier.lettres()));
    }
    QCOMPARE(decrire(entier.mots()).section(u'\n', 0, 1), QStringLiteral("le 3\nchat 2"));
}

// Folding while counting gives what counting QString::toLower() gives, for every unit of the
// basic plane, whether it stands alone or inside a word; this covers U+0130, whose lower case
// is two units long.
void TstComptage::minusculesCommeQString()
{
    QString seuls;
    QString colles;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        seuls += QChar(char16_t(u));
        seuls += u' ';
        colles += QChar(char16_t(u));
    }
    for (const QString &texte : {seuls, colles, QStringLiteral("İSTANBUL İi ΣΑΣ")}) {
        CompteurFrequences pendant;
        pendant.ajouterEnMinuscules(texte);
        pendant.terminer();
        CompteurFrequences apres;
        apres.ajouter(texte.toLower());
        apres.terminer();
        QCOMPARE(decrire(pendant.mots()), decrire(apres.mots()));
        QCOMPARE(decrire(pendant.lettres()), decrire(apres.lettres()));
    }
    CompteurFrequences turc;
    turc.ajouterEnMinuscules(u"İSTANBUL");
    turc.terminer();
    QCOMPARE(turc.mots().cles, QList<QString>{QString::fromUtf8("i\u0307stanbul")});
}

void TstComptage::texteCompte_data()
{
    QTest::addColumn<qint64>("compte");
    QTest::addColumn<QString>("texte");
    const std::pair<qint64, const char *> cas[] = {{1, "0001"},
                                                   {9, "0009"},
                                                   {10, "0010"},
                                                   {99, "0099"},
                                                   {100, "0100"},
                                                   {999, "0999"},
                                                   {1000, "1000"},
                                                   {9999, "9999"},
                                                   {10000, "10000"},
                                                   {12345, "12345"},
                                                   {qint64(3) << 31, "6442450944"}};
    for (const auto &[compte, texte] : cas)
        QTest::newRow(texte) << compte << QString::fromLatin1(texte);
}

void TstComptage::texteCompte()
{
    QFETCH(qint64, compte);
    QFETCH(QString, texte);
    QCOMPARE(::texteCompte(compte), texte);
}

// A table from keys in the order of first occurrence: its text, by count, highest first, ties
// in that order, counts past the buckets of the sort among them.
void TstComptage::tableComposee()
{
    const std::pair<const char16_t *, qint64> entrees[] = {{u"un", 3},
                                                           {u"grand", 70000},
                                                           {u"été", 3},
                                                           {u"seuil", 65536},
                                                           {u"sous", 65535},
                                                           {u"x", 1},
                                                           {u"énorme", qint64(3) << 31},
                                                           {u"égal", 70000},
                                                           {u"fin", 1}};
    std::vector<QString> textes;
    ClesComptees cles;
    for (const auto &[cle, compte] : entrees)
        textes.emplace_back(QString::fromUtf16(cle));
    for (size_t i = 0; i < textes.size(); ++i)
        cles.push_back({textes[i].constData(), textes[i].size(), entrees[i].second});
    const TableFrequences table = composerTable(QLatin1StringView("Mots\tFrequence\r\n"), cles);
    QCOMPARE(table.texte, QStringLiteral("Mots\tFrequence\r\nénorme\t6442450944\r\n"
                                         "grand\t70000\r\négal\t70000\r\nseuil\t65536\r\n"
                                         "sous\t65535\r\nun\t0003\r\nété\t0003\r\nx\t0001\r\n"
                                         "fin\t0001\r\n"));
    QString lignes;
    table.parcourirLignes([&lignes](const QChar *cle, const QChar *compte) {
        lignes += QStringView(cle, std::find(cle, cle + 100, u'\t')).toString() + u' ' +
                  QStringView(compte, std::find(compte, compte + 100, u'\r')).toString() + u'\n';
    });
    QCOMPARE(lignes.section(u'\n', 0, 1), QStringLiteral("énorme 6442450944\ngrand 70000"));
    QCOMPARE(lignes.count(u'\n'), 9);
    const TableFrequences vide = composerTable(QLatin1StringView("Lettres\tFrequence\r\n"), {});
    QCOMPARE(vide.texte, QStringLiteral("Lettres\tFrequence\r\n"));
    QCOMPARE(vide.lignes(), 0);
}

// Tables composed in slices on several threads are those of one thread, byte for byte: a text of
// 60,000 distinct words whose letters come in one by one as the text goes on (a new letter in a
// late slice of the words), runs of keys that share their first four and eight units, and
// equal counts.
void TstComptage::tablesSurPlusieursFils_data()
{
    QTest::addColumn<int>("fils");
    for (const int fils : {2, 3, 7, 16})
        QTest::addRow("%d threads", fils) << fils;
}

void TstComptage::tablesSurPlusieursFils()
{
    QFETCH(int, fils);
    const QStringList mots = motsAuxLettresCroissantes();
    const QString texte = texteDesMots(mots);
    CompteurFrequences compteur;
    compteur.ajouter(texte);
    compteur.terminer();

    const TableFrequences seulMots = compteur.tableMots(1);
    const TableFrequences seulLettres = compteur.tableLettres(1);
    const TableFrequences motsEnTranches = compteur.tableMots(fils);
    const TableFrequences lettresEnTranches = compteur.tableLettres(fils);
    QCOMPARE(motsEnTranches.texte, seulMots.texte);
    QCOMPARE(lettresEnTranches.texte, seulLettres.texte);
    const TablesFrequences ensemble = compteur.tables(fils);
    QCOMPARE(ensemble.mots.texte, seulMots.texte);
    QCOMPARE(ensemble.lettres.texte, seulLettres.texte);

    // And they are right: the letters in the order of the text.
    QString ordreLettres;
    for (const QChar c : std::as_const(texte))
        if (c != u' ' && !ordreLettres.contains(c))
            ordreLettres += c;
    QCOMPARE(compteur.lettres().cles.join(QString()), ordreLettres);
}

// The sort by count, cut in slices on several threads, keeps equal counts in their order across
// the slices: small counts and counts of 2^16 and more (sorted apart), each met in every slice,
// the largest small one and the smallest large one, and counts of 0. The table tells where each
// row and each run of equal counts starts.
void TstComptage::ordreParCompteEnTranches_data()
{
    QTest::addColumn<int>("fils");
    for (const int fils : {1, 2, 3, 7, 16})
        QTest::addRow("%d threads", fils) << fils;
}

void TstComptage::ordreParCompteEnTranches()
{
    QFETCH(int, fils);
    constexpr int kCles = 150001; // several slices of the sort
    const qint64 grands[] = {70000, 65536, qint64(3) << 31, 65535};
    std::vector<QString> textes;
    ClesComptees cles;
    for (int i = 0; i < kCles; ++i)
        textes.push_back(QString::number(i));
    for (int i = 0; i < kCles; ++i) {
        const qint64 compte = i % 997 == 0 ? grands[(i / 997) % 4] : qint64(i % 5);
        cles.push_back({textes[size_t(i)].constData(), textes[size_t(i)].size(), compte});
    }
    std::vector<size_t> ordre(cles.size());
    for (size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](size_t a, size_t b) { return cles[a].compte > cles[b].compte; });
    QString attendu = QStringLiteral("M\r\n");
    for (const size_t i : ordre)
        attendu += textes[i] + u'\t' + ::texteCompte(cles[i].compte) + QStringLiteral("\r\n");
    const TableFrequences table = composerTable(QLatin1StringView("M\r\n"), cles, nullptr, fils);
    QCOMPARE(table.lignes(), kCles);
    QVERIFY(table.texte == attendu);

    // Any row's key and count are found at once, from the places of the rows, kept in 32 bits
    // or whole; and where each run of equal counts starts.
    TableFrequences longs = table;
    longs.debutsLongs.resize(size_t(kCles));
    for (qsizetype ligne = 0; ligne < kCles; ++ligne)
        longs.debutsLongs[size_t(ligne)] = table.debutLigne(ligne);
    longs.debutsCourts = {};
    std::vector<int> debutsComptes;
    for (int ligne = 0; ligne < kCles; ++ligne) {
        const size_t i = ordre[size_t(ligne)];
        for (const TableFrequences *t : {&table, static_cast<const TableFrequences *>(&longs)})
            if (t->cle(ligne) != textes[i] || t->compte(ligne) != ::texteCompte(cles[i].compte))
                QFAIL(qPrintable(QStringLiteral("row %1").arg(ligne)));
        if (ligne == 0 || cles[ordre[size_t(ligne) - 1]].compte != cles[i].compte)
            debutsComptes.push_back(ligne);
    }
    QCOMPARE(table.debutLigne(kCles), table.texte.size());
    QVERIFY(table.debutsComptes == debutsComptes);
    const qsizetype loin = qsizetype(5) << 32;
    QCOMPARE(TableFrequences::depuisRepere(loin - 10, quint32(20)), loin + 20);
    QCOMPARE(TableFrequences::depuisRepere(loin + 3, quint32(7)), loin + 7);
    QCOMPARE(TableFrequences::depuisRepere(loin - 10, quint32(-4)), loin - 4);
}

// A raised flag stops the sort by count and the composing with Annulation.
void TstComptage::compositionAnnulee()
{
    std::vector<QString> textes;
    ClesComptees cles;
    for (int i = 0; i < 100000; ++i)
        textes.push_back(QString::number(i));
    for (const QString &t : textes)
        cles.push_back({t.constData(), t.size(), 1});
    DrapeauAnnulation drapeau;
    for (size_t i = 0; i < cles.size(); ++i)
        cles[i].compte = qint64(i % 7);
    const TableFrequences table = composerTable(QLatin1StringView("M\r\n"), cles, &drapeau);
    QCOMPARE(table.lignes(), 100000);
    drapeau.annuler();
    QVERIFY_THROWS_EXCEPTION(Annulation, composerTable(QLatin1StringView("M\r\n"), cles, &drapeau));
}

void TstComptage::enUtf8CommeQString_data()
{
    QTest::addColumn<QString>("texte");
    // Surrogate pairs everywhere, so that a slice cut anywhere but after a line feed would
    // split one; a lone surrogate at a line's end and at its start; two and three bytes.
    // (seven units a pattern, repeated an odd number of times: an even share of the text
    // falls anywhere in a pattern).
    const QString paires = QString::fromUtf8("\U0001F600\U00010348\n\U0001F600").repeated(150001);
    QTest::newRow("surrogate pairs around every line feed") << paires;
    QString seules = QStringLiteral("\u00e9t\u00e9 \u20ac").repeated(1000);
    seules += QChar(0xD83D);
    seules += u'\n';
    seules += QChar(0xDE00);
    QTest::newRow("lone surrogates at a line's ends") << seules.repeated(200);
    QTest::newRow("no line feed") << QString::fromUtf8("\u65e5\u672c\U0001F600").repeated(400000);
    QTest::newRow("line feeds in the first half only")
        << QStringLiteral("ab\n").repeated(100000) +
               QString::fromUtf8("x\U0001F600").repeated(300001);
    QTest::newRow("one line feed, at the start")
        << u'\n' + QString::fromUtf8("x\U0001F600").repeated(400000);
    QTest::newRow("short") << QString::fromUtf8("Mots\tFrequence\r\n\u00e9t\u00e9\t0002\r\n");
    QTest::newRow("empty") << QString();
}

// What a save writes, encoded in slices on several threads, is what QString gives at once.
void TstComptage::enUtf8CommeQString()
{
    QFETCH(QString, texte);
    const QByteArray attendu = texte.toUtf8();
    for (const int fils : {1, 2, 3, 7, 16})
        QCOMPARE(enUtf8(texte, fils), attendu);
}

// The bytes that end raw pieces are the ASCII characters that the word rule leaves out; both
// kernels find them, every byte value at every place of a block, in any surroundings.
void TstComptage::separateursDesPieces()
{
    for (int b = 0; b < 256; ++b)
        QCOMPARE(separateurs::separe(uchar(b)), b < 128 && !referenceEstMot(QChar(b)));

    // The first block on which a kernel differs from the rule, if any.
    QString ecart;
    const auto verifier = [&ecart](const uchar *bloc) {
        quint32 attendu = 0;
        for (int i = 0; i < 32; ++i)
            attendu |= quint32(separateurs::separe(bloc[i])) << i;
        quint32 portable = separateurs::masquePortable(bloc);
        quint32 simd = portable;
#ifdef MOTS_SSE2
        simd = separateurs::masqueSse2(bloc);
#endif
        if (ecart.isEmpty() && (portable != attendu || simd != attendu))
            ecart = QStringLiteral("%1: expected %2, portable %3, SSE2 %4")
                        .arg(QString::fromLatin1(
                            QByteArray(reinterpret_cast<const char *>(bloc), 32).toHex()))
                        .arg(attendu, 8, 16, QLatin1Char('0'))
                        .arg(portable, 8, 16, QLatin1Char('0'))
                        .arg(simd, 8, 16, QLatin1Char('0'));
    };
    for (const uchar fond : {uchar('a'), uchar(' '), uchar(0xC3), uchar(0x80)}) {
        for (int b = 0; b < 256; ++b) {
            for (int i = 0; i < 32; ++i) {
                uchar bloc[32];
                std::fill_n(bloc, 32, fond);
                bloc[i] = uchar(b);
                verifier(bloc);
            }
        }
    }
    QRandomGenerator graine(20261218);
    for (int n = 0; n < 20000; ++n) {
        uchar bloc[32];
        for (uchar &o : bloc)
            o = uchar(graine.bounded(256));
        verifier(bloc);
    }
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
#ifndef MOTS_SSE2
    qInfo("no SSE2 here: the portable kernel alone was checked");
#endif
}

// Whether a counter finds most keys new, as the loader asks after each range: on the words, not
// on the raw pieces, where those are whole lines (words spaced with no-break spaces).
void TstComptage::clesSurtoutNouvelles_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<bool>("nouvelles");
    // Lines of words, each line ended by its number.
    const auto mots = [](int nombre, int differents, const QString &espace, int parLigne) {
        QString t;
        for (int i = 0; i < nombre; ++i) {
            t += QStringLiteral("mot%1").arg(i % differents) + espace;
            if ((i + 1) % parLigne == 0)
                t += QStringLiteral("l%1\n").arg(i / parLigne);
        }
        return t;
    };
    QTest::newRow("words that come back")
        << mots(100000, 1009, QStringLiteral(" "), 12) << false << false;
    QTest::newRow("a word list") << mots(100000, 100000, QStringLiteral(" "), 1) << false << true;
    QTest::newRow("a word list in UTF-16")
        << mots(100000, 100000, QStringLiteral(" "), 1) << true << true;
    QTest::newRow("too few words to tell")
        << mots(1000, 1000, QStringLiteral(" "), 1) << false << false;
    // Each line is a raw piece of its own, and they are all new: they go straight to the words,
    // most of which come back.
    QTest::newRow("no-break spaces")
        << mots(600000, 1009, QStringLiteral("\u00A0"), 8) << false << false;
}

void TstComptage::clesSurtoutNouvelles()
{
    QFETCH(QString, texte);
    QFETCH(bool, utf16);
    QFETCH(bool, nouvelles);
    CompteurFrequences compteur;
    if (utf16)
        compteur.ajouterEnMinuscules(texte);
    else
        compteur.ajouterUtf8EnMinuscules(texte.toUtf8(), true);
    compteur.finirEtendue();
    QCOMPARE(compteur.clesSurtoutNouvelles(), nouvelles);
}

// The arrays that the tables of keys lie in, whichever memory they come from: from the heap
// (small ones, and all of them under the sanitizers) or mapped (large ones). A fresh array of
// zero bytes is zero, even where it takes memory that another one freed; an array that grows
// keeps its values as it goes from the heap to a mapping, onto large pages, and from one
// mapping to a larger one.
void TstComptage::memoireDesTables()
{
    struct Case {
        quint64 mots[4];
    };
    for (const size_t n : {size_t(1000), kGrandePage / sizeof(Case) + 3}) {
        for (int fois = 0; fois < 2; ++fois) {
            TableauZero<Case> t(n);
            QCOMPARE(t.size(), n);
            size_t i = 0;
            while (i < n && std::all_of(std::begin(t[i].mots), std::end(t[i].mots),
                                        [](quint64 m) { return m == 0; }))
                ++i;
            QVERIFY2(i == n, qPrintable(QStringLiteral("%1 slots: slot %2").arg(n).arg(i)));
            for (i = 0; i < n; ++i)
                std::fill(std::begin(t[i].mots), std::end(t[i].mots), ~quint64(0));
        }
    }

    const auto valeur = [](quint32 v) { return v * 2654435761u; };
    // The first value that is not what was put there, or n.
    const auto premiereFausse = [&](const tablemots::Tampon<quint32> &t, quint32 n) {
        quint32 v = 0;
        while (v < n && t[v] == valeur(v))
            ++v;
        return v;
    };
    tablemots::Tampon<quint32> valeurs;
    tablemots::Tampon<char> unites;
    constexpr quint32 kValeurs = 3u << 20; // 12 MiB
    for (quint32 v = 0; v < kValeurs; ++v) {
        valeurs.push_back(valeur(v));
        const char u[3] = {char(v), char(v >> 8), char(v >> 16)};
        unites.append(u, 1 + v % 3);
    }
    QCOMPARE(valeurs.size(), size_t(kValeurs));
    QVERIFY(valeurs.capacity() >= valeurs.size());
    QCOMPARE(premiereFausse(valeurs, kValeurs), kValeurs);
    size_t k = 0;
    size_t fausse = std::numeric_limits<size_t>::max();
    for (quint32 v = 0; v < kValeurs; ++v)
        for (quint32 j = 0; j < 1 + v % 3; ++j, ++k)
            if (fausse > k && unites[k] != char(v >> (8 * j)))
                fausse = k;
    QVERIFY2(fausse == std::numeric_limits<size_t>::max(),
             qPrintable(QStringLiteral("unit %1").arg(fausse)));
    QCOMPARE(unites.size(), k);
    // A move takes the values whole, and a reserve past the size keeps them.
    tablemots::Tampon<quint32> pris(std::move(valeurs));
    QVERIFY(valeurs.empty());
    pris.reserve(pris.capacity() * 2 + 1);
    QCOMPARE(premiereFausse(pris, kValeurs), kValeurs);
}

QTEST_APPLESS_MAIN(TstComptage)
#include "tst_comptage.moc"
