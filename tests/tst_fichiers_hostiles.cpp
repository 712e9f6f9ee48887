// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Files that fight back: each gives the exact counts, or the right box, and the window stays
// usable.
#include "dossier.h"
#include "echantillons.h"
#include "fenetre/mots.h"
#include "pilote.h"
#include "reference.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TstFichiersHostiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void comptesExacts_data();
    void comptesExacts();
    void unSeulMotDeCentMo();
    void deuxMillionsDeMots();
    void cheminAccentueHorsDuPlanDeBase();
    void disquePleinPendantUneSauvegarde_data();
    void disquePleinPendantUneSauvegarde();
    void cheminPlusLongQueLeSystemeNAccepte();

private:
    std::unique_ptr<DossierEssai> m_dossier;
};

void TstFichiersHostiles::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

// The export text that the whole file, decoded at once and counted plainly, must give.
static QString exportAttendu(const QMap<QString, qint64> &compte, const QStringList &ordre,
                             const char *entete)
{
    QStringList cles = ordre;
    std::stable_sort(cles.begin(), cles.end(), [&compte](const QString &a, const QString &b) {
        return compte.value(a) > compte.value(b);
    });
    QString s = QString::fromLatin1(entete);
    for (const QString &cle : cles)
        s += cle + u'\t' + texteCompte(compte.value(cle)) + QStringLiteral("\r\n");
    return s;
}

void TstFichiersHostiles::comptesExacts_data()
{
    QTest::addColumn<QByteArray>("octets");

    QByteArray aleatoire(1 << 20, Qt::Uninitialized);
    QRandomGenerator graine(20261218);
    for (char &c : aleatoire)
        c = char(graine.bounded(256));
    const QString texte = QStringLiteral("Été, l'ÉTÉ! peut-être x\U0001F600y λόγος İ 2009 a_b");

    QTest::newRow("binaire aleatoire") << aleatoire;
    QTest::newRow("NUL") << QByteArray::fromRawData("\0mot\0mot \0\0 autre\0\0",
                                                    sizeof "\0mot\0mot \0\0 autre\0\0" - 1);
    QTest::newRow("utf-8 invalide et tronque") << utf8Invalide();
    QTest::newRow("utf-16 le") << encoder(QStringConverter::Utf16LE, texte);
    QTest::newRow("utf-16 be") << encoder(QStringConverter::Utf16BE, texte);
    QTest::newRow("utf-32 le") << encoder(QStringConverter::Utf32LE, texte);
    QTest::newRow("utf-32 be") << encoder(QStringConverter::Utf32BE, texte);
    QTest::newRow("marque utf-8 seule") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("marque utf-16 seule") << QByteArray("\xFE\xFF");
    QTest::newRow("vide") << QByteArray();
}

// Whatever the bytes, the tables and export texts are those of the whole text read at once,
// and the sum of the letter counts is the number of word characters.
void TstFichiersHostiles::comptesExacts()
{
    QFETCH(QByteArray, octets);
    const QString chemin = m_dossier->ecrire(QStringLiteral("hostile.txt"), octets);

    const Reference r = compterReference(decoderReference(octets).toLower());

    mots w;
    w.setTailleBloc(7); // blocks cut every sequence somewhere
    QVERIFY(w.chargerFichier(chemin));
    QCOMPARE(w.m_sortieMots, exportAttendu(r.mots, r.ordreMots, "Mots\tFrequence\r\n"));
    QCOMPARE(w.m_sortieLettres, exportAttendu(r.lettres, r.ordreLettres, "Lettres\tFrequence\r\n"));
    auto *lettres = w.findChild<QTableWidget *>(QStringLiteral("tw_frqL"));
    qint64 somme = 0;
    for (int i = 0; i < lettres->rowCount(); ++i)
        somme += lettres->item(i, 1)->text().toLongLong();
    QCOMPARE(somme, r.caracteresMots);
    QCOMPARE(w.m_nomFic, m_dossier->filePath(QStringLiteral("hostile")));
}

// One word of 90,000,000 letters: the window shows its start, the files keep it whole.
void TstFichiersHostiles::unSeulMotDeCentMo()
{
    const qsizetype taille = 100'000'000;
    const QByteArray motif("AbcdÉfghi"); // ten bytes, nine letters
    const QString chemin =
        m_dossier->ecrire(QStringLiteral("un-mot.txt"), motif.repeated(taille / 10));
    mots w;
    QVERIFY(w.chargerFichier(chemin));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("tw_frq"));
    QCOMPARE(table->rowCount(), 1);
    // The cell shows the first thousand characters; the tooltip tells the whole length.
    const QString montre = table->item(0, 0)->text();
    QCOMPARE(montre.size(), 1001);
    QCOMPARE(montre, QStringLiteral("abcdéfghi").repeated(112).left(1000) + QChar(0x2026));
    QCOMPARE(table->item(0, 0)->toolTip(), QStringLiteral("Mot de 90 000 000 caracteres"));
    QCOMPARE(table->item(0, 1)->toolTip(),
             QStringLiteral("1 sur 1 mot : 100,00 %, 1 000 000 par million"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0001"));
    QCOMPARE(w.m_sortieLettres,
             QStringLiteral("Lettres\tFrequence\r\na\t10000000\r\nb\t10000000\r\n"
                            "c\t10000000\r\nd\t10000000\r\né\t10000000\r\n"
                            "f\t10000000\r\ng\t10000000\r\nh\t10000000\r\n"
                            "i\t10000000\r\n"));
    // The saved file holds the whole word.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Sauver")), Qt::LeftButton);
    QCOMPARE(m_dossier->lire(QStringLiteral("un-mot_Talvoro.txt")), "Mots\tFrequence\r\n" +
                                                                        QByteArray("abcd\xC3\xA9"
                                                                                   "fghi")
                                                                            .repeated(taille / 10) +
                                                                        "\t0001\r\n");
}

void TstFichiersHostiles::deuxMillionsDeMots()
{
    const int nombre = 2'000'000;
    QByteArray texte;
    texte.reserve(nombre * 8);
    for (int i = 0; i < nombre; ++i) {
        QByteArray mot;
        for (int n = i; mot.size() < 5; n /= 26)
            mot += char('a' + n % 26);
        texte += mot + (i % 2 ? "\n" : ", ");
    }
    texte += "aaaaa aaaaa";
    mots w;
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("deux-millions.txt"), texte)));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("tw_frq"));
    QCOMPARE(table->rowCount(), nombre);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("aaaaa"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0003"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("baaaa"));
    QCOMPARE(table->item(nombre - 1, 1)->text(), QStringLiteral("0001"));
    QCOMPARE(w.m_sortieMots.count(u'\n'), nombre + 1);
    QVERIFY(w.m_sortieMots.startsWith(
        QStringLiteral("Mots\tFrequence\r\naaaaa\t0003\r\nbaaaa\t0001\r\n")));
}

// Spaces, accents and characters outside the basic plane in the folder and the file name,
// through the real file dialog; both files land beside the text.
void TstFichiersHostiles::cheminAccentueHorsDuPlanDeBase()
{
    const QString dossier = m_dossier->filePath(QStringLiteral("dossier é \U0001F600"));
    QVERIFY(QDir().mkpath(dossier));
    const QString chemin = dossier + QStringLiteral("/fichier ü \U0001D11E.txt");
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Un un");
    f.close();

    mots w;
    w.show();
    PiloteDialogues pilote;
    pilote.choisirFichier(chemin);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Ouvrir")), Qt::LeftButton);
    QVERIFY(pilote.termine());
    const QString base = dossier + QStringLiteral("/fichier ü \U0001D11E");
    QCOMPARE(w.m_nomFic, base);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Sauver")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Sauver_2")), Qt::LeftButton);
    QFile mots_(base + QStringLiteral("_Talvoro.txt"));
    QVERIFY(mots_.open(QIODevice::ReadOnly));
    QCOMPARE(mots_.readAll(), QByteArray("Mots\tFrequence\r\nun\t0002\r\n"));
    QFile lettres(base + QStringLiteral("_FqLettres.txt"));
    QVERIFY(lettres.open(QIODevice::ReadOnly));
    QCOMPARE(lettres.readAll(), QByteArray("Lettres\tFrequence\r\nu\t0002\r\nn\t0002\r\n"));
    QCOMPARE(pilote.inattendus, QStringList());
}

void TstFichiersHostiles::disquePleinPendantUneSauvegarde_data()
{
    QTest::addColumn<QString>("base"); // of the text's name
    QTest::newRow("remplace par un nouveau fichier") << "texte";
    // The word file's name, of 252 bytes, leaves no room for a temporary name beside it.
    QTest::newRow("ecrit en place") << QString(252 - 12, u'n');
}

// A save onto a full file system: the old file stays whole and the box says so, whether the
// new content goes to a new file or over the old one.
void TstFichiersHostiles::disquePleinPendantUneSauvegarde()
{
    QFETCH(QString, base);
    const QString point = m_dossier->filePath(QStringLiteral("petit"));
    QVERIFY(QDir().mkpath(point));
    if (geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), point}) != 0)
        QSKIP("needs root to mount a 64 KiB tmpfs (CI runs as root and covers it); the save "
              "tests' file-size limit covers a failed write without it");
    const auto demonter =
        qScopeGuard([&point] { QProcess::execute(QStringLiteral("umount"), {point}); });

    QByteArray texte;
    for (int i = 0; i < 2000; ++i)
        texte += "mot" + QByteArray::number(i) + ' ';
    const QString chemin = point + u'/' + base + QStringLiteral(".txt");
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(texte), texte.size());
    f.close();
    const QByteArray ancien("l'ancien fichier\r\n");
    const QString nomMots = base + QStringLiteral("_Talvoro.txt");
    QFile a(point + u'/' + nomMots);
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write(ancien);
    a.close();
    // Fill what is left but a little.
    QFile plein(point + QStringLiteral("/remplissage"));
    QVERIFY(plein.open(QIODevice::WriteOnly));
    while (plein.write(QByteArray(1024, 'x')) == 1024 && plein.flush())
        ;
    plein.close();

    mots w;
    w.show();
    QVERIFY(w.chargerFichier(chemin));
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Sauver")), Qt::LeftButton);
    QVERIFY(pilote.termine());
    QCOMPARE(message.texte,
             QStringLiteral("Impossible d'ecrire le fichier ") + point + u'/' + nomMots);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), ancien);
    a.close();
    QStringList attendus{QStringLiteral("remplissage"), base + QStringLiteral(".txt"), nomMots};
    attendus.sort();
    QCOMPARE(QDir(point).entryList(QDir::Files | QDir::Hidden), attendus);

    // With room again, the same save goes through.
    QVERIFY(QFile::remove(point + QStringLiteral("/remplissage")));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_Sauver")), Qt::LeftButton);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), w.m_sortieMots.toUtf8());
}

// A path the system does not take whole (over 4096 bytes) says nothing of whether the file is
// there: here it is, and the box says it cannot be opened, not that it does not exist.
void TstFichiersHostiles::cheminPlusLongQueLeSystemeNAccepte()
{
    const QString dossier(200, u'd');
    QString chemin = m_dossier->path();
    const auto nettoyer = qScopeGuard([this] {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dossier->path()});
    });
    int fd = ::open(QFile::encodeName(chemin).constData(), O_DIRECTORY | O_CLOEXEC);
    while (chemin.size() <= 4096) {
        QVERIFY(fd >= 0);
        QVERIFY(::mkdirat(fd, QFile::encodeName(dossier).constData(), 0700) == 0);
        const int suivant = ::openat(fd, QFile::encodeName(dossier).constData(), O_DIRECTORY);
        ::close(fd);
        fd = suivant;
        chemin += u'/' + dossier;
    }
    const int f = ::openat(fd, "texte.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(f >= 0);
    QCOMPARE(::write(f, "mot", 3), ssize_t(3));
    ::close(f);
    ::close(fd);
    chemin += QStringLiteral("/texte.txt");

    mots w;
    w.show();
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(chemin));
    QVERIFY(pilote.termine());
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") + chemin);
}

QTEST_MAIN(TstFichiersHostiles)
#include "tst_fichiers_hostiles.moc"
