// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Which encoding a text is read in: UTF-8, or Windows-1252 where its bytes are not UTF-8, the
// same for the whole text whatever the threads, the ranges and the blocks.
#include "base/annulation.h"
#include "coeur/comptage.h"
#include "coeur/windows1252.h"
#include "echantillons.h"
#include "lecture/chargement.h"
#include "lecture/chargementparallele.h"
#include "lecture/sequencestexte.h"
#include "reference.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

#include <iconv.h>

namespace
{

// The text in Windows-1252, from the C library's iconv.
QByteArray enWindows1252(const QString &texte)
{
    QByteArray utf8 = texte.toUtf8();
    QByteArray sortie(utf8.size() + 1, '\0');
    iconv_t c = iconv_open("CP1252", "UTF-8");
    char *e = utf8.data();
    char *s = sortie.data();
    size_t resteEntree = size_t(utf8.size());
    size_t resteSortie = size_t(sortie.size());
    const size_t r = iconv(c, &e, &resteEntree, &s, &resteSortie);
    iconv_close(c);
    if (r == size_t(-1))
        qFatal("a character that Windows-1252 lacks");
    sortie.truncate(s - sortie.data());
    return sortie;
}

// A French text with the signs that Windows-1252 holds beyond Latin-1.
const QString kFrancais =
    QStringLiteral("« Le cœur a ses raisons », dit-il — puis, à l’Œuvre : 12 € le kilo… "
                   "Ça coûte cher, n’est-ce pas ? « Où est passé l’élève ? » – Déjà parti. "
                   "Maître Ÿves, ‘drôle’ et “sérieux”, lit Šapiro ‰ ™ • † ‡ ƒ ˆ ˜ ž Ž.\r\n");
// The same without what Latin-1 lacks.
const QString kLatin1 =
    QStringLiteral("« Le coeur a ses raisons », dit-il - puis, a l'Oeuvre : 12 euros le kilo... "
                   "Ça coûte cher, n'est-ce pas ? « Où est passé l'élève ? » Déjà parti. "
                   "Maître Yves, drôle et sérieux, à Noël ; ½ ¼ ß ÿ ø Æ æ.\r\n");

// What the saved files of a text would hold.
struct Tables {
    QString mots;
    QString lettres;
    bool operator==(const Tables &o) const { return mots == o.mots && lettres == o.lettres; }
};

Tables tables(const CompteurFrequences &c)
{
    return {c.tableMots().texte, c.tableLettres().texte};
}

Tables tablesDuTexte(const QString &texte)
{
    CompteurFrequences c;
    c.ajouterEnMinuscules(texte);
    c.terminer();
    return tables(c);
}

QString difference(const Tables &obtenu, const Tables &attendu)
{
    return obtenu.mots != attendu.mots ? premiereDifference(obtenu.mots, attendu.mots)
                                       : premiereDifference(obtenu.lettres, attendu.lettres);
}

} // namespace

class TstEncodage : public QObject
{
    Q_OBJECT

private slots:
    void tableWindows1252();
    void luCommeIlFautLeLire_data();
    void luCommeIlFautLeLire();
    void grandsTextes_data();
    void grandsTextes();
    void sequencesDuTexte_data();
    void sequencesDuTexte();

private:
    void verifier(const QByteArray &octets, const QString &attendu, bool windows1252,
                  const QList<qint64> &taillesRange, const QList<qint64> &taillesBloc);
};

// Every byte from 0x80 on is the character that the C library's CP1252 gives it, or, for the
// five that it leaves unassigned, the C1 control of the same number.
void TstEncodage::tableWindows1252()
{
    QByteArray tous;
    for (int b = 0; b < 256; ++b)
        tous += char(b);
    const QString attendu = decoderWindows1252(tous);
    for (int b = 0; b < 256; ++b)
        QCOMPARE(windows1252::caractere(uchar(b)), attendu.at(b).unicode());
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(windows1252::caractere(uchar(b)), char16_t(b));
    QCOMPARE(windows1252::caractere(0x80), u'€');
    QCOMPARE(windows1252::caractere(0x9C), u'œ');
    QCOMPARE(windows1252::caractere(0x92), u'’');

    // The counter reads every byte as that character, whether the bytes come at once, as raw
    // pieces, or one by one, as a piece that goes on from call to call.
    QByteArray octets;
    for (int b = 0; b < 256; ++b)
        octets += QByteArray("a") + char(b) + "b " + char(b) + (b % 3 ? " " : "\n");
    const Tables voulues = tablesDuTexte(decoderWindows1252(octets));
    CompteurFrequences ensemble;
    ensemble.ajouterOctetsEnMinuscules(octets, Encodage::Windows1252, true);
    ensemble.terminer();
    QVERIFY2(tables(ensemble) == voulues, qPrintable(difference(tables(ensemble), voulues)));
    CompteurFrequences unParUn;
    for (qsizetype i = 0; i < octets.size(); ++i)
        QCOMPARE(unParUn.ajouterOctetsEnMinuscules(octets.sliced(i, 1), Encodage::Windows1252,
                                                   i + 1 == octets.size()),
                 1);
    unParUn.terminer();
    QVERIFY2(tables(unParUn) == voulues, qPrintable(difference(tables(unParUn), voulues)));
}

void TstEncodage::luCommeIlFautLeLire_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("attendu"); // the text the bytes must be read as
    QTest::addColumn<bool>("windows1252");

    const QString francais = kFrancais.repeated(3);
    QTest::newRow("windows-1252") << enWindows1252(francais) << francais << true;
    const QString latin1 = kLatin1.repeated(3);
    QTest::newRow("latin-1")
        << QStringEncoder(QStringConverter::Latin1)(latin1).operator QByteArray() << latin1 << true;
    const QByteArray ascii = QByteArray("le cafe est pret, et le the aussi. ").repeated(20);
    QTest::newRow("ascii et un seul é latin-1")
        << ascii + "caf\xE9 noir\n"
        << QString::fromLatin1(ascii + "caf\xE9 noir\n") << true;
    // Where the one byte beyond ASCII is the last, it is a sequence that the end cuts short:
    // the text is UTF-8 whose last sequence lacks its end.
    QTest::newRow("ascii et un é latin-1 en dernier")
        << ascii + "caf\xE9" << QString::fromUtf8(ascii + "caf\xE9") << false;

    const QByteArray utf8 = francais.toUtf8();
    QByteArray unOctet = utf8;
    unOctet[40] = '\xFF';
    QTest::newRow("utf-8, un octet abîmé") << unOctet << QString::fromUtf8(unOctet) << false;
    QByteArray quelques = utf8;
    for (const int i : {10, 11, 50, 120, 121, 122, 200, 333})
        quelques[i] = char(0x80 | (i & 0x3F));
    QTest::newRow("utf-8, quelques octets abîmés")
        << quelques << QString::fromUtf8(quelques) << false;
    // Invalid bytes just outnumbering the valid sequences, and just not.
    QTest::newRow("deux é et trois octets invalides")
        << QByteArray("\xC3\xA9t\xC3\xA9 \x80\x80\x80 ok") << QStringLiteral("Ã©tÃ© €€€ ok")
        << true;
    QTest::newRow("deux é et deux octets invalides")
        << QByteArray("\xC3\xA9t\xC3\xA9 \x80\x80 ok") << QStringLiteral("été \uFFFD\uFFFD ok")
        << false;
    // Each sequence counts as often as it occurs, not once for each distinct word.
    const QByteArray cafes = QByteArray("caf\xE9 ").repeated(50) +
                             "\xC3\xA9t\xC3\xA9 o\xC3\xB9 \xC3\xA7"
                             "a";
    QTest::newRow("un octet invalide qui revient") << cafes << QString::fromLatin1(cafes) << true;
    const QByteArray etes =
        QByteArray("\xC3\xA9t\xC3\xA9 ").repeated(50) + "a\xFF b\xFE c\x80 d\xFF";
    QTest::newRow("une séquence valide qui revient") << etes << QString::fromUtf8(etes) << false;
    for (const QByteArray &coupee :
         {QByteArray("\xC3"), QByteArray("\xE2\x82"), QByteArray("\xF0\x9F\x98"),
          QByteArray("\xED\x9F"), QByteArray("\xF4\x8F\xBF")}) {
        const QByteArray octets = "un texte en ascii " + coupee;
        QTest::addRow("utf-8 coupé dans sa dernière séquence %s", coupee.toHex().constData())
            << octets << QString::fromUtf8(octets) << false;
    }
    // A last pair that begins no valid sequence is two invalid bytes, not a sequence cut short.
    for (const QByteArray &fausse : {QByteArray("\xE0\x80"), QByteArray("\xED\xA0"),
                                     QByteArray("\xF0\x80\x80"), QByteArray("\xF4\x90")}) {
        const QByteArray octets = "un texte en ascii " + fausse;
        QTest::addRow("fin qui ne commence aucune séquence %s", fausse.toHex().constData())
            << octets << decoderWindows1252(octets) << true;
    }
    QTest::newRow("un é, puis E0 80 à la fin")
        << QByteArray("\xC3\xA9\xE0\x80") << decoderWindows1252("\xC3\xA9\xE0\x80") << true;
    // Cut short anywhere but at the very end, a sequence is invalid.
    QTest::newRow("séquence coupée avant la fin")
        << QByteArray("un texte \xE2\x82 suivi") << QStringLiteral("un texte â\u201A suivi")
        << true;
    // A byte-order mark says UTF-8, whatever follows.
    QTest::newRow("marque utf-8 devant du latin-1")
        << QByteArray("\xEF\xBB\xBF") + QStringEncoder(QStringConverter::Latin1)(latin1)
        << QString::fromUtf8(QByteArray("\xEF\xBB\xBF") +
                             QStringEncoder(QStringConverter::Latin1)(latin1))
        << false;
    QTest::newRow("utf-16 avec sa marque")
        << encoder(QStringConverter::Utf16LE, francais) << francais << false;

    for (int b = 0x80; b < 0xA0; ++b) {
        const QByteArray octets = QByteArray("a") + char(b) + "b z " + char(b);
        QTest::addRow("octet %x", b)
            << octets
            << QString::fromUtf16(u"a") + QChar(windows1252::caractere(uchar(b))) +
                   QStringLiteral("b z ") + QChar(windows1252::caractere(uchar(b)))
            << true;
    }
}

// One thread reading in blocks, and every number of threads in ranges of every size, read the
// text as it must be read, and say so.
void TstEncodage::luCommeIlFautLeLire()
{
    QFETCH(QByteArray, octets);
    QFETCH(QString, attendu);
    QFETCH(bool, windows1252);
    verifier(octets, attendu, windows1252, {0, 1, 2, 3, 5, 8, 13, 16, 31, 64}, {1, 3, 7, 1 << 20});
}

void TstEncodage::verifier(const QByteArray &octets, const QString &attendu, bool windows1252,
                           const QList<qint64> &taillesRange, const QList<qint64> &taillesBloc)
{
    const Tables voulues = tablesDuTexte(attendu);
    QCOMPARE(referenceHorsUtf8(octets), windows1252);
    if (octets.size() < (1 << 20)) {
        // The plain count agrees, and so does the tests' own reading of the bytes, which the
        // fuzzer holds the program to.
        const Reference r = compterReference(attendu.toLower());
        QCOMPARE(decrire(r.mots, r.ordreMots) + decrire(r.lettres, r.ordreLettres), [&] {
            CompteurFrequences c;
            c.ajouterEnMinuscules(attendu);
            c.terminer();
            return decrire(c.mots()) + decrire(c.lettres());
        }());
        const Reference lue = compterReference(decoderReference(octets).toLower());
        QCOMPARE(decrire(lue.mots, lue.ordreMots), decrire(r.mots, r.ordreMots));
    }

    for (const qint64 bloc : taillesBloc) {
        QByteArray copie = octets;
        QBuffer source(&copie);
        source.open(QIODevice::ReadOnly);
        CompteurFrequences compteur;
        Encodage lu = Encodage::Utf8;
        QCOMPARE(ChargeurTexte(bloc).charger(source, compteur, {}, -1, &lu),
                 ChargeurTexte::Issue::Lu);
        QVERIFY2((lu == Encodage::Windows1252) == windows1252,
                 qPrintable(QStringLiteral("blocks of %1").arg(bloc)));
        QVERIFY2(tables(compteur) == voulues, qPrintable(difference(tables(compteur), voulues)));
    }
    for (const int fils : {1, 2, 7, 16}) {
        for (const qint64 tailleRange : taillesRange) {
            ChargeurParallele chargeur(fils);
            chargeur.setTailleRange(tailleRange);
            CompteurFrequences compteur;
            Encodage lu = Encodage::Utf8;
            QCOMPARE(chargeur.charger(ChargeurParallele::lectureMemoire(octets), octets.size(),
                                      compteur, {}, &lu),
                     ChargeurTexte::Issue::Lu);
            const QString ou =
                QStringLiteral("%1 threads, ranges of %2 bytes").arg(fils).arg(tailleRange);
            QVERIFY2((lu == Encodage::Windows1252) == windows1252, qPrintable(ou));
            QVERIFY2(tables(compteur) == voulues,
                     qPrintable(ou + QStringLiteral(": ") + difference(tables(compteur), voulues)));
        }
    }
}

// Texts of several ranges whose only bytes beyond ASCII lie in the last one: the whole text
// decides, not the range where they lie, nor the first bytes.
void TstEncodage::grandsTextes_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<bool>("windows1252");

    QByteArray ascii;
    for (int i = 0; ascii.size() < (12 << 20); ++i)
        ascii += "mot" + QByteArray::number(i % 5000) + (i % 17 ? " " : ".\n");
    const QString francais = kFrancais.repeated(200);
    QTest::newRow("windows-1252 après 12 Mio d'ascii")
        << ascii + enWindows1252(francais) << QString::fromLatin1(ascii) + francais << true;
    // Valid sequences at the start, a run of ASCII, and the one invalid byte at the end: the
    // last range alone has more invalid bytes than valid sequences.
    const QByteArray utf8 = francais.toUtf8() + ascii + "fin \xFF fin\n";
    QTest::newRow("utf-8 dont le seul octet invalide est à la fin")
        << utf8 << QString::fromUtf8(utf8) << false;
    // Past the sample of the start, which decides that the whole text is tallied first.
    const QString long1252 = kFrancais.repeated(12000);
    QTest::newRow("windows-1252 de plus d'un Mio, décidé avant de compter")
        << enWindows1252(long1252) << long1252 << true;
    const QByteArray latin1PuisUtf8 =
        QStringEncoder(QStringConverter::Latin1)(kLatin1.repeated(6000)).operator QByteArray() +
        francais.toUtf8().repeated(30);
    QTest::newRow("un début en latin-1, puis assez d'utf-8 pour l'emporter")
        << latin1PuisUtf8 << QString::fromUtf8(latin1PuisUtf8) << false;
}

void TstEncodage::grandsTextes()
{
    QFETCH(QByteArray, octets);
    QFETCH(QString, attendu);
    QFETCH(bool, windows1252);
    verifier(octets, attendu, windows1252, {0, 1 << 20}, {1 << 20});
}

// Texts whose mebibytes end inside sequences, inside runs of continuation bytes, or on a start
// cut by the next: the sequences tallied a mebibyte at a time on several threads, before any
// count, are those that the count tallies.
void TstEncodage::sequencesDuTexte_data()
{
    QTest::addColumn<QByteArray>("octets");
    const qsizetype mio = 1 << 20;
    QTest::newRow("windows-1252") << enWindows1252(kFrancais).repeated(3 * mio / 300);
    QByteArray aCheval = QByteArray("mot ").repeated(3 * mio / 4);
    for (qsizetype fin = mio; fin < aCheval.size(); fin += mio) {
        aCheval.replace(fin - 1, 3, "\xE2\x82\xAC");     // a sequence across the boundary
        aCheval.replace(fin - mio / 2, 2, "\xE2 ");      // a start that a space cuts
        aCheval.replace(fin + 7, 4, "\xF0\x9F\x98\x80"); // four bytes, past it
    }
    QTest::newRow("séquences à cheval sur les Mio") << aCheval;
    QTest::newRow("suites seules, sur plus d'un Mio")
        << QByteArray("a\xC3\xA9") + QByteArray(3 * mio, '\x80') + "\xC3\xA9 fin";
    QTest::newRow("une tête juste avant chaque Mio")
        << (QByteArray(mio - 1, 'x') + "\xE2").repeated(3) + "\x82\xAC";
    QByteArray hasard(3 * mio + 17, Qt::Uninitialized);
    quint32 graine = 2463534242u;
    for (char &c : hasard) {
        graine ^= graine << 13, graine ^= graine >> 17, graine ^= graine << 5;
        c = char(graine >> 24);
    }
    QTest::newRow("octets au hasard") << hasard;
}

void TstEncodage::sequencesDuTexte()
{
    QFETCH(QByteArray, octets);
    CompteurFrequences compteur;
    compteur.ajouterUtf8EnMinuscules(octets, true);
    compteur.terminer();
    const SequencesUtf8 voulues = compteur.sequencesUtf8();
    QVERIFY(voulues.invalides + voulues.multiOctets > 0);
    for (const auto noyau : {noyauxsequences::octetParOctet, noyauxsequences::sse2}) {
        // Each length of the end, which the kernel reads apart.
        for (const qsizetype fin : {qsizetype(0), qsizetype(1), qsizetype(17), qsizetype(35)}) {
            const QByteArrayView vue = QByteArrayView(octets).chopped(fin);
            CompteurFrequences partiel;
            partiel.ajouterUtf8EnMinuscules(vue, true);
            partiel.terminer();
            const SequencesUtf8 s = noyau(vue);
            QCOMPARE(s.invalides, partiel.sequencesUtf8().invalides);
            QCOMPARE(s.multiOctets, partiel.sequencesUtf8().multiOctets);
        }
    }
    const DrapeauAnnulation arret;
    for (const int fils : {1, 2, 7}) {
        const sequencestexte::Releve r = sequencestexte::releverSequences(
            ChargeurParallele::lectureMemoire(octets), octets.size(), octets.size(), fils, arret);
        QVERIFY(r.lu && r.toutLeTexte);
        QCOMPARE(r.sequences.invalides, voulues.invalides);
        QCOMPARE(r.sequences.multiOctets, voulues.multiOctets);
    }
    // The sample of the start, alone.
    const sequencestexte::Releve debut =
        sequencestexte::releverSequences(ChargeurParallele::lectureMemoire(octets), octets.size(),
                                         sequencestexte::kEchantillon, 1, arret);
    QVERIFY(debut.lu && !debut.toutLeTexte);
    QVERIFY(debut.sequences.invalides <= voulues.invalides);
}

QTEST_GUILESS_MAIN(TstEncodage)
#include "tst_encodage.moc"
