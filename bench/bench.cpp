// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Benchmark of the program's own loading and analysis code, headless.
//
//   mots-bench [--grand] [--sans-peer] [--dossier DIR] [FILE...]
//   mots-bench --pieces [--dossier DIR] [cles|fils|cellules|tri|moteur...]
//
// With no file it generates its corpora with a fixed seed (a Zipf-distributed vocabulary over
// Latin with accents, Greek, Cyrillic, digits and combining marks) in DIR (default
// ./bench-data): the mixed text, the same with a few long runs without separators (rules of
// "____", lines of "ooooo", long numbers), the same shifted by one byte, the same in
// Windows-1252, lists of a million and of five million distinct words, and real prose (the system's
// licence texts) repeated to 64 MB. --grand adds a 1 GB text and a 3 GB text whose letter count
// passes 2^31, and the load and count of the 1 GB text on 1, 2, 4, 8 and all threads, then, for the
// bound that the machine itself sets, as many processes as threads counting a share of it each on
// one thread, all at once. Each input is measured in child processes of its own, one for the
// timings of each step and one for the whole path through the window, so that its peak resident
// memory is the analysis's own; bench/peer.py does the same job in Python on the same input, for
// comparison.
// --pieces sets each of the program's own pieces against the standard way of doing its step, on
// the same corpora (see pieces.cpp).
#include "base/memoire.h"
#include "coeur/comptage.h"
#include "coeur/windows1252.h"
#include "fenetre/mots.h"
#include "lecture/chargement.h"
#include "lecture/chargementparallele.h"
#include "pieces.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QProcess>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <thread>
#include <utility>
#include <vector>

namespace
{

constexpr double kMo = 1e6;

// Syllables of each script; a word's index, written in base "number of syllables", picks them.
const char16_t *const kLatin[] = {u"le", u"ré", u"pa", u"çon", u"mè", u"tô", u"vi", u"su",
                                  u"gû", u"ña", u"ex", u"ob",  u"dé", u"ïl", u"ro", u"au"};
const char16_t *const kGrec[] = {u"λό", u"γο", u"σα", u"μέ", u"κρ", u"τή",
                                 u"νι", u"πα", u"θε", u"ωρ", u"ύψ", u"ζε"};
const char16_t *const kCyrillique[] = {u"ми", u"ра", u"до", u"жи", u"шу", u"бы",
                                       u"ко", u"лё", u"щи", u"нэ", u"ть", u"яв"};
const char16_t *const kChiffres[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
const char16_t *const kMarques[] = {u"e\u0301", u"a\u0300", u"o\u0302", u"u\u0308",
                                    u"n\u0303", u"c\u0327", u"i\u0301", u"y\u0306"};

template <size_t N> QString composer(const char16_t *const (&syllabes)[N], quint64 index)
{
    QString mot;
    do {
        mot += QString::fromUtf16(syllabes[index % N]);
        index /= N;
    } while (index > 0);
    return mot;
}

// A distinct word for each index: the script comes from the index, the syllables from the rest.
QString motNumero(quint64 index)
{
    const quint64 reste = index / 5;
    switch (index % 5) {
    case 0:
    case 1:
        return composer(kLatin, reste * 2 + index % 5);
    case 2:
        return composer(kGrec, reste);
    case 3:
        return composer(kCyrillique, reste);
    default:
        return (reste % 2 ? composer(kChiffres, reste) + u'_' : QString()) +
               composer(kMarques, reste);
    }
}

void ecrireBloc(QFile &f, const QString &texte)
{
    const QByteArray octets = texte.toUtf8();
    if (f.write(octets) != octets.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

// Zipf-distributed words (exponent 1) over a vocabulary, with capitals and punctuation,
// until the file reaches the size; each of the first `tousUneFois` words also appears once.
void genererZipf(const QString &chemin, qint64 taille, quint64 vocabulaire, quint64 tousUneFois)
{
    if (QFileInfo(chemin).size() >= taille)
        return;
    std::printf("generating %s...\n", qPrintable(chemin));
    std::fflush(stdout);
    std::vector<QString> mots(vocabulaire);
    std::vector<QString> capitales(vocabulaire);
    for (quint64 i = 0; i < vocabulaire; ++i) {
        mots[i] = motNumero(i);
        const QString cap = mots[i].left(1).toUpper() + mots[i].mid(1);
        capitales[i] = cap.toLower() == mots[i] ? cap : mots[i];
    }
    std::vector<double> cumul(vocabulaire);
    double total = 0;
    for (quint64 i = 0; i < vocabulaire; ++i)
        cumul[i] = (total += 1.0 / double(i + 1));
    std::mt19937_64 alea(20261218);
    std::uniform_real_distribution<double> uniforme(0, total);
    const char16_t *const ponctuation[] = {u" ",  u" ",  u" ",   u" ", u", ",
                                           u". ", u"\n", u" - ", u"'"};

    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(chemin));
    QString bloc;
    qint64 ecrits = 0;
    quint64 suivant = 0;
    while (ecrits < taille) {
        quint64 rang;
        if (suivant < tousUneFois) {
            rang = suivant++;
        } else {
            rang = quint64(std::upper_bound(cumul.begin(), cumul.end(), uniforme(alea)) -
                           cumul.begin());
            rang = std::min(rang, vocabulaire - 1);
        }
        bloc += (alea() % 10 == 0) ? capitales[rang] : mots[rang];
        bloc += QString::fromUtf16(ponctuation[alea() % 9]);
        if (bloc.size() > (1 << 20)) {
            ecrits += bloc.toUtf8().size();
            ecrireBloc(f, bloc);
            bloc.clear();
        }
    }
    ecrireBloc(f, bloc);
}

QByteArray lireSource(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(chemin));
    return f.readAll();
}

void ecrireEntree(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size())
        qFatal("cannot write %s", qPrintable(chemin));
}

// The mixed text with `nombre` runs without an ASCII separator, of 65 to 400 bytes, spread over
// it at line ends; or shifted by one byte, a space ahead.
void genererVariante(const QString &source, const QString &chemin, int nombre, bool decale)
{
    if (QFileInfo(chemin).size() >= QFileInfo(source).size())
        return;
    std::printf("generating %s...\n", qPrintable(chemin));
    std::fflush(stdout);
    QByteArray texte = lireSource(source);
    if (decale)
        texte.prepend(' ');
    const QByteArray suites[] = {QByteArray(80, '_'), QByteArray(120, 'o'),
                                 QByteArray("3141592653589793238462643383279502884197").repeated(3),
                                 QString(200, u'é').toUtf8()};
    for (int i = 0; i < nombre; ++i) {
        const qsizetype ligne = texte.indexOf('\n', texte.size() / (nombre + 1) * (i + 1));
        if (ligne >= 0)
            texte.insert(ligne + 1, suites[i % 4] + '\n');
    }
    ecrireEntree(chemin, texte);
}

// The mixed text in Windows-1252: each character that it lacks (Greek, Cyrillic, combining
// marks) replaced by one of its accented letters, picked by the character's number, so that
// the words keep their bytes beyond ASCII.
void genererWindows1252(const QString &source, const QString &chemin)
{
    if (QFileInfo(chemin).size() > 0)
        return;
    std::printf("generating %s...\n", qPrintable(chemin));
    std::fflush(stdout);
    // The byte of each character that Windows-1252 holds, from the program's own table.
    std::vector<int> octetDe(0x10000, -1);
    for (int b = 0; b < 256; ++b)
        octetDe[windows1252::caractere(uchar(b))] = b;
    const QByteArray lettres = "\xE0\xE2\xE4\xE7\xE9\xE8\xEA\xEB\xEE\xEF\xF4\xF6\xF9\xFB\xFC"
                               "\xFF\x9C\x9A\x9E\xE6\xF8\xE5\xF1";
    const QString texte = QString::fromUtf8(lireSource(source));
    QByteArray octets;
    octets.reserve(texte.size());
    for (const QChar c : texte) {
        const int b = octetDe[c.unicode()];
        octets += b >= 0 ? char(b) : lettres.at(c.unicode() % lettres.size());
    }
    ecrireEntree(chemin, octets);
}

// Real prose: the licence texts that every Debian system ships, repeated to the size.
bool genererProse(const QString &chemin, qint64 taille)
{
    if (QFileInfo(chemin).size() >= taille)
        return true;
    QByteArray prose;
    const QDir licences(QStringLiteral("/usr/share/common-licenses"));
    for (const QString &nom : licences.entryList(QDir::Files, QDir::Name)) {
        QFile f(licences.filePath(nom));
        if (f.open(QIODevice::ReadOnly))
            prose += f.readAll();
    }
    if (prose.isEmpty())
        return false;
    std::printf("generating %s...\n", qPrintable(chemin));
    std::fflush(stdout);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(chemin));
    for (qint64 ecrits = 0; ecrits < taille; ecrits += prose.size())
        if (f.write(prose) != prose.size())
            qFatal("cannot write %s", qPrintable(chemin));
    return true;
}

// "aaaaaaa\n" over and over: seven letters in eight bytes, so 3 GB hold more than 2^31 of them.
void genererRepetition(const QString &chemin, qint64 taille)
{
    if (QFileInfo(chemin).size() >= taille)
        return;
    std::printf("generating %s...\n", qPrintable(chemin));
    std::fflush(stdout);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(chemin));
    const QByteArray bloc = QByteArray("aaaaaaa\n").repeated(1 << 17);
    for (qint64 ecrits = 0; ecrits < taille; ecrits += bloc.size())
        if (f.write(bloc) != bloc.size())
            qFatal("cannot write %s", qPrintable(chemin));
}

// What this machine takes to give a process fresh memory, in microseconds per 4 KiB: 64 MiB
// mapped and written once, a byte a page, in pages of 4 KiB and then (where the system gives
// them) of 2 MiB, the best of three. The path through the window runs on memory that the
// process takes fresh, so that its figures follow this cost from one machine to another.
// Measured in a process of its own: a child starts with its parent's peak resident memory as
// its own, which would then count in every later child's peak.
std::pair<double, double> coutMemoireFraiche()
{
#ifdef __linux__
    constexpr size_t kTaille = size_t(64) << 20, kGrande = size_t(2) << 20;
    const auto mesurer = [](bool grandes) {
        double meilleur = 1e30;
        for (int essai = 0; essai < 3; ++essai) {
            QElapsedTimer t;
            t.start();
            void *carte = mmap(nullptr, kTaille + kGrande, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (carte == MAP_FAILED)
                return 0.0;
            auto *debut = reinterpret_cast<char *>(
                (reinterpret_cast<quintptr>(carte) + kGrande - 1) & ~quintptr(kGrande - 1));
            if (grandes)
                madvise(debut, kTaille, MADV_HUGEPAGE);
            for (size_t i = 0; i < kTaille; i += 4096)
                static_cast<volatile char *>(debut)[i] = 1;
            meilleur = std::min(meilleur, double(t.nsecsElapsed()) / 1e3 / double(kTaille / 4096));
            munmap(carte, kTaille + kGrande);
        }
        return meilleur;
    };
    return {mesurer(false), mesurer(true)};
#else
    return {0.0, 0.0};
#endif
}

// The process's own peak resident memory: the system's high-water mark of its memory map
// (VmHWM), which starts anew with the program. getrusage() gives a child the peak of the
// parent it was forked from, when that was higher: the run that generated the inputs printed
// its own peak for every child.
double memoireMaximaleMo()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &ligne : f.readAll().split('\n'))
            if (ligne.startsWith("VmHWM:"))
                return ligne.mid(6).trimmed().split(' ').first().toDouble() * 1024 / kMo;
    }
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) * 1024 / kMo;
}

// Measures one input in this process and prints one line of key=value pairs. With a share
// (`partie` of `parties`, from 0), only that share of the file's bytes is counted, once: the
// shares are cut at even byte offsets, not at separators, which changes no timing.
int mesurer(const QString &chemin, int fils, int partie = 0, int parties = 1)
{
    QFile fic(chemin);
    if (!fic.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(chemin));
    const qint64 debut = fic.size() * partie / parties;
    const qint64 taille = fic.size() * (partie + 1) / parties - debut;
    // Read once untimed, so that every figure is for a file in the page cache.
    fic.seek(debut);
    for (qint64 lus = 0; lus < taille;) {
        const QByteArray bloc = fic.read(std::min<qint64>(1 << 20, taille - lus));
        if (bloc.isEmpty())
            break;
        lus += bloc.size();
    }
    const ChargeurParallele::Lecture lireFichier = ChargeurParallele::lectureFichier(fic.handle());
    const ChargeurParallele::Lecture lire = [&](qint64 position, char *tampon, qint64 n) {
        return lireFichier(debut + position, tampon, n);
    };

    // Load and count alone, then composing both tables from the counts (the analysis thread's
    // last step), then filling the window's tables with them (the window's thread), each the
    // best of three runs for inputs of up to 256 MB (this machine's timings wander).
    const int essais = taille <= 256'000'000 && parties == 1 ? 3 : 1;
    QElapsedTimer t;
    double secondesComptage = 1e30;
    double secondesComposition = 1e30;
    double secondesRemplissage = 1e30;
    qint64 plusGrandeLettre = 0;
    qsizetype distincts = 0;
    uint empreinteSorties = 0;
    for (int essai = 0; essai < essais; ++essai) {
        t.start();
        CompteurFrequences compteur;
        if (ChargeurParallele(fils).charger(lire, taille, compteur) != ChargeurTexte::Issue::Lu)
            qFatal("cannot read %s", qPrintable(chemin));
        secondesComptage = std::min(secondesComptage, double(t.nsecsElapsed()) / 1e9);
        t.restart();
        TablesFrequences tables = compteur.tables(fils);
        TableFrequences &mots = tables.mots;
        TableFrequences &lettres = tables.lettres;
        secondesComposition = std::min(secondesComposition, double(t.nsecsElapsed()) / 1e9);
        compteur = CompteurFrequences();
        lettres.parcourirLignes([&](const QChar *, const QChar *compte) {
            qint64 n = 0;
            for (; *compte != u'\r'; ++compte)
                n = n * 10 + compte->digitValue();
            plusGrandeLettre = std::max(plusGrandeLettre, n);
        });
        distincts = mots.lignes();
        empreinteSorties = uint(qHash(mots.texte) ^ (qHash(lettres.texte) * 31));

        ::mots fenetre;
        t.restart();
        fenetre.afficherFrequences(std::move(mots), std::move(lettres));
        secondesRemplissage = std::min(secondesRemplissage, double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("taille=%lld distincts=%lld comptage=%.4f composition=%.4f remplissage=%.4f "
                "lettre_max=%lld empreinte=%08x\n",
                taille, qint64(distincts), secondesComptage, secondesComposition,
                secondesRemplissage, plusGrandeLettre, empreinteSorties);
    return 0;
}

// The whole path through the window, alone in its process, so that the peak resident memory is
// the analysis's own: load, count, fill and sort both tables; then a click's sort of the word
// table by its key column, and back by its count column.
double memoireResidenteMo()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> champs = f.readAll().split(' ');
    return champs.size() > 1 ? double(champs[1].toLongLong() * sysconf(_SC_PAGESIZE)) / kMo : 0;
}

// The whole path through the window: the load, the fill, then a click on each header in turn,
// each sort timed, the window's thread watched by a timer every 5 ms all along.
int mesurerFenetre(const QString &chemin)
{
    const double avant = memoireMaximaleMo();
    const double residentAvant = memoireResidenteMo();
    ::mots fenetre;
    QElapsedTimer horloge;
    horloge.start();
    qint64 dernierTop = 0;
    qint64 plusLongueAttente = 0;
    QTimer veille;
    veille.setTimerType(Qt::PreciseTimer);
    veille.setInterval(5);
    QObject::connect(&veille, &QTimer::timeout, [&] {
        const qint64 maintenant = horloge.nsecsElapsed();
        plusLongueAttente = std::max(plusLongueAttente, maintenant - dernierTop);
        dernierTop = maintenant;
    });
    veille.start();
    QElapsedTimer t;
    t.start();
    if (!fenetre.chargerFichier(chemin))
        qFatal("the window could not analyse %s", qPrintable(chemin));
    const double secondesTout = double(t.nsecsElapsed()) / 1e9;
    // The wait that ends with the fill, seen once the window's thread is back.
    QCoreApplication::processEvents();
    veille.stop();
    plusLongueAttente = std::max(plusLongueAttente, horloge.nsecsElapsed() - dernierTop);
    const double pic = memoireMaximaleMo();
    auto *table = fenetre.findChild<QTableWidget *>(QStringLiteral("tw_frq"));
    const int lignes =
        std::max(1, table->rowCount() +
                        fenetre.findChild<QTableWidget *>(QStringLiteral("tw_frqL"))->rowCount());
    const double parLigne = (memoireResidenteMo() - residentAvant) * kMo / lignes;
    // As a click on the header sorts: the header sets its indicator, and the table hears of it.
    // (QTableView::sortByColumn() has the model sort itself as well.)
    const auto trier = [&](int colonne, Qt::SortOrder ordre) {
        t.restart();
        table->horizontalHeader()->setSortIndicator(colonne, ordre);
        QCoreApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e9;
    };
    const double triCles = trier(0, Qt::AscendingOrder);
    const double triClesInverse = trier(0, Qt::DescendingOrder);
    const double triComptesInverse = trier(1, Qt::AscendingOrder);
    const double triComptes = trier(1, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    const double parLigneTriee = (memoireResidenteMo() - residentAvant) * kMo / lignes;
    // Ctrl+A, Ctrl+C: every row copied.
    table->selectAll();
    t.restart();
    for (QAction *action : table->actions())
        if (action->shortcut() == QKeySequence::Copy)
            action->trigger();
    const double copie = double(t.nsecsElapsed()) / 1e9;
    std::printf("tout=%.4f memoire_depart=%.1f memoire=%.1f lignes=%d tri_cles=%.4f "
                "tri_cles_inverse=%.4f tri_comptes_inverse=%.4f tri_comptes=%.4f attente_max=%.1f "
                "octets_ligne=%.0f octets_ligne_triee=%.0f copie=%.4f\n",
                secondesTout, avant, pic, table->rowCount(), triCles, triClesInverse,
                triComptesInverse, triComptes, double(plusLongueAttente) / 1e6, parLigne,
                parLigneTriee, copie);
    return 0;
}

QHash<QString, QString> lireMesure(const QByteArray &sortie)
{
    QHash<QString, QString> valeurs;
    const QList<QByteArray> lignes = sortie.trimmed().split('\n');
    for (const QByteArray &champ : lignes.last().split(' ')) {
        const qsizetype egal = champ.indexOf('=');
        if (egal > 0)
            valeurs.insert(QString::fromLatin1(champ.left(egal)),
                           QString::fromLatin1(champ.mid(egal + 1)));
    }
    return valeurs;
}

// Waits for a child and returns what it printed. What it wrote on its error channel is shown
// only when it fails: the warnings that every child's Qt gives (a runtime folder not set, say)
// would otherwise come between the lines of the tables.
QByteArray attendre(QProcess &p, const QString &quoi)
{
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QByteArray erreurs = p.readAllStandardError();
        std::fwrite(erreurs.constData(), 1, size_t(erreurs.size()), stderr);
        qFatal("%s failed", qPrintable(quoi));
    }
    return p.readAllStandardOutput();
}

QByteArray lancer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.start(programme, arguments);
    return attendre(p, programme + u' ' + arguments.join(u' '));
}

} // namespace

int main(int argc, char *argv[])
{
    reglerTas(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--une"))
        return mesurer(arguments.at(1), arguments.size() >= 4 ? arguments.at(3).toInt() : 0,
                       arguments.size() == 7 ? arguments.at(5).toInt() : 0,
                       arguments.size() == 7 ? arguments.at(6).toInt() : 1);
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--fenetre"))
        return mesurerFenetre(arguments.last());
    if (arguments.size() == 1 && arguments.first() == QLatin1String("--memoire")) {
        const auto [page, grandePage] = coutMemoireFraiche();
        std::printf("page=%.3f grande_page=%.3f\n", page, grandePage);
        return 0;
    }

    if (arguments.size() == 3 && arguments.first() == QLatin1String("--cellules"))
        return mesurerCellules(arguments.at(1), arguments.at(2));

    bool grand = false;
    bool peer = true;
    bool pieces = false;
    QString dossier = QStringLiteral("bench-data");
    QStringList entrees;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--grand"))
            grand = true;
        else if (arguments[i] == QLatin1String("--sans-peer"))
            peer = false;
        else if (arguments[i] == QLatin1String("--pieces"))
            pieces = true;
        else if (arguments[i] == QLatin1String("--dossier") && i + 1 < arguments.size())
            dossier = arguments[++i];
        else
            entrees << arguments[i];
    }
    if (pieces) {
        QDir().mkpath(dossier);
        const QDir d(dossier);
        const QString mixte = d.filePath(QStringLiteral("mixte-64Mo.txt"));
        const QString vocabulaire = d.filePath(QStringLiteral("vocabulaire-1M.txt"));
        const QString prose = d.filePath(QStringLiteral("prose-64Mo.txt"));
        genererZipf(mixte, 64'000'000, 100'000, 0);
        genererZipf(vocabulaire, 30'000'000, 1'000'000, 1'000'000);
        return mesurerPieces(app.applicationFilePath(), mixte, vocabulaire,
                             genererProse(prose, 64'000'000) ? prose : QString(), entrees);
    }
    if (entrees.isEmpty()) {
        QDir().mkpath(dossier);
        const QDir d(dossier);
        const QString mixte = d.filePath(QStringLiteral("mixte-64Mo.txt"));
        const QString liste1M = d.filePath(QStringLiteral("vocabulaire-1M.txt"));
        const QString liste5M = d.filePath(QStringLiteral("vocabulaire-5M.txt"));
        const QString suites = d.filePath(QStringLiteral("suites-64Mo.txt"));
        const QString decale = d.filePath(QStringLiteral("decale-64Mo.txt"));
        const QString windows1252 = d.filePath(QStringLiteral("windows1252-64Mo.txt"));
        genererZipf(mixte, 64'000'000, 100'000, 0);
        genererZipf(liste1M, 30'000'000, 1'000'000, 1'000'000);
        genererZipf(liste5M, 110'000'000, 5'000'000, 5'000'000);
        genererVariante(mixte, suites, 55, false);
        genererVariante(mixte, decale, 0, true);
        genererWindows1252(mixte, windows1252);
        entrees << mixte << liste1M << liste5M << suites << decale << windows1252;
        const QString prose = d.filePath(QStringLiteral("prose-64Mo.txt"));
        if (genererProse(prose, 64'000'000))
            entrees << prose;
        if (grand) {
            entrees << d.filePath(QStringLiteral("mixte-1Go.txt"))
                    << d.filePath(QStringLiteral("a-3Go.txt"));
            genererZipf(entrees[entrees.size() - 2], 1'000'000'000, 100'000, 0);
            genererRepetition(entrees.last(), 3'000'000'000);
        }
    }

    const QString peerPy = QStringLiteral(MOTS_BENCH_DIR "/peer.py");
    const int fils = ChargeurParallele().fils();
    const auto memoire =
        lireMesure(lancer(app.applicationFilePath(), {QStringLiteral("--memoire")}));
    const double page = memoire.value(QStringLiteral("page")).toDouble();
    const double grandePage = memoire.value(QStringLiteral("grande_page")).toDouble();
    std::printf("cores: %u, counting on %d threads   MB = 10^6 bytes   fresh memory: %.2f us "
                "per 4 KiB in pages of 4 KiB, %.2f us in pages of 2 MiB\n",
                std::thread::hardware_concurrency(), fils, page, grandePage);
    std::printf("%-22s %8s %9s %8s %10s %8s %7s %8s %8s %8s %8s %8s %9s %7s\n", "input", "size",
                "distinct", "1 thread", "load+count", "compose", "fill", "whole", "sort key",
                "sort cnt", "peak RSS", "B/word", "python", "ratio");
    std::printf("%-22s %8s %9s %8s %10s %8s %7s %8s %8s %8s %8s %8s %9s %7s\n", "", "MB", "words",
                "MB/s", "MB/s", "s", "s", "s", "s", "s", "MB", "", "MB/s", "");
    const auto mesurerAvec = [&app](const QString &entree, int n) {
        return lireMesure(
            lancer(app.applicationFilePath(), {QStringLiteral("--une"), entree,
                                               QStringLiteral("--fils"), QString::number(n)}));
    };
    for (const QString &entree : entrees) {
        const auto m1 = mesurerAvec(entree, 1);
        const auto m = mesurerAvec(entree, fils);
        if (m1.value(QStringLiteral("empreinte")) != m.value(QStringLiteral("empreinte")))
            qFatal("%s: the tables on %d threads differ from those on one", qPrintable(entree),
                   fils);
        const auto f =
            lireMesure(lancer(app.applicationFilePath(), {QStringLiteral("--fenetre"), entree}));
        const auto v = [](const QHash<QString, QString> &h, const char *cle) {
            return h.value(QString::fromLatin1(cle)).toDouble();
        };
        const double taille = v(m, "taille") / kMo;
        const double comptage = v(m, "comptage");
        const double debit = taille / comptage;
        const double debitSeul = taille / v(m1, "comptage");
        // What the analysis added to the process, per distinct word.
        const double parMot =
            (v(f, "memoire") - v(f, "memoire_depart")) * kMo / std::max(1.0, v(m, "distincts"));
        QString pyDebit = QStringLiteral("-"), rapport = QStringLiteral("-");
        if (peer && taille <= 256) {
            const auto p = lireMesure(lancer(QStringLiteral("python3"), {peerPy, entree}));
            if (p.value(QStringLiteral("distincts")) != m.value(QStringLiteral("distincts")))
                qFatal("python found %s distinct words, mots %s", qPrintable(p.value("distincts")),
                       qPrintable(m.value("distincts")));
            const double pySecondes = p.value(QStringLiteral("secondes")).toDouble();
            pyDebit = QString::number(taille / pySecondes, 'f', 1);
            rapport = QString::number(pySecondes / comptage, 'f', 1) + u'x';
        }
        std::printf("%-22s %8.1f %9s %8.1f %10.1f %8.3f %7.3f %8.3f %8.3f %8.3f %8.1f %8.0f %9s "
                    "%7s\n",
                    qPrintable(QFileInfo(entree).fileName()), taille,
                    qPrintable(m.value(QStringLiteral("distincts"))), debitSeul, debit,
                    v(m, "composition"), v(m, "remplissage"), v(f, "tout"), v(f, "tri_cles"),
                    v(f, "tri_comptes"), v(f, "memoire"), parMot, qPrintable(pyDebit),
                    qPrintable(rapport));
        std::printf("%-22s window: sorts by key up %.3f s, down %.3f s, by count up %.3f s, "
                    "down %.3f s; longest wait %.0f ms; %.0f B a row shown, %.0f after the "
                    "sorts; every row copied in %.3f s\n",
                    "", v(f, "tri_cles"), v(f, "tri_cles_inverse"), v(f, "tri_comptes_inverse"),
                    v(f, "tri_comptes"), v(f, "attente_max"), v(f, "octets_ligne"),
                    v(f, "octets_ligne_triee"), v(f, "copie"));
        const qint64 lettreMax = m.value(QStringLiteral("lettre_max")).toLongLong();
        if (lettreMax > (qint64(1) << 31))
            std::printf("%-22s most frequent letter counted %lld times (past 2^31)\n", "",
                        lettreMax);
        std::fflush(stdout);
    }

    // How the load and count of the largest mixed text scale with the threads.
    const auto grandTexte = std::find_if(entrees.cbegin(), entrees.cend(), [](const QString &e) {
        return QFileInfo(e).fileName() == QLatin1String("mixte-1Go.txt");
    });
    if (grandTexte == entrees.cend())
        return 0;
    std::printf("\n%s, load and count:\n%8s %10s %10s %9s\n",
                qPrintable(QFileInfo(*grandTexte).fileName()), "threads", "s", "MB/s", "speed-up");
    std::vector<int> nombres;
    for (const int n : {1, 2, 4, 8})
        if (n < fils)
            nombres.push_back(n);
    nombres.push_back(fils);
    double seul = 0;
    for (const int n : nombres) {
        const auto m = mesurerAvec(*grandTexte, n);
        const double secondes = m.value(QStringLiteral("comptage")).toDouble();
        if (n == 1)
            seul = secondes;
        std::printf("%8d %10.3f %10.1f %8.1fx\n", n, secondes,
                    m.value(QStringLiteral("taille")).toDouble() / kMo / secondes, seul / secondes);
        std::fflush(stdout);
    }

    // What the machine itself gives as many counts at once: each of as many processes as
    // threads counts its share of the text on one thread, all at the same time, sharing
    // nothing; no merge, no pour. The slowest of them bounds what the threads can reach.
    std::vector<std::unique_ptr<QProcess>> processus;
    // Their error output goes nowhere: a pipe that nobody reads while another is waited for
    // would stop the process that fills it, and its timing with it.
    for (int i = 0; i < fils; ++i) {
        processus.push_back(std::make_unique<QProcess>());
        processus.back()->setStandardErrorFile(QProcess::nullDevice());
    }
    for (int i = 0; i < fils; ++i)
        processus[size_t(i)]->start(app.applicationFilePath(),
                                    {QStringLiteral("--une"), *grandTexte, QStringLiteral("--fils"),
                                     QStringLiteral("1"), QStringLiteral("--part"),
                                     QString::number(i), QString::number(fils)});
    double lent = 0, total = 0;
    for (const auto &p : processus) {
        const double s = lireMesure(attendre(*p, QStringLiteral("a share of ") + *grandTexte))
                             .value(QStringLiteral("comptage"))
                             .toDouble();
        lent = std::max(lent, s);
        total += s;
    }
    std::printf("%d processes at once, each counting 1/%d on one thread: slowest %.3f s, mean "
                "%.3f s (%.1fx one thread: the machine's own bound for %d threads)\n",
                fils, fils, lent, total / fils, seul / lent, fils);
    return 0;
}
