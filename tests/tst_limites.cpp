// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The real window loads a text under the limits that shared servers and batch systems set: on
// the process's address space, and on the user's threads, as an ordinary user (the superuser
// is not held to the latter). Each load runs in a process of its own, under prlimit; it must
// end normally, with the tables of a load with no limit, its window never frozen.
#include "base/memoire.h"
#include "fenetre/mots.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSousSanitizer = true;
#else
constexpr bool kSousSanitizer = false;
#endif

// What the window shows once it loaded the file: the digest of both saved texts.
QByteArray empreinte(const mots &w)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(w.m_sortieMots.toUtf8());
    h.addData(w.m_sortieLettres.toUtf8());
    return h.result().toHex();
}

// A text of `taille` bytes, words of a vocabulary of accented words drawn at random: several
// counters count it, each meeting most of the vocabulary.
QByteArray texteMele(qint64 taille)
{
    std::mt19937 alea(11);
    std::uniform_int_distribution<int> mot(0, 60'000);
    QByteArray texte;
    texte.reserve(taille + 16);
    while (texte.size() < taille) {
        const int m = mot(alea);
        texte += "é" + QByteArray::number(m * 7919 % 100'003, 36) + (m % 5 ? " " : ".\n");
    }
    return texte;
}

} // namespace

// In the process of its own, set up as the program sets itself up: loads the file in the window,
// pinged every 20 ms, and tells what came of it.
int chargerSousLimite(int argc, char *argv[])
{
    reglerTas();
    QApplication app(argc, argv);
    mots w;
    w.show();
    QElapsedTimer depuisTic;
    qint64 silence = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] {
        if (depuisTic.isValid())
            silence = std::max(silence, depuisTic.elapsed());
        depuisTic.start();
    });
    tic.start(20);
    // A box would wait for an answer: its text is told, and it is closed.
    QString boite;
    QTimer fermerBoites;
    QObject::connect(&fermerBoites, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            boite = modal->property("text").toString();
            modal->close();
        }
    });
    fermerBoites.start(50);
    const bool lu = w.chargerFichier(QString::fromLocal8Bit(argv[2]));
    std::printf("issue=%s empreinte=%s silence=%lld\n",
                lu ? "lue" : qPrintable(QStringLiteral("boite:") + boite), empreinte(w).constData(),
                silence);
    return 0;
}

class TstLimites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sousUneLimite_data();
    void sousUneLimite();

private:
    QTemporaryDir m_copie; // the program and the text, readable by an ordinary user
    QString m_programme;
    QString m_texte;
    QByteArray m_attendue;
};

void TstLimites::initTestCase()
{
    QVERIFY(m_copie.isValid());
    QVERIFY(::chmod(QFile::encodeName(m_copie.path()).constData(), 0755) == 0);
    m_programme = m_copie.filePath(QStringLiteral("tst_limites"));
    QVERIFY(
        QFile::copy(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), m_programme));
    m_texte = m_copie.filePath(QStringLiteral("texte.txt"));
    QFile f(m_texte);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(texteMele(qint64(40) << 20)) > 0);
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOwner));
    mots w;
    QVERIFY(w.chargerFichier(m_texte));
    m_attendue = empreinte(w);
}

void TstLimites::sousUneLimite_data()
{
    QTest::addColumn<QString>("limite");
    QTest::newRow("espace 1 Go") << QStringLiteral("--as=1073741824");
    QTest::newRow("espace 2 Go") << QStringLiteral("--as=2147483648");
    QTest::newRow("espace 4 Go") << QStringLiteral("--as=4294967296");
    QTest::newRow("12 fils") << QStringLiteral("--nproc=12");
    QTest::newRow("16 fils") << QStringLiteral("--nproc=16");
    QTest::newRow("32 fils") << QStringLiteral("--nproc=32");
}

void TstLimites::sousUneLimite()
{
    QFETCH(QString, limite);
    if (kSousSanitizer)
        QSKIP("the sanitizers reserve more address space, and start threads of their own");
    QStringList arguments{limite};
    if (::geteuid() == 0)
        arguments << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
                  << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups")
                  << QStringLiteral("--");
    arguments << m_programme << QStringLiteral("--charger") << m_texte;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("prlimit"), arguments);
    if (!p.waitForStarted())
        QSKIP("prlimit is missing");
    QVERIFY2(p.waitForFinished(120000), "the window froze");
    const QByteArray sortie = p.readAllStandardOutput().trimmed();
    const QByteArray erreurs = p.readAllStandardError();
    if (erreurs.contains("setpriv") && p.exitCode() != 0)
        QSKIP("setpriv cannot run as an ordinary user here");
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             (sortie + '\n' + erreurs).constData());
    qInfo("%s", sortie.constData());
    QVERIFY2(sortie.startsWith("issue=lue empreinte=" + m_attendue + ' '),
             (sortie + '\n' + erreurs.left(2000)).constData());
    // A window frozen for good never ends; one that stalls for seconds is as bad to its user.
    const qint64 silence = sortie.mid(sortie.lastIndexOf('=') + 1).toLongLong();
    QVERIFY2(silence < 3000, qPrintable(QStringLiteral("%1 ms without an answer").arg(silence)));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--charger") == 0)
        return chargerSousLimite(argc, argv);
    QApplication app(argc, argv);
    TstLimites essai;
    return QTest::qExec(&essai, argc, argv);
}

#include "tst_limites.moc"
