// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Loading on its own thread: what is refused before it is read, files that change while they are
// read, Annuler and the window's close button at any moment, memory running out, and a window
// that keeps answering meanwhile.
#include "dossier.h"
#include "fenetre/mots.h"
#include "pilote.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOTS_SOUS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOTS_SOUS_SANITIZER 1
#endif
#endif

namespace
{

// Sanitized builds run many times slower: the bounds on time stretch with them.
#ifdef MOTS_SOUS_SANITIZER
constexpr int kLenteur = 20;
#else
constexpr int kLenteur = 1;
#endif

// Ends the run if the test has not come back in time: a load that blocks must fail the test,
// not hang it.
class ChienDeGarde
{
public:
    ChienDeGarde(int secondes, const char *quoi)
    {
        m_fil.reset(QThread::create([this, secondes, quoi] {
            if (!m_fini.tryAcquire(1, secondes * 1000))
                qFatal("%s: no answer within %d s", quoi, secondes);
        }));
        m_fil->start();
    }
    ~ChienDeGarde()
    {
        m_fini.release();
        m_fil->wait();
    }

private:
    QSemaphore m_fini;
    std::unique_ptr<QThread> m_fil;
};

QProgressDialog *boiteDeProgression()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *boite = qobject_cast<QProgressDialog *>(w); boite && boite->isVisible())
            return boite;
    return nullptr;
}

QPushButton *boutonAnnuler(QProgressDialog *boite)
{
    for (QPushButton *b : boite->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Annuler"))
            return b;
    return nullptr;
}

// Writes `taille` bytes made of `motif` over and over.
void ecrireRepete(const QString &chemin, const QByteArray &motif, qint64 taille)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(chemin));
    const QByteArray bloc = motif.repeated((1 << 20) / motif.size() + 1).left(1 << 20);
    for (qint64 ecrits = 0; ecrits < taille; ecrits += bloc.size())
        f.write(bloc.left(int(std::min<qint64>(bloc.size(), taille - ecrits))));
}

// Runs the action once the window's progress box shows that some of the file has been read;
// the flag says whether that happened.
std::shared_ptr<bool> quandLaLectureACommence(mots &w, std::function<void()> action)
{
    w.setDelaiProgression(0);
    auto fait = std::make_shared<bool>(false);
    auto *guet = new QTimer(&w);
    QObject::connect(guet, &QTimer::timeout, guet, [guet, fait, action = std::move(action)] {
        QProgressDialog *boite = boiteDeProgression();
        if (!boite || boite->value() <= 0)
            return;
        action();
        *fait = true;
        guet->deleteLater();
    });
    guet->start(1);
    return fait;
}

// An analysis shown in the window, as it stands.
struct Etat {
    QString mots, lettres, nom, champ;
    int lignes = 0;
    bool operator==(const Etat &o) const
    {
        return mots == o.mots && lettres == o.lettres && nom == o.nom && champ == o.champ &&
               lignes == o.lignes;
    }
};

Etat etat(mots &w)
{
    return {w.m_sortieMots, w.m_sortieLettres, w.m_nomFic,
            w.findChild<QLineEdit *>(QStringLiteral("le_nomFichier"))->text(),
            w.findChild<QTableWidget *>(QStringLiteral("tw_frq"))->rowCount()};
}

} // namespace

class TstAnalyse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusSansBlocage_data();
    void refusSansBlocage();
    void lienVersUnFichier();
    void fichiersDuNoyau_data();
    void fichiersDuNoyau();
    void fichierTronqueEnCoursDeLecture();
    void fichierAgranditEnCoursDeLecture();
    void annulationRapide_data();
    void annulationRapide();
    void boutonsPendantLeChargement();
    void fenetreQuiRepond();
    void memoireInsuffisante_data();
    void memoireInsuffisante();
    void sauvegardeSansMemoire();
    void fenetreDetruiteEnCoursDeChargement();
    void fermetureEnCoursDeChargement();

private:
    // A first analysis, so that each test can check that a failed load keeps it.
    void chargerAvant(mots &w);

    DossierEssai m_gros;   // large files, made once
    QString m_repete;      // 200 MB of ordinary text with a small vocabulary
    QString m_vocabulaire; // 3 million distinct words: the end of their count takes a while
    std::unique_ptr<DossierEssai> m_dossier;
};

void TstAnalyse::initTestCase()
{
    QVERIFY(m_gros.isValid());
    m_repete = m_gros.filePath(QStringLiteral("repete.txt"));
    ecrireRepete(m_repete, "Le chat dort, l'été; LE CHIEN aboie.\nUn mot, deux mots. ",
                 200'000'000);
    m_vocabulaire = m_gros.filePath(QStringLiteral("vocabulaire.txt"));
    QByteArray texte;
    for (int i = 0; i < 3'000'000; ++i) {
        for (int n = i, k = 0; k < 6; n /= 26, ++k)
            texte += char('a' + n % 26);
        texte += ' ';
    }
    m_gros.ecrire(QStringLiteral("vocabulaire.txt"), texte);
}

void TstAnalyse::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

void TstAnalyse::chargerAvant(mots &w)
{
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("avant.txt"), "avant avant")));
}

void TstAnalyse::refusSansBlocage_data()
{
    QTest::addColumn<QString>("genre");
    QTest::newRow("peripherique") << "peripherique";
    QTest::newRow("lien vers un peripherique") << "lien";
    QTest::newRow("tube sans ecrivain") << "tube";
    QTest::newRow("socket") << "socket";
}

// What is no regular file is refused before anything is read, at once, with the open box.
void TstAnalyse::refusSansBlocage()
{
    QFETCH(QString, genre);
    QString chemin = QStringLiteral("/dev/zero");
    int socketFd = -1;
    const auto fermerSocket = qScopeGuard([&socketFd] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    if (genre == QLatin1String("lien")) {
        chemin = m_dossier->filePath(QStringLiteral("zero.txt"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), chemin));
    } else if (genre == QLatin1String("tube")) {
        chemin = m_dossier->filePath(QStringLiteral("tube.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
    } else if (genre == QLatin1String("socket")) {
        chemin = m_dossier->filePath(QStringLiteral("socket.txt"));
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray nom = QFile::encodeName(chemin);
        QVERIFY(size_t(nom.size()) < sizeof adresse.sun_path);
        std::memcpy(adresse.sun_path, nom.constData(), size_t(nom.size()));
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse), 0);
    }

    mots w;
    chargerAvant(w);
    const Etat avant = etat(w);
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QElapsedTimer chrono;
    chrono.start();
    {
        const ChienDeGarde garde(30, "a path that is no regular file");
        QVERIFY(!w.chargerFichier(chemin));
    }
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") + chemin);
    QCOMPARE(etat(w), avant);
    QCOMPARE(pilote.inattendus, QStringList());
}

void TstAnalyse::lienVersUnFichier()
{
    m_dossier->ecrire(QStringLiteral("vrai.txt"), "un deux deux");
    const QString lien = m_dossier->filePath(QStringLiteral("lien.md"));
    QVERIFY(QFile::link(m_dossier->filePath(QStringLiteral("vrai.txt")), lien));
    mots w;
    PiloteDialogues pilote; // a box, which must not come, is recorded and closed
    QVERIFY(w.chargerFichier(lien));
    QCOMPARE(pilote.inattendus, QStringList());
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\ndeux\t0002\r\nun\t0001\r\n"));
    QCOMPARE(w.m_nomFic, m_dossier->filePath(QStringLiteral("lien")));
}

void TstAnalyse::fichiersDuNoyau_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("mot");
    // A page long for the system, a few bytes in truth; nothing long for the system.
    QTest::newRow("sysfs") << "/sys/kernel/mm/transparent_hugepage/enabled"
                           << "madvise";
    QTest::newRow("procfs") << "/proc/self/status"
                            << "vmrss";
}

// The kernel's own files tell a size that is not theirs: they are read to their end.
void TstAnalyse::fichiersDuNoyau()
{
    QFETCH(QString, chemin);
    QFETCH(QString, mot);
    if (!QFileInfo::exists(chemin))
        QSKIP("this system has no such file");
    mots w;
    PiloteDialogues pilote; // a box, which must not come, is recorded and closed
    QVERIFY(w.chargerFichier(chemin));
    QCOMPARE(pilote.inattendus, QStringList());
    QVERIFY2(w.m_sortieMots.contains(u'\n' + mot + u'\t'), qPrintable(w.m_sortieMots.left(300)));
}

// The file loses its end while it is read: a read error, never a part of it counted.
void TstAnalyse::fichierTronqueEnCoursDeLecture()
{
    const QString chemin = m_dossier->filePath(QStringLiteral("tronque.txt"));
    ecrireRepete(chemin, "un deux trois ", 64 << 20);
    mots w;
    chargerAvant(w);
    const Etat avant = etat(w);
    // Read slowly, in small blocks on one thread, so that the cut comes before the end.
    w.setTailleBloc(1 << 12);
    w.setFils(1);
    // Once the box shows that reading has begun, the file is cut to a megabyte.
    const auto coupe = quandLaLectureACommence(w, [&chemin] { QFile::resize(chemin, 1 << 20); });
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(chemin));
    QVERIFY(pilote.termine());
    QVERIFY(*coupe);
    QCOMPARE(message.texte, QStringLiteral("Impossible de lire le fichier ") + chemin);
    QCOMPARE(etat(w), avant);
}

// Bytes written at the end of the file while it is read are not read: the counts are those of
// the file as it was opened.
void TstAnalyse::fichierAgranditEnCoursDeLecture()
{
    const QString chemin = m_dossier->filePath(QStringLiteral("grandit.txt"));
    // Large enough that the load lasts past the first tick of its progress on any machine.
    ecrireRepete(chemin, "un deux ", 64'000'000);
    mots w;
    w.setTailleBloc(1 << 12);
    w.setFils(1);
    const auto ajout = quandLaLectureACommence(w, [&chemin] {
        QFile f(chemin);
        if (f.open(QIODevice::Append))
            f.write(QByteArray(" trois").repeated(100000));
    });
    QVERIFY(w.chargerFichier(chemin));
    QVERIFY(*ajout);
    QCOMPARE(QFileInfo(chemin).size(), 64'600'000);
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\nun\t8000000\r\ndeux\t8000000\r\n"));
}

void TstAnalyse::annulationRapide_data()
{
    QTest::addColumn<bool>("vocabulaire");
    QTest::addColumn<int>("seuil");  // the progress at which Annuler is pressed, in thousandths
    QTest::addColumn<bool>("echap"); // Escape pressed in the box instead
    QTest::newRow("au debut") << false << 0 << false;
    QTest::newRow("a mi-chemin") << false << 500 << false;
    QTest::newRow("a la fin du comptage") << true << 999 << false;
    QTest::newRow("avec Echap") << false << 300 << true;
}

// Annuler stops the load at once, whatever it is doing, and leaves the window as it was.
void TstAnalyse::annulationRapide()
{
    QFETCH(bool, vocabulaire);
    QFETCH(int, seuil);
    QFETCH(bool, echap);
    mots w;
    // Two threads, so that Annuler stops several, and the load lasts long enough on any machine
    // for the box to reach the point where Annuler is pressed.
    w.setFils(2);
    w.show();
    chargerAvant(w);
    const Etat avant = etat(w);
    w.setDelaiProgression(0);

    QElapsedTimer depuisAnnuler;
    int valeurVue = -1;
    QTimer guet;
    connect(&guet, &QTimer::timeout, [&] {
        QProgressDialog *boite = boiteDeProgression();
        if (!boite || depuisAnnuler.isValid() || boite->value() < seuil)
            return;
        valeurVue = boite->value();
        QPushButton *annuler = boutonAnnuler(boite);
        QVERIFY(annuler && annuler->isEnabled());
        depuisAnnuler.start();
        if (echap)
            QTest::keyClick(boite, Qt::Key_Escape);
        else
            QTest::mouseClick(annuler, Qt::LeftButton);
    });
    guet.start(1);
    const ChienDeGarde garde(120 * kLenteur, "a cancelled load");
    QVERIFY(!w.chargerFichier(vocabulaire ? m_vocabulaire : m_repete));
    const qint64 reaction = depuisAnnuler.elapsed();
    guet.stop();
    QVERIFY2(depuisAnnuler.isValid(), "the load ended before Annuler could be pressed");
    qInfo("Annuler pressed at %d/1000; the load was over %lld ms later", valeurVue, reaction);
    QVERIFY2(reaction < 250 * kLenteur, qPrintable(QStringLiteral("%1 ms").arg(reaction)));
    QCOMPARE(etat(w), avant);
    QCOMPARE(boiteDeProgression(), nullptr);
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("b_Ouvrir"))->isEnabled());
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("b_Sauver"))->isEnabled());
}

// While a load runs, no button starts another load or a save; after it, they all work.
void TstAnalyse::boutonsPendantLeChargement()
{
    mots w;
    w.setFils(2); // so that the load lasts past the clicks on any machine
    w.show();
    chargerAvant(w);
    const QString fichierMots = m_dossier->filePath(QStringLiteral("avant_Talvoro.txt"));
    bool vus = false;
    QTimer::singleShot(20, &w, [&] {
        for (const char *nom : {"b_Ouvrir", "b_Sauver", "b_Sauver_2"}) {
            auto *b = w.findChild<QPushButton *>(QString::fromLatin1(nom));
            QVERIFY(!b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        const QString autre = m_dossier->ecrire(QStringLiteral("autre.txt"), "autre");
        QVERIFY(!w.chargerFichier(autre));
        // A file dropped meanwhile is refused by the cursor, and by the drop.
        QMimeData donnees;
        donnees.setUrls({QUrl::fromLocalFile(autre)});
        QDragEnterEvent entree(QPoint(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton,
                               Qt::NoModifier);
        QApplication::sendEvent(&w, &entree);
        QVERIFY(!entree.isAccepted());
        QDropEvent depot(QPointF(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &depot);
        QVERIFY(!depot.isAccepted());
        vus = true;
    });
    PiloteDialogues pilote; // any dialog that a click would open is recorded
    QVERIFY(w.chargerFichier(m_repete));
    QVERIFY(vus);
    QCOMPARE(pilote.inattendus, QStringList());
    QVERIFY(!QFile::exists(fichierMots));
    QVERIFY(w.m_sortieMots.startsWith(QStringLiteral("Mots\tFrequence\r\nle\t")));
    QTest::qWait(50); // what a drop taken would have queued
    QCOMPARE(w.m_nomFic, mots::nomDeBase(m_repete));
    for (const char *nom : {"b_Ouvrir", "b_Sauver", "b_Sauver_2"})
        QVERIFY(w.findChild<QPushButton *>(QString::fromLatin1(nom))->isEnabled());
}

// The window's thread goes on turning while 200 MB are read and counted: the longest gap
// between two ticks of a 10 ms timer is measured.
void TstAnalyse::fenetreQuiRepond()
{
    mots w;
    w.show();
    QElapsedTimer depuisTic;
    qint64 plusLongSilence = 0;
    int tics = 0;
    QTimer tic;
    connect(&tic, &QTimer::timeout, [&] {
        if (depuisTic.isValid())
            plusLongSilence = std::max(plusLongSilence, depuisTic.elapsed());
        depuisTic.start();
        ++tics;
    });
    tic.start(10);
    QElapsedTimer chrono;
    chrono.start();
    QVERIFY(w.chargerFichier(m_repete));
    qInfo("200 MB loaded in %lld ms; %d ticks, longest gap between two: %lld ms", chrono.elapsed(),
          tics, plusLongSilence);
    QVERIFY(tics > 1);
    QVERIFY2(plusLongSilence < 500 * kLenteur,
             qPrintable(QStringLiteral("%1 ms").arg(plusLongSilence)));
}

void TstAnalyse::memoireInsuffisante_data()
{
    QTest::addColumn<int>("mots");
    QTest::addColumn<int>("margeMo"); // what the limit leaves above what the process holds
    // The count itself runs out of room; or the counts fit, but not the tables that show them.
    QTest::newRow("pendant le comptage") << 3'000'000 << 200;
    QTest::newRow("avant l'affichage") << 1'500'000 << 350;
}

// With the address space limited, the load ends with the memory box, not with the process; the
// previous analysis stays and the window goes on working.
void TstAnalyse::memoireInsuffisante()
{
    QFETCH(int, mots);
    QFETCH(int, margeMo);
#ifdef MOTS_SOUS_SANITIZER
    QSKIP("sanitizers reserve more address space than any limit leaves");
#endif
    QByteArray texte;
    texte.reserve(mots * 8);
    for (int i = 0; i < mots; ++i) {
        for (int n = i, k = 0; k < 6; n /= 26, ++k)
            texte += char('a' + n % 26);
        texte += '\n';
    }
    const QString chemin = m_dossier->ecrire(QStringLiteral("vocabulaire.txt"), texte);
    texte = QByteArray();

    ::mots w;
    chargerAvant(w);
    const Etat avant = etat(w);
    // What the process holds now, and a little more: enough for a thread and small tables, not
    // for the tables of these words.
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const qint64 occupe = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    rlimit ancienne{};
    QCOMPARE(getrlimit(RLIMIT_AS, &ancienne), 0);
    rlimit limite = ancienne;
    limite.rlim_cur = rlim_t(occupe + (qint64(margeMo) << 20));
    QCOMPARE(setrlimit(RLIMIT_AS, &limite), 0);
    const auto retablir = qScopeGuard([&ancienne] { setrlimit(RLIMIT_AS, &ancienne); });

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(chemin));
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte,
             QStringLiteral("Memoire insuffisante pour afficher les resultats de ") + chemin);
    QCOMPARE(etat(w), avant);

    setrlimit(RLIMIT_AS, &ancienne);
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("apres.txt"), "apres")));
}

// With the address space limited, the save of a large table ends with the write box, not with
// the process; the file that was there stays as it was, and once memory is back the save writes
// the table.
void TstAnalyse::sauvegardeSansMemoire()
{
#ifdef MOTS_SOUS_SANITIZER
    QSKIP("sanitizers reserve more address space than any limit leaves");
#endif
    QByteArray texte;
    QByteArray attendu = "Mots\tFrequence\r\n";
    for (int i = 0; i < 1'000'000; ++i) {
        QByteArray mot;
        for (int n = i, k = 0; k < 6; n /= 26, ++k)
            mot += char('a' + n % 26);
        texte += mot + '\n';
        attendu += mot + "\t0001\r\n";
    }
    const QString chemin = m_dossier->ecrire(QStringLiteral("grand.txt"), texte);
    const QString fichierMots = m_dossier->ecrire(QStringLiteral("grand_Talvoro.txt"), "avant");
    texte = QByteArray();
    ::mots w;
    QVERIFY(w.chargerFichier(chemin));
    auto *sauver = w.findChild<QPushButton *>(QStringLiteral("b_Sauver"));
    // The rows sorted by key are worked out once the table is shown: a sort by key waits for
    // them, so that they take no memory under the limit below.
    QHeaderView *entete = w.findChild<QTableWidget *>(QStringLiteral("tw_frq"))->horizontalHeader();
    entete->setSortIndicator(0, Qt::AscendingOrder);
    entete->setSortIndicator(1, Qt::DescendingOrder);

    // A limit on the process's writable memory a little above what it holds, and no room left
    // in its heaps: room for the box, not for the bytes of the table. (A limit alone would not
    // do: memory freed before serves again without a new mapping, and how much of it there is
    // depends on what ran before.)
    const auto donnees = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(0);
        for (const QByteArray &ligne : status.readAll().split('\n'))
            if (ligne.startsWith("VmData:"))
                return ligne.mid(7).trimmed().split(' ').value(0).toLongLong() << 10;
        return qint64(0);
    };
    rlimit ancienne{};
    QCOMPARE(getrlimit(RLIMIT_DATA, &ancienne), 0);
    std::vector<void *> lest;
    lest.reserve(1 << 20);
    const auto lever = [&] {
        setrlimit(RLIMIT_DATA, &ancienne);
        for (void *p : lest)
            std::free(p);
        lest.clear();
    };
    auto leverALaFin = qScopeGuard(lever);
    const auto limiter = [&](qint64 octets) {
        rlimit limite = ancienne;
        limite.rlim_cur = rlim_t(octets);
        return setrlimit(RLIMIT_DATA, &limite) == 0;
    };
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    const qint64 tenu = donnees();
    QVERIFY(tenu > 0);
    QVERIFY(limiter(tenu));
    for (size_t taille = size_t(1) << 20; taille >= 64; taille /= 2)
        while (lest.size() < lest.capacity()) {
            void *const p = std::malloc(taille);
            if (!p)
                break;
            lest.push_back(p);
        }
    QVERIFY(limiter(tenu + (qint64(4) << 20)));
    sauver->click();
    leverALaFin.dismiss();
    lever();
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ecrire le fichier ") + fichierMots);
    QCOMPARE(m_dossier->lire(QStringLiteral("grand_Talvoro.txt")), QByteArray("avant"));

    sauver->click();
    QCOMPARE(m_dossier->lire(QStringLiteral("grand_Talvoro.txt")), attendu);
}

// A window that is deleted as it closes, during a load: the load is cancelled and nothing of
// the window is touched after.
void TstAnalyse::fenetreDetruiteEnCoursDeChargement()
{
    QPointer<mots> w = new mots;
    w->setFils(1); // so that the load lasts past the close
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QTimer::singleShot(200, w, [&w] { w->close(); });
    const ChienDeGarde garde(60 * kLenteur, "a window deleted during a load");
    QVERIFY(!w->chargerFichier(m_repete));
    QVERIFY(w.isNull());
    QCOMPARE(boiteDeProgression(), nullptr);
}

// Closing the window during a load ends the program at once, with status 0: the load is
// cancelled, its thread ended, nothing shown.
void TstAnalyse::fermetureEnCoursDeChargement()
{
    mots w;
    w.setFils(1); // so that the load lasts past the close
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bool charge = true;
    bool finie = false;
    bool finieAvantFermeture = false;
    QElapsedTimer depuisFermeture;
    QTimer::singleShot(0, &w, [&] {
        charge = w.chargerFichier(m_vocabulaire);
        finie = true;
    });
    // The window closes once the load is seen under way, however late that is on a busy
    // machine; were it already over, the close still ends the program and the check after says so.
    const std::shared_ptr<bool> fermee = quandLaLectureACommence(w, [&] {
        finieAvantFermeture = finie;
        depuisFermeture.start();
        w.close();
    });
    const ChienDeGarde garde(60 * kLenteur, "closing the window during a load");
    const int statut = QApplication::exec();
    const qint64 fin = depuisFermeture.elapsed();
    qInfo("the program ended %lld ms after the window closed", fin);
    QVERIFY(*fermee);
    QVERIFY(!finieAvantFermeture);
    QVERIFY2(fin < 250 * kLenteur, qPrintable(QStringLiteral("%1 ms").arg(fin)));
    QCOMPARE(statut, 0);
    QVERIFY(finie);
    QVERIFY(!charge);
    QVERIFY(w.m_sortieMots.isEmpty());
    QCOMPARE(boiteDeProgression(), nullptr);
}

QTEST_MAIN(TstAnalyse)
#include "tst_analyse.moc"
