// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Counting on several threads gives, byte for byte, what one thread reading the whole text in
// order gives: the same keys, the same counts, the same ties in the same order.
#include "base/parallele.h"
#include "coeur/comptage.h"
#include "coeur/fusioncompteurs.h"
#include "echantillons.h"
#include "lecture/chargement.h"
#include "lecture/chargementparallele.h"
#include "reference.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// Memory that runs out on demand: once armed on a thread, its n-th allocation there fails. Not
// where AddressSanitizer keeps the allocator for itself.
namespace
{
thread_local int t_allocationsAvantEchec = -1;
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
void *operator new(std::size_t taille)
{
    if (t_allocationsAvantEchec >= 0 && t_allocationsAvantEchec-- == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(taille ? taille : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kLenteur = 20; // sanitized builds run many times slower
#else
constexpr int kLenteur = 1;
#endif

// What the saved files of a text would hold, and its count of word characters.
struct Sorties {
    QString mots;
    QString lettres;
    qint64 caracteres = 0;
    bool operator==(const Sorties &o) const
    {
        return mots == o.mots && lettres == o.lettres && caracteres == o.caracteres;
    }
};

Sorties sorties(const CompteurFrequences &compteur)
{
    return {compteur.tableMots().texte, compteur.tableLettres().texte,
            compteur.nombreCaracteresMots()};
}

// One thread, reading the text in order, as a device.
Sorties seul(const QByteArray &octets)
{
    QByteArray copie = octets;
    QBuffer source(&copie);
    source.open(QIODevice::ReadOnly);
    CompteurFrequences compteur;
    if (ChargeurTexte().charger(source, compteur) != ChargeurTexte::Issue::Lu)
        qFatal("the text could not be read");
    return sorties(compteur);
}

QString difference(const Sorties &a, const Sorties &b)
{
    const bool mots = a.mots != b.mots;
    return QStringLiteral("%1 table, characters %2/%3, ")
               .arg(mots ? QStringLiteral("word") : QStringLiteral("letter"))
               .arg(a.caracteres)
               .arg(b.caracteres) +
           (mots ? premiereDifference(a.mots, b.mots) : premiereDifference(a.lettres, b.lettres));
}

} // namespace

class TstParallele : public QObject
{
    Q_OBJECT

private slots:
    void commeUnSeulFil_data();
    void commeUnSeulFil();
    void grandTexte_data();
    void grandTexte();
    void etenduesEntrelacees();
    void erreurs();
    void arretDeTousLesFils();
    void tranchesEnOrdre();
    void tachesQuiSAttendent();
    void memoireEpuiseeAuDepartDesAides();
    void sansAucunFil();
};

void TstParallele::commeUnSeulFil_data()
{
    QTest::addColumn<QByteArray>("octets");

    const QString melange = QStringLiteral(
        "Été, l'ÉTÉ! Peut-être λόγος Λόγος МИР мир x\U0001F600y \U00010400\U00010428 "
        "e\u0301t\u00e9 İstanbul 2009 a_b\r\nfin été ÉTÉ x\U0001F600y Λόγος");
    QTest::newRow("vide") << QByteArray();
    QTest::newRow("un caractère") << QByteArray("a");
    lignesEncodages(melange);
    QTest::newRow("utf-16 impair") << encoder(QStringConverter::Utf16LE, melange) + 'x';
    QTest::newRow("marque seule") << QByteArray("\xFF\xFE");
    QTest::newRow("utf-8 invalide") << utf8Invalide() + " " + utf8Invalide();
    QTest::newRow("utf-8 abîmé") << utf8Abime() + " " + utf8Abime();
    QTest::newRow("utf-32 invalide") << utf32Invalide(false).repeated(40);
    QTest::newRow("NUL") << QByteArray::fromRawData("mot\0mot \0\0 autre\0",
                                                    sizeof "mot\0mot \0\0 autre\0" - 1);
    // Words that a range start could cut, were it not at a separator: words that come back
    // after runs where no range can start.
    QTest::newRow("un seul mot") << QByteArray(5000, 'a');
    QTest::newRow("sans séparateur") << QStringLiteral("mot\u00A0été\u00A0").repeated(300).toUtf8();
    QTest::newRow("longues suites")
        << (QStringLiteral("b a ") + QString(70000, u'é') + QStringLiteral(" z a ") +
            QString(300, u'q') + QStringLiteral(" a b ") + QString(300, u'q'))
               .toUtf8();
    // The keys that one range finds first, another finds again: ties whose order is that of
    // the first occurrence in the whole text.
    QString egalites;
    for (int i = 0; i < 400; ++i)
        egalites += QStringLiteral("k%1 ").arg((i * 7919) % 97) + (i % 3 ? u' ' : u'\n');
    QTest::newRow("égalités") << egalites.toUtf8();

    const QDir graines(QStringLiteral(MOTS_GRAINES_FUZZ));
    for (const QString &nom : graines.entryList(QDir::Files)) {
        QFile f(graines.filePath(nom));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first two bytes of a seed pick the fuzzer's block size and threads; the text
        // follows.
        QTest::newRow(qPrintable(QStringLiteral("graine ") + nom)) << f.readAll().mid(2);
    }
}

// Every range size from one byte up puts a range start right before every separator of the
// text, so every place where a cut could go wrong is tried, on every number of threads.
void TstParallele::commeUnSeulFil()
{
    QFETCH(QByteArray, octets);
    const Sorties attendu = seul(octets);
    const qint64 plusGrande = std::min<qint64>(octets.size(), 97);
    for (const int fils : {1, 2, 3, 7, 16}) {
        for (qint64 tailleRange = 0; tailleRange <= plusGrande + 1; ++tailleRange) {
            if (tailleRange > 8 && fils != 3 && tailleRange % 7 != 0)
                continue; // past small ranges, a few sizes on most thread counts
            ChargeurParallele chargeur(fils);
            chargeur.setTailleRange(tailleRange);
            chargeur.setTailleBloc(1 + tailleRange % 5);
            CompteurFrequences compteur;
            QCOMPARE(chargeur.charger(ChargeurParallele::lectureMemoire(octets), octets.size(),
                                      compteur),
                     ChargeurTexte::Issue::Lu);
            const Sorties obtenu = sorties(compteur);
            QVERIFY2(obtenu == attendu,
                     qPrintable(QStringLiteral("%1 threads, ranges of %2 bytes: %3")
                                    .arg(fils)
                                    .arg(tailleRange)
                                    .arg(difference(obtenu, attendu))));
        }
    }
}

// A text of several default ranges, with words that each range holds in its own order of first
// occurrence, new words up to its end; or with words mostly new, so that every worker counts.
void TstParallele::grandTexte_data()
{
    QTest::addColumn<bool>("nouveaux");
    QTest::newRow("words that come back") << false;
    // The counters find that most keys are new, and let every worker count.
    QTest::newRow("words mostly new") << true;
}

void TstParallele::grandTexte()
{
    QFETCH(bool, nouveaux);
    QByteArray texte;
    for (qint64 i = 0; texte.size() < 3 * ChargeurParallele::kTailleMinRange; ++i) {
        if (nouveaux)
            texte += QStringLiteral("Nouveau%1 été%1λ, ").arg(i).toUtf8() +
                     (i % 5 == 0 ? QByteArray("le ") : QByteArray());
        else
            texte +=
                QStringLiteral("Mot%1 été%2 λ%3 ").arg(i % 1009).arg(i % 13).arg(i / 97).toUtf8();
        if (i % 61 == 0)
            texte += '\n';
    }
    {
        CompteurFrequences debut;
        debut.ajouterUtf8EnMinuscules(texte.first(ChargeurParallele::kTailleMinEtendue), true);
        QCOMPARE(debut.clesSurtoutNouvelles(), nouveaux);
    }
    const Sorties attendu = seul(texte);
    for (const int fils : {2, 3, 16}) {
        CompteurFrequences compteur;
        QCOMPARE(ChargeurParallele(fils).charger(ChargeurParallele::lectureMemoire(texte),
                                                 texte.size(), compteur),
                 ChargeurTexte::Issue::Lu);
        const Sorties obtenu = sorties(compteur);
        QVERIFY2(obtenu == attendu, qPrintable(difference(obtenu, attendu)));
    }
}

// Two counters that each count stretches of a text that do not follow one another, as the
// workers take them: merged, whichever comes first, they give what one counter reading the whole
// text gives. Ties at the top come from words first met in either counter, and in stretches
// that end while raw pieces still wait to be cut into words, or after a run too long to count
// raw sent them to the words.
void TstParallele::etenduesEntrelacees()
{
    const QList<QByteArray> etendues = {
        QByteArray("b a \xC3\x89T\xC3\x89 c "),  QByteArray(" d a \xC3\xA9t\xC3\xA9 z \xCE\xBB b "),
        "\n" + QByteArray(70000, 'q') + " z a ", QByteArray(" x \xC3\x89T\xC3\x89 y d c "),
        QByteArray(" y x w \xCE\xBB "),
    };
    const Sorties attendu = seul(etendues.join());
    for (const bool inverses : {false, true}) {
        std::vector<CompteurFrequences> compteurs(2);
        std::vector<std::vector<int>> siennes(2);
        for (int i = 0; i < int(etendues.size()); ++i) {
            CompteurFrequences &compteur = compteurs[size_t(i % 2)];
            compteur.ajouterUtf8EnMinuscules(etendues[i], true);
            compteur.finirEtendue();
            siennes[size_t(i % 2)].push_back(i);
        }
        for (CompteurFrequences &compteur : compteurs)
            compteur.terminer();
        if (inverses) {
            std::swap(compteurs[0], compteurs[1]);
            std::swap(siennes[0], siennes[1]);
        }
        FusionCompteurs fusion(std::move(compteurs), siennes, 3, 1);
        for (int partie = 0; partie < fusion.parties(); ++partie)
            fusion.rassembler(partie, nullptr);
        fusion.ordonner(nullptr, 1);
        for (int tache = 0; tache < fusion.tachesPlacement(); ++tache)
            fusion.placer(tache, nullptr);
        const Sorties obtenu = sorties(fusion.terminer());
        QVERIFY2(obtenu == attendu, qPrintable(difference(obtenu, attendu)));
    }
}

// A read that fails, or a text shorter than its size, fails the whole load, on any thread.
void TstParallele::erreurs()
{
    const QByteArray texte = QByteArray("un deux trois ").repeated(10000);
    const auto memoire = ChargeurParallele::lectureMemoire(texte);
    for (const qint64 panne : {qint64(0), qint64(70000), texte.size() - 3}) {
        for (const int fils : {1, 4}) {
            ChargeurParallele chargeur(fils);
            chargeur.setTailleRange(1000);
            chargeur.setTailleBloc(512);
            const ChargeurParallele::Lecture defaillante = [&](qint64 p, char *t, qint64 n) {
                return p + n > panne && p <= panne ? qint64(-1) : memoire(p, t, n);
            };
            CompteurFrequences compteur;
            QCOMPARE(chargeur.charger(defaillante, texte.size(), compteur),
                     ChargeurTexte::Issue::ErreurLecture);
        }
    }
    for (const int fils : {1, 4}) {
        ChargeurParallele chargeur(fils);
        chargeur.setTailleRange(1000);
        CompteurFrequences compteur;
        QCOMPARE(chargeur.charger(memoire, texte.size() + 100, compteur),
                 ChargeurTexte::Issue::ErreurLecture);
    }
}

// Once the one who follows the work says stop, every thread stops within a block: the load is
// over, and nothing reads any more, well within 100 ms.
void TstParallele::arretDeTousLesFils()
{
    const QByteArray texte = QByteArray("un deux trois ").repeated(1 << 20);
    const auto memoire = ChargeurParallele::lectureMemoire(texte);
    std::atomic<int> lectures{0};
    const ChargeurParallele::Lecture lente = [&](qint64 p, char *t, qint64 n) {
        ++lectures;
        QThread::usleep(500);
        return memoire(p, t, n);
    };
    ChargeurParallele chargeur(8);
    chargeur.setTailleRange(1 << 20);
    chargeur.setTailleBloc(1 << 12);
    QElapsedTimer depuisArret;
    const auto suivre = [&](const ChargeurParallele::Avancement &a) {
        if (a.octetsLus < (1 << 18))
            return true;
        depuisArret.start();
        return false;
    };
    CompteurFrequences compteur;
    QCOMPARE(chargeur.charger(lente, texte.size(), compteur, suivre), ChargeurTexte::Issue::Annule);
    const qint64 duree = depuisArret.elapsed();
    const int apresArret = lectures;
    QThread::msleep(20);
    QCOMPARE(lectures.load(), apresArret);
    QVERIFY2(duree < 100 * kLenteur, qPrintable(QStringLiteral("%1 ms").arg(duree)));
}

// The slices shared between threads are each done once; in order, each is used only once it is
// whole. A slice that throws stops the rest: no new slice starts, and the exception comes out
// once every slice that started has ended.
void TstParallele::tranchesEnOrdre()
{
    for (const int fils : {1, 2, 7, 16}) {
        std::vector<int> faites(300, 0);
        std::vector<int> vues;
        bool entieres = true;
        enParalleleEnOrdre(
            300, fils,
            [&](int i) {
                // One of the last slices takes long: the others are all taken meanwhile.
                std::this_thread::sleep_for(std::chrono::microseconds(i == 296 ? 5000 : i % 200));
                faites[size_t(i)] += i + 1;
            },
            [&](int i) {
                entieres = entieres && faites[size_t(i)] == i + 1;
                vues.push_back(i);
            });
        std::vector<int> attendues(300);
        std::iota(attendues.begin(), attendues.end(), 0);
        QVERIFY(entieres);
        QVERIFY(vues == attendues);

        for (const bool enOrdre : {false, true}) {
            std::atomic<int> enCours{0};
            std::atomic<int> commencees{0};
            vues.clear();
            const auto tache = [&](int i) {
                ++enCours;
                ++commencees;
                if (i == 40)
                    throw std::runtime_error("tranche 40");
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                --enCours;
            };
            try {
                if (enOrdre)
                    enParalleleEnOrdre(300, fils, tache, [&](int i) { vues.push_back(i); });
                else
                    enParallele(300, fils, tache);
                QFAIL("the exception did not come out");
            } catch (const std::runtime_error &e) {
                QCOMPARE(QByteArray(e.what()), QByteArray("tranche 40"));
            }
            QCOMPARE(enCours.load(), 1); // the one that threw; every other one has ended
            QVERIFY2(commencees.load() < 300, qPrintable(QString::number(commencees.load())));
            for (size_t k = 0; k < vues.size(); ++k)
                QCOMPARE(vues[k], int(k));
            QVERIFY(vues.size() <= 40);
        }
    }
}

// Tasks that wait for one another all run at once, each with a number of its own, while the
// calling thread, which does none of them, is called between its waits: each task here waits
// until every other one has started and the caller has been called a few times.
void TstParallele::tachesQuiSAttendent()
{
    for (const int nombre : {1, 3, 16}) {
        std::mutex verrou;
        std::condition_variable changement;
        int arrivees = 0;
        int appels = 0;
        int enRetard = 0;
        std::vector<int> numeros(size_t(nombre), 0);
        TachesSimultanees taches([&](int numero) {
            std::unique_lock garde(verrou);
            if (numero >= 0 && numero < nombre)
                ++numeros[size_t(numero)];
            ++arrivees;
            changement.notify_all();
            if (!changement.wait_for(garde, std::chrono::seconds(10),
                                     [&] { return arrivees == nombre && appels >= 3; }))
                ++enRetard;
        });
        QCOMPARE(taches.lancer(nombre), nombre);
        taches.attendre(std::chrono::milliseconds(1), [&] {
            const std::lock_guard garde(verrou);
            ++appels;
            changement.notify_all();
        });
        const std::lock_guard garde(verrou);
        QCOMPARE(enRetard, 0);
        QVERIFY(std::all_of(numeros.begin(), numeros.end(), [](int n) { return n == 1; }));
    }
}

// Memory that runs out on the calling thread while the helpers are being handed the work: the
// failure comes out only once every slice that started has ended, and no slice runs after.
void TstParallele::memoireEpuiseeAuDepartDesAides()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps the allocator for itself");
#endif
    enParallele(16, 8, [](int) {}); // the helpers' threads are there already
    for (const bool enOrdre : {false, true}) {
        for (int n = 0; n < 24; ++n) {
            std::atomic<bool> sorti{false};
            std::atomic<int> apres{0};
            const auto tache = [&](int) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (sorti)
                    ++apres;
            };
            bool epuisee = false;
            t_allocationsAvantEchec = n;
            try {
                if (enOrdre)
                    enParalleleEnOrdre(64, 8, tache, [](int) {});
                else
                    enParallele(64, 8, tache);
            } catch (const std::bad_alloc &) {
                epuisee = true;
            }
            t_allocationsAvantEchec = -1;
            sorti = true;
            QThread::msleep(20);
            QVERIFY2(apres == 0, qPrintable(QStringLiteral("allocation %1, %2: %3 slices after")
                                                .arg(n)
                                                .arg(enOrdre)
                                                .arg(apres.load())));
            if (!epuisee)
                break; // past the allocations of the start
        }
    }
}

// Where the system gives no thread at all, every step still gives what one thread gives, done
// on the calling thread, and nothing waits for threads that never started: the program ends.
void TstParallele::sansAucunFil()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizers' own threads cannot start either");
#endif
    {
        // The checks run in a process whose user may run no more processes or threads than it
        // has (as an ordinary user: the limit does not hold for root), out of the test
        // framework, which needs a thread of its own.
        QTemporaryDir copie;
        QVERIFY(copie.isValid());
        const QString programme = copie.filePath(QStringLiteral("tst_parallele"));
        QVERIFY(QFile::copy(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                            programme));
        QVERIFY(::chmod(QFile::encodeName(copie.path()).constData(), 0755) == 0);
        QStringList arguments{QStringLiteral("--nproc=1:1")};
        if (::geteuid() == 0)
            arguments << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
                      << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups")
                      << QStringLiteral("--");
        arguments << programme;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOTS_SANS_FIL"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("prlimit"), arguments);
        if (!p.waitForStarted())
            QSKIP("prlimit is missing: cannot limit the threads");
        QVERIFY2(p.waitForFinished(60000), "the program did not end");
        const QByteArray sortie = p.readAll();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, sortie.constData());
        QVERIFY2(sortie.endsWith("sans aucun fil : tout est juste\n"), sortie.constData());
    }
}

// The checks of sansAucunFil(), in a process that can start no thread.
int sansAucunFil()
{
    const auto exiger = [](bool vrai, const char *quoi) {
        if (!vrai)
            std::fprintf(stderr, "sans aucun fil : %s\n", quoi);
        return vrai;
    };
    QByteArray texte;
    for (qint64 i = 0; texte.size() < 3 * ChargeurParallele::kTailleMinRange; ++i)
        texte += QStringLiteral("Mot%1 été%2 ").arg(i % 40009).arg(i % 7).toUtf8();
    const Sorties attendu = seul(texte);
    int argc = 1;
    char nom[] = "tst_parallele";
    char *argv[] = {nom, nullptr};
    {
        const QCoreApplication application(argc, argv);
        std::unique_ptr<QThread> essai(QThread::create([] {}));
        essai->start();
        if (!exiger(!essai->isRunning() && !essai->isFinished(), "a thread could start"))
            return 1;
        std::vector<int> faites(64, 0);
        enParallele(64, 8, [&](int i) { ++faites[size_t(i)]; });
        enParalleleEnOrdre(
            64, 8, [&](int i) { ++faites[size_t(i)]; }, [](int) {});
        if (!exiger(std::all_of(faites.begin(), faites.end(), [](int n) { return n == 2; }),
                    "slices not done once each"))
            return 1;
        {
            // The caller is told that no task started, and does their work itself.
            TachesSimultanees taches([](int) {});
            if (!exiger(taches.lancer(4) == 0, "tasks said to run on threads that never started"))
                return 1;
            taches.attendre(std::chrono::milliseconds(1), [] {});
        }
        CompteurFrequences compteur;
        if (!exiger(ChargeurParallele(4).charger(ChargeurParallele::lectureMemoire(texte),
                                                 texte.size(),
                                                 compteur) == ChargeurTexte::Issue::Lu,
                    "the text was not read") ||
            !exiger(sorties(compteur) == attendu, "the tables differ from one thread's"))
            return 1;
    } // the application ends here: nothing may wait for threads that never started
    std::fprintf(stderr, "sans aucun fil : tout est juste\n");
    return 0;
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("MOTS_SANS_FIL"))
        return sansAucunFil();
    TstParallele essais;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&essais, argc, argv);
}
#include "tst_parallele.moc"
