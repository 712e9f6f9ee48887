// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Saving both tables through the real buttons; what lands on disk is checked byte for byte.
#include "dossier.h"
#include "fenetre/mots.h"
#include "pilote.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// What stands at each name of a folder, links not followed: its kind, its permission bits, and
// its content or where it leads.
QStringList etatDuDossier(const QString &dossier)
{
    // The names come in QDir's own sorted order, so two snapshots of an unchanged folder are equal
    // lists and one QCOMPARE shows that nothing moved.
    QStringList etat;
    // System is needed for pipes, sockets, devices and dangling links, and Hidden for dot files.
    // The listing is one level deep: a subfolder counts as one entry, and what it holds is not
    // read.
    const QStringList noms = QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System);
    for (const QString &nom : noms) {
        const QString chemin = dossier + u'/' + nom;
        struct stat e {
        };
        // stat would follow links and fail on a dangling one or a loop. A name that cannot be
        // examined still gets a line, so the entry does not drop out of the comparison.
        if (::lstat(QFile::encodeName(chemin).constData(), &e) != 0) {
            etat << nom + QStringLiteral(" ?");
            continue;
        }
        // The mode is in octal with its type bits: a plain 0644 file with one name gives "t.txt
        // 100644 1". The link count shows when a hard link has been swapped for a separate file,
        // since it falls from 2 to 1.
        QString ligne = nom + QStringLiteral(" %1 %2").arg(e.st_mode, 0, 8).arg(e.st_nlink);
        if (S_ISLNK(e.st_mode)) {
            ligne += QStringLiteral(" -> ") + QFile::symLinkTarget(chemin);
        } else if (S_ISREG(e.st_mode)) {
            // Content is read for regular files only, because opening a pipe that has no writer
            // would block. Hex keeps any bytes on one line, and an unreadable file stays distinct
            // from an empty one.
            QFile f(chemin);
            ligne +=
                u' ' + QString::fromLatin1(f.open(QIODevice::ReadOnly) ? f.readAll().toHex()
                                                                       : QByteArray("<illisible>"));
        } else if (S_ISCHR(e.st_mode) || S_ISBLK(e.st_mode)) {
            ligne += QStringLiteral(" %1:%2").arg(major(e.st_rdev)).arg(minor(e.st_rdev));
        }
        etat << ligne;
    }
    return etat;
}

bool creerSocket(const QString &chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The test is >= and not > so that one zero byte is left after the path, from the {} that
    // cleared the structure. On Linux sun_path holds 108 bytes, so a path of 108 is refused and
    // one of 107 fits.
    if (size_t(nom.size()) >= sizeof adresse.sun_path)
        return false;
    memcpy(adresse.sun_path, nom.constData(), size_t(nom.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool lie =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0;
    // The socket's name on disk is made by bind and outlives the descriptor, so the node is still
    // there for the test after this close.
    if (fd >= 0)
        ::close(fd);
    return lie;
}

} // namespace

// Qt Test runs the private slots in the order declared. It calls init before each test and before
// each row of a data-driven one, and the _data slot fills the table for the test whose name it
// carries.
class TstSauvegarde : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deuxFichiersOctetPourOctet();
    void fichierPlusLongRemplace();
    void cibleImpossibleAOuvrir();
    void boutonsAvantEtApresAnalyse();
    void ecritureQuiEchoue();
    void ouVaLaSauvegarde_data();
    void ouVaLaSauvegarde();
    void enPlaceDansUnDossierEnLectureSeule();
    void nomSansPlacePourUnTemporaire();

private:
    // The button is found by object name, which must exist in the window. The click is handled
    // before this returns, any modal box included, so a test that expects a box calls lireMessage
    // first.
    void cliquer(mots &w, const char *bouton)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(bouton)), Qt::LeftButton);
    }

    std::unique_ptr<DossierEssai> m_dossier;
};

void TstSauvegarde::init()
{
    // A new folder object for each test and each row, so files left by one cannot satisfy or upset
    // the checks of the next.
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

void TstSauvegarde::deuxFichiersOctetPourOctet()
{
    mots w;
    w.show();
    QVERIFY(
        w.chargerFichier(m_dossier->ecrire(QStringLiteral("texte.txt"), "Été été, l'été\r\nÉTÉ")));
    cliquer(w, "b_Sauver");
    cliquer(w, "b_Sauver_2");
    // Case is folded: Été, été, été and ÉTÉ count as 4, and the apostrophe splits off l as a word
    // of its own. Counts are padded to four digits and lines end in CR LF.
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\n\xC3\xA9t\xC3\xA9\t0004\r\nl\t0001\r\n"));
    // Four times été gives 8 é and 4 t, and the l of l'été adds 1. Accented letters are counted
    // apart from plain ones and written as UTF-8.
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\n\xC3\xA9\t0008\r\nt\t0004\r\nl\t0001\r\n"));
    QCOMPARE(m_dossier->contenu(),
             (QStringList{"texte.txt", "texte_FqLettres.txt", "texte_Talvoro.txt"}));
}

// An existing longer file is replaced whole; saving one table leaves the other's file alone.
void TstSauvegarde::fichierPlusLongRemplace()
{
    // This is 31 bytes a hundred times, 3100 in all, against 25 for the new table. A save that did
    // not cut the file would leave 3075 old bytes at its end.
    const QByteArray ancien = QByteArray("ancien contenu bien plus long\r\n").repeated(100);
    m_dossier->ecrire(QStringLiteral("t_Talvoro.txt"), ancien);
    m_dossier->ecrire(QStringLiteral("t_FqLettres.txt"), ancien);
    mots w;
    w.show();
    // The source is a .md file on purpose: the output names keep its base name, t, and end in .txt
    // whatever the source's extension.
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("t.md"), "ab")));
    cliquer(w, "b_Sauver");
    QCOMPARE(m_dossier->lire(QStringLiteral("t_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nab\t0001\r\n"));
    QCOMPARE(m_dossier->lire(QStringLiteral("t_FqLettres.txt")), ancien);
    // Saving twice writes the same bytes again.
    cliquer(w, "b_Sauver");
    QCOMPARE(m_dossier->lire(QStringLiteral("t_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nab\t0001\r\n"));
}

// A folder stands where the word file goes: the box names it, and nothing on disk changes.
void TstSauvegarde::cibleImpossibleAOuvrir()
{
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("doc.txt"), "mot")));
    QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("doc_Talvoro.txt")));
    // Taken after the mkdir, so that the folder standing in the way is part of the expected list.
    const QStringList avant = m_dossier->contenu();

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    cliquer(w, "b_Sauver");
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") +
                                m_dossier->filePath(QStringLiteral("doc_Talvoro.txt")));
    QVERIFY(message.seulBoutonOk);
    QCOMPARE(m_dossier->contenu(), avant);
    // Looks inside the obstacle too, in case something was written into the folder and not beside
    // it.
    QVERIFY(QDir(m_dossier->filePath(QStringLiteral("doc_Talvoro.txt"))).isEmpty());

    // The window stays usable: the other table still saves.
    cliquer(w, "b_Sauver_2");
    QCOMPARE(m_dossier->lire(QStringLiteral("doc_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\nm\t0001\r\no\t0001\r\nt\t0001\r\n"));
}

void TstSauvegarde::boutonsAvantEtApresAnalyse()
{
    // The current folder belongs to the whole process. Moving it into the test folder means that a
    // save made with nothing loaded, under a relative name, would show up in contenu().
    const QString ici = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dossier->path()));
    mots w;
    w.show();
    auto *sauver = w.findChild<QPushButton *>(QStringLiteral("b_Sauver"));
    auto *sauverL = w.findChild<QPushButton *>(QStringLiteral("b_Sauver_2"));
    QVERIFY(!sauver->isEnabled() && !sauverL->isEnabled());
    cliquer(w, "b_Sauver");
    // A disabled button ignores the click above, so the slots are also called by name: they must
    // do nothing by themselves when no text has been analysed.
    QMetaObject::invokeMethod(&w, "f_sauver");
    QMetaObject::invokeMethod(&w, "f_sauverL");
    QCOMPARE(m_dossier->contenu(), QStringList());

    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("premier.txt"), "premier")));
    QVERIFY(sauver->isEnabled() && sauverL->isEnabled());

    // A failed load keeps the previous analysis, saved under its own name.
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    // second.txt is never created, so the load fails and shows a box, which the pilot must already
    // be waiting for.
    QVERIFY(!w.chargerFichier(m_dossier->filePath(QStringLiteral("second.txt"))));
    QVERIFY(pilote.termine());
    QVERIFY(sauver->isEnabled() && sauverL->isEnabled());
    cliquer(w, "b_Sauver");
    QMetaObject::invokeMethod(&w, "f_sauverL");
    // Put back before the comparisons, because a failing QCOMPARE leaves the function at once.
    QVERIFY(QDir::setCurrent(ici));
    QCOMPARE(m_dossier->contenu(),
             (QStringList{"premier.txt", "premier_FqLettres.txt", "premier_Talvoro.txt"}));
    QCOMPARE(m_dossier->lire(QStringLiteral("premier_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\npremier\t0001\r\n"));
}

// A write that fails after the open (here, past a file-size limit) keeps the old file whole and
// says so.
void TstSauvegarde::ecritureQuiEchoue()
{
    // The numbers are there to make 5000 distinct words. A line such as mot4999, tab, 0001, CR LF
    // takes 14 bytes, so the table comes to about 68 kB, well over the 4096 bytes allowed below.
    // If the digits were dropped, it would be one short line and the write would succeed.
    QByteArray texte;
    for (int i = 0; i < 5000; ++i)
        texte += "mot" + QByteArray::number(i) + ' ';
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("gros.txt"), texte)));
    const QByteArray ancien("l'ancien fichier, intact\r\n");
    m_dossier->ecrire(QStringLiteral("gros_Talvoro.txt"), ancien);
    const QStringList avant = m_dossier->contenu();

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    rlimit limite{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limite) == 0);
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
    // process raise the soft one again afterwards.
    const rlimit reduite{4096, limite.rlim_max};
    // By default SIGXFSZ kills the process. Once ignored, the write past the limit fails with an
    // error the program can report. It must be ignored before the limit drops, and given back its
    // handler after the limit is restored.
    const auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &reduite) == 0);
    cliquer(w, "b_Sauver");
    // Restored straight after the click, before any check can return early, since the limit
    // applies to every file this process writes.
    setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, ancienSignal);

    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    // "ecrire" and not "ouvrir": the wording tells a failed write from a refused open.
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ecrire le fichier ") +
                                m_dossier->filePath(QStringLiteral("gros_Talvoro.txt")));
    QCOMPARE(m_dossier->lire(QStringLiteral("gros_Talvoro.txt")), ancien);
    QCOMPARE(m_dossier->contenu(), avant);
}

// What stands at the word file's name, set up before the save.
enum class Cible {
    Absente,
    Reguliere,
    LectureSeule,
    LienVersFichier,
    LienVersRien,
    // t_Talvoro.txt leads to boucle, which leads back to t_Talvoro.txt, so following the links
    // never reaches a file.
    BoucleDeLiens,
    LienVersLeTexte,
    // There is no link to follow here: both names are the same file, which only its identity on
    // disk can show, not its path.
    LienDurVersLeTexte,
    LienVersUnLienVersLeTexte,
    Tube,
    Socket,
    // Writing to such a device succeeds and the bytes vanish, so an unguarded save would look like
    // a good one.
    Peripherique,
    LienVersPeripherique,
};
// Needed for the enum to travel through the test table as a column type. It has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Cible)

void TstSauvegarde::ouVaLaSauvegarde_data()
{
    // The column names must match the variable names given to QFETCH in the test.
    QTest::addColumn<Cible>("cible");
    // Where the new content must land, from the folder; empty where the save is refused.
    QTest::addColumn<QString>("ecritDans");

    QTest::newRow("rien") << Cible::Absente << "t_Talvoro.txt";
    QTest::newRow("fichier ordinaire") << Cible::Reguliere << "t_Talvoro.txt";
    QTest::newRow("fichier en lecture seule") << Cible::LectureSeule << "t_Talvoro.txt";
    QTest::newRow("lien vers un fichier") << Cible::LienVersFichier << "ailleurs.txt";
    QTest::newRow("lien vers rien") << Cible::LienVersRien << "ailleurs.txt";
    QTest::newRow("boucle de liens") << Cible::BoucleDeLiens << "";
    QTest::newRow("lien vers le texte") << Cible::LienVersLeTexte << "";
    QTest::newRow("lien dur vers le texte") << Cible::LienDurVersLeTexte << "";
    QTest::newRow("lien vers un lien vers le texte") << Cible::LienVersUnLienVersLeTexte << "";
    QTest::newRow("tube nomme") << Cible::Tube << "";
    QTest::newRow("socket") << Cible::Socket << "";
    QTest::newRow("peripherique") << Cible::Peripherique << "";
    QTest::newRow("lien vers un peripherique") << Cible::LienVersPeripherique << "";
}

// A save lands only on a regular file or where nothing is, through links, and never on the
// analysed text; a refused one shows the box and leaves everything on disk as it was.
void TstSauvegarde::ouVaLaSauvegarde()
{
    // QFETCH makes local copies, which is why the read-only case can change ecritDans below
    // without touching the table.
    QFETCH(Cible, cible);
    QFETCH(QString, ecritDans);
    const QDir d(m_dossier->path());
    const QByteArray texte("Le texte, le seul texte\n");
    const QString chemin = m_dossier->ecrire(QStringLiteral("t.txt"), texte);
    const QString nom = d.filePath(QStringLiteral("t_Talvoro.txt"));
    const QByteArray enc = QFile::encodeName(nom);
    const QByteArray ancien("l'ancien contenu\r\n");
    // The target is stored as written, and a relative one is resolved from the folder that holds
    // the link, not from the current folder.
    const auto lier = [&](const char *vers) { QVERIFY(::symlink(vers, enc.constData()) == 0); };
    const auto peripherique = [](const QString &ou) {
        // The same device as /dev/null, made here so that nothing of the system is at stake.
        if (geteuid() != 0)
            QSKIP("only root can make a device node");
        QVERIFY(::mknod(QFile::encodeName(ou).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    };
    // Zero means that the row sets no permissions, and the check on them at the end is skipped.
    mode_t permissions = 0;
    switch (cible) {
    case Cible::Absente:
        break;
    case Cible::Reguliere:
        m_dossier->ecrire(QStringLiteral("t_Talvoro.txt"), ancien);
        // An unusual mode: a file newly made under a common umask would get 0644 or 0600, so
        // finding 0604 afterwards shows that the old bits were carried over.
        permissions = 0604;
        break;
    case Cible::LectureSeule:
        m_dossier->ecrire(QStringLiteral("t_Talvoro.txt"), ancien);
        permissions = 0444;
        if (geteuid() != 0)
            ecritDans.clear(); // only root writes a read-only file
        break;
    case Cible::LienVersFichier:
        m_dossier->ecrire(QStringLiteral("ailleurs.txt"), ancien);
        lier("ailleurs.txt");
        break;
    case Cible::LienVersRien:
        lier("ailleurs.txt");
        break;
    case Cible::BoucleDeLiens:
        lier("boucle");
        QVERIFY(QFile::link(QStringLiteral("t_Talvoro.txt"), d.filePath(QStringLiteral("boucle"))));
        break;
    case Cible::LienVersLeTexte:
        lier("t.txt");
        break;
    case Cible::LienDurVersLeTexte:
        QVERIFY(::link(QFile::encodeName(chemin).constData(), enc.constData()) == 0);
        break;
    case Cible::LienVersUnLienVersLeTexte:
        // The path goes t_Talvoro.txt, then sous/lien, then ../t.txt seen from sous, which is the
        // text. Following a single link stops at sous/lien and misses it, as does resolving
        // ../t.txt from the wrong folder.
        QVERIFY(QDir().mkpath(d.filePath(QStringLiteral("sous"))));
        QVERIFY(::symlink("../t.txt",
                          QFile::encodeName(d.filePath(QStringLiteral("sous/lien"))).constData()) ==
                0);
        lier("sous/lien");
        break;
    case Cible::Tube:
        // Opening a pipe for writing waits for a reader, and there is none: a save that opened it
        // in the ordinary way would hang the test instead of failing it.
        QVERIFY(::mkfifo(enc.constData(), 0644) == 0);
        break;
    case Cible::Socket:
        QVERIFY(creerSocket(nom));
        break;
    case Cible::Peripherique:
        peripherique(nom);
        break;
    case Cible::LienVersPeripherique:
        peripherique(d.filePath(QStringLiteral("nul")));
        lier("nul");
        break;
    }
    // chmod sets the bits exactly, where the mode given at creation would pass through the umask.
    if (permissions)
        QVERIFY(::chmod(enc.constData(), permissions) == 0);

    mots w;
    w.show();
    QVERIFY(w.chargerFichier(chemin));
    // Taken after the load and just before the click, so that any difference comes from the save
    // alone.
    const QStringList avant = etatDuDossier(d.path());
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    // A box is awaited only where a refusal is expected. In the other rows, the check that
    // inattendus is empty covers a box that should not have come.
    if (ecritDans.isEmpty())
        pilote.lireMessage(&message);
    cliquer(w, "b_Sauver");
    QVERIFY(pilote.termine());
    QVERIFY(pilote.inattendus.isEmpty());

    if (ecritDans.isEmpty()) {
        QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") + nom);
        QCOMPARE(etatDuDossier(d.path()), avant);
        return;
    }
    // "Le" and "le" are one word, so le and texte have 2 each and seul has 1.
    QCOMPARE(m_dossier->lire(ecritDans), QByteArray("Mots\tFrequence\r\nle\t0002\r\n"
                                                    "texte\t0002\r\nseul\t0001\r\n"));
    QCOMPARE(m_dossier->lire(QStringLiteral("t.txt")), texte);
    if (ecritDans != QStringLiteral("t_Talvoro.txt"))
        QCOMPARE(QFile::symLinkTarget(nom), d.filePath(ecritDans)); // the link stays
    if (permissions) {
        struct stat e {
        };
        QVERIFY(::stat(enc.constData(), &e) == 0);
        // The mask removes the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        QCOMPARE(e.st_mode & 07777, permissions); // the file replaced keeps its permission bits
    }
    // A leftover such as t_Talvoro.txt.AbCdEf would match, while t_Talvoro.txt has no second dot
    // after its extension and does not.
    QCOMPARE(m_dossier->contenu().filter(QStringLiteral(".txt.")), QStringList()); // no temporary
}

// A writable file in a folder that takes no new file is written in place. Root writes in any
// folder, so as root the test runs again as an ordinary user.
void TstSauvegarde::enPlaceDansUnDossierEnLectureSeule()
{
    if (geteuid() == 0) {
        // The program is copied because the ordinary user may be unable to reach the build folder.
        // QTemporaryDir is private to its owner, hence the 0755 below.
        QTemporaryDir copie;
        const QString programme = copie.filePath(QStringLiteral("tst_sauvegarde"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), programme));
        QVERIFY(::chmod(QFile::encodeName(copie.path()).constData(), 0755) == 0);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The child runs this one test. Its effective user is 65534, not 0, so it skips this
        // branch and does not start a further child. Dropping the groups takes away access that
        // root's groups would still give.
        p.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), programme,
                 QString::fromLatin1(QTest::currentTestFunction())});
        if (!p.waitForStarted())
            QSKIP("setpriv is missing: cannot run as an ordinary user");
        QVERIFY(p.waitForFinished(120000));
        // With the channels merged, the child's whole output becomes the failure message here.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAll().constData());
        return;
    }
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("t.txt"), "mot mot")));
    // Both files are made before the folder is closed to new ones. The old content is 29 bytes and
    // the new table 26, so writing in place without cutting the file would leave 3 old bytes.
    m_dossier->ecrire(QStringLiteral("t_Talvoro.txt"), "l'ancien contenu, plus long\r\n");
    const QByteArray dossier = QFile::encodeName(m_dossier->path());
    QVERIFY(::chmod(dossier.constData(), 0555) == 0);
    // Runs even when a check fails. Without write permission on the folder, an ordinary user could
    // not delete the files in it.
    const auto retablir = qScopeGuard([&] { ::chmod(dossier.constData(), 0755); });
    const QStringList avant = m_dossier->contenu();
    PiloteDialogues pilote;
    cliquer(w, "b_Sauver");
    QVERIFY(pilote.inattendus.isEmpty());
    QCOMPARE(m_dossier->lire(QStringLiteral("t_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nmot\t0002\r\n"));
    QCOMPARE(m_dossier->contenu(), avant);
    // Where the file cannot be made, the folder's refusal is told.
    PiloteDialogues::Message message;
    // The letter file does not exist yet, so saving it means creating a name, which the folder
    // refuses; the word file only had to be opened.
    pilote.lireMessage(&message);
    cliquer(w, "b_Sauver_2");
    QVERIFY(pilote.termine());
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") +
                                m_dossier->filePath(QStringLiteral("t_FqLettres.txt")));
    QCOMPARE(m_dossier->contenu(), avant);
}

// A file name of 252 bytes leaves no room for a temporary name beside it: the file is made,
// and then replaced, in place.
void TstSauvegarde::nomSansPlacePourUnTemporaire()
{
    // sizeof counts the closing zero, hence the - 1: the suffix is 12 bytes and the base 240
    // letters. The usual limit for a name is 255 bytes, so at most 3 could be added to the 252.
    const QString base(252 - qsizetype(sizeof "_Talvoro.txt" - 1), u'n');
    const QString texte = base + QStringLiteral(".txt");
    const QString cible = base + QStringLiteral("_Talvoro.txt");
    QCOMPARE(QFile::encodeName(cible).size(), 252);
    mots w;
    w.show();
    PiloteDialogues pilote;
    QVERIFY(w.chargerFichier(m_dossier->ecrire(texte, "premier")));
    cliquer(w, "b_Sauver");
    QCOMPARE(m_dossier->lire(cible), QByteArray("Mots\tFrequence\r\npremier\t0001\r\n"));
    // The same source name is written and loaded again, so this save meets the file made by the
    // first one: the first click covers creation, the second replacement.
    QVERIFY(w.chargerFichier(m_dossier->ecrire(texte, "second second")));
    cliquer(w, "b_Sauver");
    QVERIFY(pilote.inattendus.isEmpty());
    QCOMPARE(m_dossier->lire(cible), QByteArray("Mots\tFrequence\r\nsecond\t0002\r\n"));
    QCOMPARE(m_dossier->contenu(), (QStringList{texte, cible}));
}

// Makes the main function with a QApplication, which the windows need. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstSauvegarde)
#include "tst_sauvegarde.moc"
