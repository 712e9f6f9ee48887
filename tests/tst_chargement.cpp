// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Reading in blocks gives exactly what reading the whole text at once gives.
#include "coeur/comptage.h"
#include "echantillons.h"
#include "lecture/chargement.h"
#include "reference.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <cstring>

class TstChargement : public QObject
{
    Q_OBJECT

private slots:
    void blocsCommeTexteEntier_data();
    void blocsCommeTexteEntier();
    void annulation();
    void erreurDeLecture();
    void erreurApresQuelquesBlocs();
};

// A device that gives its bytes for a few reads, then fails, as a disk or a network share can.
class DeviceDefaillant : public QIODevice
{
public:
    DeviceDefaillant(QByteArray octets, int lecturesReussies)
        : m_octets(std::move(octets)), m_reste(lecturesReussies)
    {
    }
    bool isSequential() const override { return true; }
    int lectures = 0;

protected:
    qint64 readData(char *data, qint64 taille) override
    {
        ++lectures;
        if (m_reste-- <= 0)
            return -1;
        const qint64 n = std::min<qint64>(taille, m_octets.size() - m_lus);
        std::memcpy(data, m_octets.constData() + m_lus, size_t(n));
        m_lus += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_octets;
    int m_reste;
    qint64 m_lus = 0;
};

void TstChargement::blocsCommeTexteEntier_data()
{
    QTest::addColumn<QByteArray>("octets");

    const QString texte = QStringLiteral(
        "Été, l'ÉTÉ! Peut-être λόγος Λόγος МИР мир x\U0001F600y \U00010400\U00010428 "
        "e\u0301t\u00e9 İstanbul 2009 a_b\r\nfin");
    QTest::newRow("vide") << QByteArray();
    lignesEncodages(texte);
    QTest::newRow("marque seule") << QByteArray("\xFF\xFE");
    QTest::newRow("utf-8 invalide") << utf8Invalide();
    QTest::newRow("utf-8 abîmé") << utf8Abime();
    QTest::newRow("utf-32 le invalide") << utf32Invalide(false);
    QTest::newRow("utf-32 be invalide") << utf32Invalide(true);
    QTest::newRow("NUL") << QByteArray::fromRawData("mot\0mot \0\0 autre\0",
                                                    sizeof "mot\0mot \0\0 autre\0" - 1);
    QTest::newRow("i point") << QString::fromUtf8("İİİ aİb İ").toUtf8();
    // Separators outside ASCII join words into one run of bytes between ASCII separators: short
    // runs, runs longer than 64 bytes, and runs that hold words seen before and after them.
    QTest::newRow("séparateurs hors ascii")
        << QString::fromUtf8("l’été d’un «mot» x·y a b　c—d").toUtf8();
    QTest::newRow("longues suites")
        << (QStringLiteral("b a ") + QStringLiteral("c a É ").repeated(12) +
            QStringLiteral(" d b ") + QString(70, u'é') + QStringLiteral("z e ") +
            QString(80, u'q') + QStringLiteral(" a b"))
               .toUtf8();
    // A run too long to count raw, between words that come before and after it.
    QTest::newRow("suite de plus de 64 Kio")
        << (QStringLiteral("a b ") + QString(70000, u'é') + QStringLiteral("x a ") +
            QString(40000, u'é') + QStringLiteral(" b c"))
               .toUtf8();
    // Past the stretches in which the bytes are cut, with words and runs across their ends.
    QString grand;
    for (int i = 0; grand.size() < 50000; ++i)
        grand += QStringLiteral("Mot%1 été λ%2 ").arg(i % 97).arg(i % 13) +
                 (i % 50 == 0 ? QString(i % 300, u'ж') + u' ' : QString());
    QTest::newRow("grand") << grand.toUtf8();
    // Long runs often enough for the rest of the text to go straight to the words.
    QString espace;
    for (int i = 0; i < 1500; ++i)
        espace += QStringLiteral("Court%1 ").arg(i % 7) +
                  QStringLiteral("long\u00A0été%1\u00A0").arg(i % 11).repeated(6) + u'\n';
    QTest::newRow("insécables") << espace.toUtf8();
}

// Every block size, down to one byte, cuts words, multi-byte sequences, surrogate pairs and
// byte-order marks somewhere; the counts never change.
void TstChargement::blocsCommeTexteEntier()
{
    QFETCH(QByteArray, octets);

    const Reference r = compterReference(decoderReference(octets).toLower());

    for (const qint64 taille : {1, 2, 3, 5, 7, 64, 1 << 20}) {
        QBuffer source(&octets);
        QVERIFY(source.open(QIODevice::ReadOnly));
        CompteurFrequences compteur;
        QCOMPARE(ChargeurTexte(taille).charger(source, compteur), ChargeurTexte::Issue::Lu);
        QCOMPARE(decrire(compteur.mots()), decrire(r.mots, r.ordreMots));
        QCOMPARE(decrire(compteur.lettres()), decrire(r.lettres, r.ordreLettres));
    }
}

void TstChargement::annulation()
{
    QByteArray octets(1000, 'a');
    QBuffer source(&octets);
    QVERIFY(source.open(QIODevice::ReadOnly));
    CompteurFrequences compteur;
    QList<qint64> vus;
    const auto progression = [&](qint64 lus) {
        vus << lus;
        return lus < 300;
    };
    QCOMPARE(ChargeurTexte(100).charger(source, compteur, progression),
             ChargeurTexte::Issue::Annule);
    QCOMPARE(vus, (QList<qint64>{100, 200, 300}));
}

// Reading the first page of a process's memory fails: a read error, not a short text.
void TstChargement::erreurDeLecture()
{
    QFile fic(QStringLiteral("/proc/self/mem"));
    if (!fic.open(QIODevice::ReadOnly))
        QSKIP("/proc/self/mem cannot be opened here");
    CompteurFrequences compteur;
    QCOMPARE(ChargeurTexte().charger(fic, compteur), ChargeurTexte::Issue::ErreurLecture);
}

// A read that fails after some blocks were counted is a read error, with a size or without.
void TstChargement::erreurApresQuelquesBlocs()
{
    for (const qint64 taille : {qint64(-1), qint64(1000)}) {
        DeviceDefaillant source(QByteArray("un mot ").repeated(200), 3);
        QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        CompteurFrequences compteur;
        QCOMPARE(ChargeurTexte(100).charger(source, compteur, {}, taille),
                 ChargeurTexte::Issue::ErreurLecture);
        QCOMPARE(source.lectures, 4);
    }
}

QTEST_APPLESS_MAIN(TstChargement)
#include "tst_chargement.moc"
