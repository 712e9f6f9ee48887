// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Each of the program's own pieces against what the standard libraries give for its step, on
// the same input, in one run: every figure is the best of several runs, the candidates taking
// turns, for this machine's timings wander.
#include "pieces.h"
#include "pieces_p.h"

#include "base/parallele.h"
#include "base/tableaux.h"
#include "coeur/comptage.h"
#include "coeur/ordrecles.h"
#include "coeur/tablemots.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/lignestable.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#ifdef MOTS_BENCH_TRI_PARALLELE
#include <parallel/algorithm>
#endif
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <numeric>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace pieces;

// ---------------------------------------------------------------------------------------------
// 2. The team of threads.

using Appel = std::function<void(int nombre, const std::function<void(int)> &tache)>;
using AppelEnOrdre = std::function<void(int nombre, const std::function<void(int)> &tache,
                                        const std::function<void(int)> &consommer)>;

// Each slice on a thread of the pool, the calling thread waiting for them all.
void avecQThreadPool(int nombre, const std::function<void(int)> &tache)
{
    // The pool is the global one, whose size equipe() sets to the number of slices, so this way
    // and the QtConcurrent ways draw on the same threads.
    QThreadPool *const pool = QThreadPool::globalInstance();
    QSemaphore faites;
    for (int i = 1; i < nombre; ++i)
        pool->start([&tache, &faites, i] {
            tache(i);
            faites.release();
        });
    // Slice 0 runs on the calling thread, so a call of n slices gives the pool only n - 1 tasks.
    // With one slice nothing is started, and acquire(0) below returns at once.
    tache(0);
    // Each pool task releases one unit after its slice, so this returns once n - 1 of them have
    // ended. The wait also keeps tache and faites alive while the tasks use them, since the
    // lambdas hold both by reference.
    faites.acquire(nombre - 1);
}

void avecBlockingMap(int nombre, const std::function<void(int)> &tache)
{
    // blockingMap() works on the items of a sequence, so the slice numbers are laid out as one: 4
    // slices give 0, 1, 2, 3. It returns only when all items are done, which is why the lambda may
    // hold tache by reference.
    std::vector<int> tranches(static_cast<size_t>(nombre));
    std::iota(tranches.begin(), tranches.end(), 0);
    QtConcurrent::blockingMap(tranches, [&tache](int &i) { tache(i); });
}

// Each slice run apart, and used in order as soon as it has ended.
void avecRunEnOrdre(int nombre, const std::function<void(int)> &tache,
                    const std::function<void(int)> &consommer)
{
    std::vector<QFuture<void>> futurs;
    futurs.reserve(size_t(nombre));
    for (int i = 0; i < nombre; ++i)
        futurs.push_back(QtConcurrent::run([&tache, i] { tache(i); }));
    // The futures are waited for in slice order, whatever order they end in: if slice 2 ends
    // before slice 1, it is consumed only after slice 1. consommer runs on the calling thread, one
    // slice at a time, and the last wait ends the use of tache.
    for (int i = 0; i < nombre; ++i) {
        futurs[size_t(i)].waitForFinished();
        consommer(i);
    }
}

// Rows of a frequency table written as composerTable() writes them, a slice at a time.
struct Composition {
    // The keys are only read during the calls and may be shared by all slices. Each holds a bare
    // pointer to its characters, so the strings it points into must outlive this structure.
    ClesComptees cles;
    // One buffer per slice number, so that slices running at the same time write to separate
    // memory. The number of buffers also serves as the number of slices in a call.
    std::vector<std::vector<QChar>> sorties;
    static constexpr size_t kLignes = 1 << 13;

    // Writes kLignes rows into buffer t, starting over at its beginning on each call. Nothing
    // checks the end of the buffer: equipe() must have sized it for kLignes rows of the longest
    // key.
    void tranche(int t, int appel)
    {
        std::vector<QChar> &sortie = sorties[size_t(t)];
        QChar *p = sortie.data();
        // Successive calls move on through the keys instead of repeating the same rows. With 8
        // slices, slice 3 of call 2 starts at row (2 * 8 + 3) * 8192 = 155648; the modulo below
        // wraps round at the end of the list.
        const size_t depart = (size_t(appel) * sorties.size() + size_t(t)) * kLignes;
        for (size_t k = 0; k < kLignes; ++k) {
            const CleComptee &c = cles[(depart + k) % cles.size()];
            p = std::copy_n(c.debut, c.longueur, p);
            *p++ = u'\t';
            for (qint64 n = c.compte; n > 0; n /= 10)
                *p++ = QChar(char16_t(u'0' + n % 10));
            *p++ = u'\r';
            *p++ = u'\n';
        }
    }
};

// Times two kinds of work, one almost nothing and one real, through each way of sharing out
// slices. The tiny slices bring out the cost of starting and joining the threads; the table rows
// show how much of it remains visible under a real load.
void equipe(const QString &vocabulaire, int fils)
{
    // The keys of the list of a million words, for the slices of real work.
    CompteurFrequences compteur;
    compteur.ajouterUtf8EnMinuscules(lireTout(vocabulaire), true);
    compteur.terminer();
    // composition.cles points into these strings, so mots has to stay alive and unchanged until
    // the last timed call.
    const PaireComptage mots = compteur.mots();
    Composition composition;
    for (qsizetype i = 0; i < mots.taille(); ++i)
        composition.cles.push_back(
            {mots.cles[i].constData(), mots.cles[i].size(), mots.comptes[i]});
    qsizetype plusLongue = 0;
    for (const CleComptee &c : composition.cles)
        plusLongue = std::max(plusLongue, c.longueur);
    // Room for the longest key and 24 characters more per row: a tab, up to 19 digits of a 64-bit
    // count, and the two line-end characters make 22. A longest key of 20 gives 44 * 8192 = 360448
    // characters per slice. Allocating here keeps the allocator out of the timed calls.
    composition.sorties.assign(size_t(fils),
                               std::vector<QChar>(Composition::kLignes * size_t(plusLongue + 24)));

    QThreadPool::globalInstance()->setMaxThreadCount(fils);
    // Slice t uses element t * 8, 64 bytes from its neighbour's, so that two threads do not write
    // to the same 64-byte cache line and slow each other down.
    std::vector<quint64> sommes(size_t(fils) * 8);
    // Shared with the table-row work, which captures it by reference: the timing loop below uses
    // it as its counter, and the slices read it to find their rows. It changes only between calls,
    // when no slice is running.
    int appel = 0;
    struct Travail {
        const char *nom;
        int appels;
        std::function<void(int)> tache;
    };
    const std::vector<Travail> travaux = {
        {"tiny slices (~1 us)", 20000,
         [&sommes](int t) {
             quint64 x = quint64(t) + 1;
             for (int k = 0; k < 500; ++k)
                 x = x * 6364136223846793005ULL + 1442695040888963407ULL;
             // Storing the result gives the loop an effect; without it the compiler could drop the
             // computation and leave an empty slice.
             sommes[size_t(t) * 8] += x;
         }},
        {"8192 table rows each", 1000,
         [&composition, &appel](int t) { composition.tranche(t, appel); }}};
    struct Candidat {
        const char *nom;
        Appel appeler;
    };
    // The first entry of this list, and of enOrdre below, is the reference for its group's ratios,
    // so the program's own function must stay first in each.
    const std::vector<Candidat> candidats = {
        {"enParallele",
         [fils](int n, const std::function<void(int)> &f) { enParallele(n, fils, f); }},
        {"QtConcurrent::blockingMap", avecBlockingMap},
        {"QThreadPool + QSemaphore", avecQThreadPool},
    };
    struct CandidatEnOrdre {
        const char *nom;
        AppelEnOrdre appeler;
    };
    const std::vector<CandidatEnOrdre> enOrdre = {
        {"enParalleleEnOrdre",
         [fils](int n, const std::function<void(int)> &f, const std::function<void(int)> &c) {
             enParalleleEnOrdre(n, fils, f, c);
         }},
        {"QtConcurrent::run, in order", avecRunEnOrdre},
    };
    std::printf("\n2. Team of threads: calls of %d slices (one per thread), repeated\n", fils);
    std::printf("%-22s %7s  %-28s %10s %8s\n", "work", "calls", "way", "us/call", "vs mots");
    for (const Travail &w : travaux) {
        std::vector<double> meilleurs(candidats.size() + enOrdre.size(), 1e30);
        for (int essai = 0; essai < kEssais; ++essai) {
            // One index runs over both lists: below candidats.size() it is a plain way, from there
            // on an in-order one. With 3 plain ways, c = 3 is enOrdre[0] and c = 4 is enOrdre[1].
            for (size_t c = 0; c < candidats.size() + enOrdre.size(); ++c) {
                QElapsedTimer t;
                t.start();
                // The in-order ways need something to consume with; a bare count costs next to
                // nothing, so their figures show the cost of keeping the order rather than that of
                // the consumer.
                int consommees = 0;
                for (appel = 0; appel < w.appels; ++appel) {
                    if (c < candidats.size())
                        candidats[c].appeler(fils, w.tache);
                    else
                        enOrdre[c - candidats.size()].appeler(fils, w.tache,
                                                              [&consommees](int) { ++consommees; });
                }
                // Seconds for the whole series turned into microseconds per call: 0.5 s for 20000
                // calls gives 25 us.
                meilleurs[c] = std::min(meilleurs[c], secondesDepuis(t) * 1e6 / w.appels);
            }
        }
        for (size_t c = 0; c < meilleurs.size(); ++c) {
            const bool ordre = c >= candidats.size();
            // In-order ways are compared with enParalleleEnOrdre, the others with enParallele, so
            // each group has its own line at 1.00x.
            const double reference = meilleurs[ordre ? candidats.size() : 0];
            std::printf("%-22s %7d  %-28s %10.1f %7.2fx\n", c == 0 ? w.nom : "", w.appels,
                        ordre ? enOrdre[c - candidats.size()].nom : candidats[c].nom, meilleurs[c],
                        meilleurs[c] / reference);
        }
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------------
// 3. The cells.

// The same cells, from the general allocator.
class ItemCleTas : public ItemCle
{
public:
    using ItemCle::ItemCle;
    // An operator new declared here hides any that the base class has, and the leading :: reaches
    // the global one. The constructors and the rest of the cell stay those of ItemCle.
    static void *operator new(std::size_t taille) { return ::operator new(taille); }
    // Needed as the pair of operator new above. The cells are deleted through QTableWidgetItem
    // pointers; its destructor being virtual, the delete operator is looked up in the cell's real
    // class and this one is found.
    static void operator delete(void *p) noexcept { ::operator delete(p); }
};
class ItemCompteTas : public ItemCompte
{
public:
    using ItemCompte::ItemCompte;
    static void *operator new(std::size_t taille) { return ::operator new(taille); }
    static void operator delete(void *p) noexcept { ::operator delete(p); }
};

// Runs the program again with --cellules for each measure, so that neither way inherits a heap
// already grown or broken up by the other, and reads back the line that mesurerCellules() prints.
void cellules(const QString &programme, const QString &vocabulaire)
{
    std::printf("\n3. Cells: a key cell and a count cell for each of the rows of the million "
                "words, made on every thread,\n   freed on one; each way in a process of its "
                "own; twice (the second fill reuses what the first freed)\n");
    std::printf("%-22s %10s %10s %10s %10s %10s %10s\n", "allocator", "make 1 s", "free 1 s",
                "make 2 s", "free 2 s", "B/row", "kept B/row");
    // The words passed to the child, in the same order as the labels in noms and the entries of
    // mesures: index f ties the three together.
    const char *const facons[] = {"reserve", "tas"};
    const char *const noms[] = {"ReserveCellules", "new/delete"};
    struct Mesure {
        double faire1 = 1e30, liberer1 = 1e30, faire2 = 1e30, liberer2 = 1e30;
        double octets = 0, gardes = 0;
    };
    Mesure mesures[2];
    for (int essai = 0; essai < kEssais; ++essai) {
        for (int f = 0; f < 2; ++f) {
            QProcess p;
            p.setStandardErrorFile(QProcess::nullDevice());
            p.start(programme,
                    {QStringLiteral("--cellules"), vocabulaire, QString::fromLatin1(facons[f])});
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                qFatal("the measure of the cells failed");
            const QList<QByteArray> champs = p.readAllStandardOutput().trimmed().split(' ');
            // The six fields are make and free of the first round, make and free of the second,
            // then bytes per row in use and bytes per row kept. Their order must match the printf
            // in mesurerCellules().
            if (champs.size() != 6)
                qFatal("the measure of the cells printed no figures");
            Mesure &m = mesures[f];
            m.faire1 = std::min(m.faire1, champs[0].toDouble());
            m.liberer1 = std::min(m.liberer1, champs[1].toDouble());
            m.faire2 = std::min(m.faire2, champs[2].toDouble());
            m.liberer2 = std::min(m.liberer2, champs[3].toDouble());
            m.octets = champs[4].toDouble(); // the same from run to run
            m.gardes = champs[5].toDouble();
        }
    }
    for (int f = 0; f < 2; ++f)
        std::printf("%-22s %10.3f %10.3f %10.3f %10.3f %10.1f %10.1f\n", noms[f], mesures[f].faire1,
                    mesures[f].liberer1, mesures[f].faire2, mesures[f].liberer2, mesures[f].octets,
                    mesures[f].gardes);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// 4. The sort of keys.

template <typename Tri> std::vector<int> ordreTrie(const ClesComptees &cles, Tri trier)
{
    // What is sorted is the row numbers, not the keys, so the result has the same form as
    // ordreParCle()'s. Making and numbering the vector falls within the time of the candidate.
    std::vector<int> ordre(cles.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    trier(ordre.begin(), ordre.end(), [&cles](int a, int b) {
        const CleComptee &x = cles[size_t(a)];
        const CleComptee &y = cles[size_t(b)];
        return QStringView(x.debut, x.longueur).compare(QStringView(y.debut, y.longueur)) < 0;
    });
    return ordre;
}

// The time covers only the sort: the keys are counted and gathered once per input, and all
// candidates receive the same list.
void triDesCles(const QStringList &entrees, int fils)
{
    std::printf("\n4. Sort of keys: the distinct keys in key order (QString::compare)\n");
    std::printf("%-18s %9s  %-26s %8s %8s\n", "input", "distinct", "way", "s", "vs mots");
    struct Candidat {
        QByteArray nom;
        std::function<std::vector<int>(const ClesComptees &)> ordre;
    };
    const std::vector<Candidat> candidats = {
        {"ordreParCle, " + QByteArray::number(fils) + " threads",
         [fils](const ClesComptees &c) { return ordreParCle(c, fils); }},
        {"ordreParCle, 1 thread", [](const ClesComptees &c) { return ordreParCle(c, 1); }},
        {"std::sort",
         [](const ClesComptees &c) {
             return ordreTrie(c, [](auto a, auto b, auto f) { std::sort(a, b, f); });
         }},
        {"std::stable_sort",
         [](const ClesComptees &c) {
             return ordreTrie(c, [](auto a, auto b, auto f) { std::stable_sort(a, b, f); });
         }},
#ifdef MOTS_BENCH_TRI_PARALLELE
        // libstdc++'s parallel mode, on OpenMP's threads: as many as the machine runs.
        {"__gnu_parallel::sort",
         [](const ClesComptees &c) {
             return ordreTrie(c, [](auto a, auto b, auto f) { __gnu_parallel::sort(a, b, f); });
         }},
        {"__gnu_parallel::stable_sort",
         [](const ClesComptees &c) {
             return ordreTrie(c,
                              [](auto a, auto b, auto f) { __gnu_parallel::stable_sort(a, b, f); });
         }},
#endif
    };
    for (const QString &entree : entrees) {
        CompteurFrequences compteur;
        compteur.ajouterUtf8EnMinuscules(lireTout(entree), true);
        compteur.terminer();
        // The entries of cles point into these strings, so mots must live as long as the sorts on
        // this input.
        const PaireComptage mots = compteur.mots();
        ClesComptees cles;
        for (qsizetype i = 0; i < mots.taille(); ++i)
            cles.push_back({mots.cles[i].constData(), mots.cles[i].size(), mots.comptes[i]});
        std::vector<double> meilleurs(candidats.size(), 1e30);
        std::vector<int> attendus;
        for (int essai = 0; essai < kEssais; ++essai) {
            for (size_t c = 0; c < candidats.size(); ++c) {
                QElapsedTimer t;
                t.start();
                const std::vector<int> ordre = candidats[c].ordre(cles);
                meilleurs[c] = std::min(meilleurs[c], secondesDepuis(t));
                // The first order obtained becomes the model for all later runs and candidates.
                // Stable and unstable sorts can be held to the same result because the keys are
                // distinct: no two compare equal, so only one order is right. The check comes
                // after the time is taken.
                if (attendus.empty())
                    attendus = ordre;
                else if (ordre != attendus)
                    qFatal("%s: %s gives another order", qPrintable(entree),
                           candidats[c].nom.constData());
            }
        }
        for (size_t c = 0; c < candidats.size(); ++c)
            std::printf("%-18s %9zu  %-26s %8.3f %7.2fx\n",
                        c == 0 ? qPrintable(QFileInfo(entree).fileName()) : "", cles.size(),
                        candidats[c].nom.constData(), meilleurs[c], meilleurs[c] / meilleurs[0]);
        std::fflush(stdout);
    }
}

} // namespace

// The child's side of the cell measure: it makes and frees all the cells twice, and prints one
// line of six numbers for cellules() to read. Any facon other than "reserve" selects the general
// allocator.
int mesurerCellules(const QString &vocabulaire, const QString &facon)
{
    const bool reserve = facon == QLatin1String("reserve");
    CompteurFrequences compteur;
    compteur.ajouterUtf8EnMinuscules(lireTout(vocabulaire), true);
    compteur.terminer();
    const TableFrequences table = compteur.tableMots();
    // The counter is emptied before the first memory reading, so that the release of its contents
    // does not fall between two readings.
    compteur = CompteurFrequences();
    const size_t lignes = size_t(table.lignes());
    const int fils = QThread::idealThreadCount();
    // Each cell is built with this object's address, so it is declared outside the rounds and
    // outlives the cells.
    const LignesTable lignesTable(nullptr, table, fils);
    // Two pointers per row, key cell then count cell: row 3 has elements 6 and 7. Slices cover
    // separate rows, so the threads fill the array without a lock.
    TableauZero<QTableWidgetItem *> cellules(2 * lignes);
    // As the window's cells are made: in slices of rows.
    const int tranches = tranchesPour(qint64(lignes), 1 << 13, fils);
    double faire[2], liberer[2];
    qint64 avant = 0, pendant = 0, apres = 0;
    for (int tour = 0; tour < 2; ++tour) {
        // Memory is read in the first round only, before the cells, with them all alive, and after
        // they are freed. In the second round the allocator may already hold memory from the
        // first, which would hide what the cells take.
        if (tour == 0)
            avant = memoireResidente();
        QElapsedTimer t;
        t.start();
        enParallele(tranches, fils, [&](int tr) {
            const auto [debut, fin] = bornesTranche(lignes, tr, tranches);
            for (size_t ligne = debut; ligne < fin; ++ligne) {
                QTableWidgetItem *c;
                QTableWidgetItem *n;
                if (reserve) {
                    c = new ItemCle(&lignesTable, int(ligne));
                    n = new ItemCompte(&lignesTable, int(ligne));
                } else {
                    c = new ItemCleTas(&lignesTable, int(ligne));
                    n = new ItemCompteTas(&lignesTable, int(ligne));
                }
                cellules[2 * ligne] = c;
                cellules[2 * ligne + 1] = n;
            }
        });
        faire[tour] = secondesDepuis(t);
        if (tour == 0)
            pendant = memoireResidente();
        t.restart();
        // Freed on this thread alone, in row order, though several threads made them. Each pointer
        // is set to null as its cell goes, so the array holds no dead pointer when the next round
        // fills it.
        for (size_t i = 0; i < 2 * lignes; ++i)
            delete std::exchange(cellules[i], nullptr);
        liberer[tour] = secondesDepuis(t);
        if (tour == 0)
            apres = memoireResidente();
    }
    // Growth of resident memory divided by rows, for both cells together: 160 MB more over a
    // million rows prints 160.0. The last figure is what the process still holds per row after the
    // first round's cells are freed.
    std::printf("%.4f %.4f %.4f %.4f %.1f %.1f\n", faire[0], liberer[0], faire[1], liberer[1],
                double(pendant - avant) / double(lignes), double(apres - avant) / double(lignes));
    return 0;
}

// Prints a heading that identifies the run, then the chosen sections in a fixed order, whatever
// the order of the names in seules.
int mesurerPieces(const QString &programme, const QString &mixte, const QString &vocabulaire,
                  const QString &prose, const QStringList &seules)
{
    const int fils = QThread::idealThreadCount();
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), QStringLiteral(MOTS_BENCH_DIR), QStringLiteral("rev-parse"),
               QStringLiteral("--short"), QStringLiteral("HEAD")});
    // If git cannot be started or finds no repository, the result is empty and the heading shows
    // "?" instead; the measures go on.
    const QByteArray commit = git.waitForFinished() ? git.readAllStandardOutput().trimmed() : "";
    std::printf("pieces: %s, commit %s, %u cores, %d threads; best of %d runs, the ways taking "
                "turns\n",
                qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                commit.isEmpty() ? "?" : commit.constData(), std::thread::hardware_concurrency(),
                fils, kEssais);
    QStringList textes = {mixte, vocabulaire};
    // prose comes in empty when the system has no licence texts to build it from; the sections
    // that use textes then run on two inputs.
    if (!prose.isEmpty())
        textes << prose;
    // An empty list asks for every section. Otherwise a section runs only if its exact name is
    // listed, and a name that matches none is ignored: "tri" alone runs just the sort of keys.
    const auto voulue = [&seules](const char *nom) {
        return seules.isEmpty() || seules.contains(QLatin1String(nom));
    };
    if (voulue("cles"))
        tableDesCles(textes);
    if (voulue("fils"))
        equipe(vocabulaire, fils);
    if (voulue("cellules"))
        cellules(programme, vocabulaire);
    if (voulue("tri"))
        triDesCles({vocabulaire, mixte}, fils);
    if (voulue("moteur"))
        moteurContreQt(textes, fils);
    return 0;
}
