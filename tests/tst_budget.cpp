// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The memory that an analysis may take, held as it runs: the refusal of what would pass it, the
// process's peak, and the number of counters that it leaves room for.
#include "base/budget.h"
#include "base/parallele.h"
#include "coeur/comptage.h"
#include "dossier.h"
#include "lecture/analyse.h"
#include "lecture/chargementparallele.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSousSanitizer = true; // the sanitizers' own memory hides the process's
constexpr int kEchelle = 4;           // and they run many times slower: smaller texts
#else
constexpr bool kSousSanitizer = false;
constexpr int kEchelle = 1;
#endif

// n distinct words of six letters, one a line: a list where every key is new.
QByteArray listeDeMots(int n)
{
    QByteArray texte;
    texte.reserve(qsizetype(n) * 7);
    for (int i = 0; i < n; ++i) {
        for (int m = i, k = 0; k < 6; m /= 26, ++k)
            texte += char('a' + m % 26);
        texte += '\n';
    }
    return texte;
}

// `taille` bytes of words drawn at random from a vocabulary of `vocabulaire` words: each counter
// meets most of the vocabulary, again and again.
QByteArray vocabulaireRepete(int vocabulaire, qint64 taille)
{
    const QByteArray liste = listeDeMots(vocabulaire);
    std::mt19937 alea(7);
    std::uniform_int_distribution<int> mot(0, vocabulaire - 1);
    QByteArray texte;
    texte.reserve(taille + 8);
    while (texte.size() < taille) {
        texte.append(liste.constData() + qsizetype(mot(alea)) * 7, 6);
        texte += ' ';
    }
    return texte;
}

// A field of /proc/self/status, in bytes ("VmHWM:", "VmRSS:").
qint64 champStatus(const QByteArray &nom)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : f.readAll().split('\n'))
        if (ligne.startsWith(nom))
            return ligne.mid(nom.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The process's peak of resident memory, set back to what it holds now.
bool remettrePic()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Starts `fils` threads of the team, which then wait a few seconds for work.
void demarrerLEquipe(int fils)
{
    enParallele(fils, fils, [](int) { QThread::msleep(20); });
}

} // namespace

class TstBudget : public QObject
{
    Q_OBJECT

private slots:
    void refusAuPlafond();
    void budgetDepasse_data();
    void budgetDepasse();
    void compteursSelonLeBudget_data();
    void compteursSelonLeBudget();
    void cequUnFilCompteTousLeComptent();

private:
    DossierEssai m_dossier;
};

// A block that would pass the ceiling is refused, with nothing counted; the lowest of two
// ceilings holds, and none once both are gone.
void TstBudget::refusAuPlafond()
{
    const qint64 avant = compteMemoire::pris();
    {
        const BudgetMemoire large(qint64(1) << 30);
        {
            const BudgetMemoire etroit(1000);
            compteMemoire::prendre(600);
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, compteMemoire::prendre(600));
            QCOMPARE(compteMemoire::pris(), avant + 600);
            QCOMPARE(etroit.reste(), 400);
            compteMemoire::rendre(600);
        }
        compteMemoire::prendre(qint64(1) << 29);
        compteMemoire::rendre(qint64(1) << 29);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, compteMemoire::prendre((qint64(1) << 30) + 1));
    }
    compteMemoire::prendre(qint64(1) << 40);
    compteMemoire::rendre(qint64(1) << 40);
    QCOMPARE(compteMemoire::pris(), avant);
}

void TstBudget::budgetDepasse_data()
{
    QTest::addColumn<int>("fils");
    QTest::addColumn<int>("budgetMo");
    QTest::newRow("un fil") << 1 << 48;
    QTest::newRow("tous les fils") << 0 << 48;
    QTest::newRow("tous les fils, plus large") << 0 << 160;
}

// A list of distinct words outgrows the budget: the analysis ends with the memory box's issue,
// and the process's peak stays under what it held, plus the budget, plus a step. The same list
// with room enough is counted whole.
void TstBudget::budgetDepasse()
{
    QFETCH(int, fils);
    QFETCH(int, budgetMo);
    const int nombre = 4'000'000 / kEchelle;
    const QString chemin = m_dossier.ecrire(QStringLiteral("liste.txt"), listeDeMots(nombre));
    const qint64 budget = (qint64(budgetMo) << 20) / kEchelle;
    // What the process holds outside the account as it counts (its read buffers, the small
    // blocks of the heaps), and the pages of the account's last block, taken before it is
    // refused: well under this.
    const qint64 pas = qint64(24) << 20;

    const qint64 avant = champStatus("VmRSS:");
    QVERIFY(remettrePic());
    AnalyseFichier refusee(chemin);
    refusee.setFils(fils);
    refusee.setBudget(budget);
    refusee.executer();
    const qint64 pic = champStatus("VmHWM:") - avant;
    QCOMPARE(refusee.issue(), AnalyseFichier::Issue::MemoireInsuffisante);
    QCOMPARE(refusee.mots().lignes(), 0);
    qInfo("budget %lld MiB: peak %lld MiB above the start", budget >> 20, pic >> 20);
    if (!kSousSanitizer)
        QVERIFY2(pic <= budget + pas, qPrintable(QStringLiteral("peak %1 MiB").arg(pic >> 20)));

    AnalyseFichier lue(chemin);
    lue.setFils(fils);
    lue.executer();
    QCOMPARE(lue.issue(), AnalyseFichier::Issue::Lue);
    QCOMPARE(lue.mots().lignes(), nombre);
}

void TstBudget::compteursSelonLeBudget_data()
{
    QTest::addColumn<double>("compteurs"); // the room of the budget, in counters
    QTest::addColumn<int>("auPlus");       // the counters that may open
    QTest::newRow("sans budget") << 0.0 << 1000;
    QTest::newRow("un seul") << 2.5 << 1;
    QTest::newRow("cinq au plus") << 6.5 << 5;
}

// Counters open only where the budget has room for them and what each adds to the merge (two
// of the largest): fewer where it is short, down to one. The tables are those of one counter.
void TstBudget::compteursSelonLeBudget()
{
    QFETCH(double, compteurs);
    QFETCH(int, auPlus);
    if (kSousSanitizer && compteurs > 0)
        QSKIP("the sanitizers' allocator changes what a counter takes against what it reads");
    const QByteArray texte = vocabulaireRepete(200'000 / kEchelle, (qint64(48) << 20) / kEchelle);
    const auto lecture = ChargeurParallele::lectureMemoire(texte);

    // What one counter takes for the whole text.
    CompteurFrequences seul;
    QCOMPARE(ChargeurParallele(1).charger(lecture, texte.size(), seul), ChargeurTexte::Issue::Lu);
    const qint64 unCompteur = seul.octetsOccupes();

    const int fils = std::max(4, QThread::idealThreadCount());
    // The team's threads are there before the budget, their stacks outside it; the one more
    // that the count may start takes its stack from it.
    demarrerLEquipe(fils);
    std::optional<BudgetMemoire> budget;
    if (compteurs > 0)
        budget.emplace(qint64(compteurs * double(unCompteur)) + 2 * qint64(kPileFil));
    ChargeurParallele chargeur(fils);
    chargeur.setTailleRange(qint64(4) << 20);
    chargeur.setBudget(budget ? &*budget : nullptr);
    int ouverts = 0;
    CompteurFrequences compteur;
    QCOMPARE(chargeur.charger(lecture, texte.size(), compteur,
                              [&](const ChargeurParallele::Avancement &a) {
                                  ouverts = std::max(ouverts, a.compteurs);
                                  return true;
                              }),
             ChargeurTexte::Issue::Lu);
    qInfo("one counter: %lld MiB; %d counters opened", unCompteur >> 20, ouverts);
    QVERIFY2(ouverts <= auPlus, qPrintable(QString::number(ouverts)));
    if (compteurs == 0)
        QVERIFY(ouverts > 1);
    QCOMPARE(compteur.tableMots().texte, seul.tableMots().texte);
    QCOMPARE(compteur.tableLettres().texte, seul.tableLettres().texte);
}

// What one thread counts within a budget, all of them count within it too (with room for their
// stacks, and a quarter more: the search finds the budget within a quarter), whatever the
// number of cores: counters that would outgrow it together leave the text to one.
void TstBudget::cequUnFilCompteTousLeComptent()
{
    const QByteArray texte = vocabulaireRepete(400'000 / kEchelle, (qint64(64) << 20) / kEchelle);
    const QString chemin = m_dossier.ecrire(QStringLiteral("vocabulaire.txt"), texte);
    const auto analyser = [&](int fils, qint64 budget) {
        auto a = std::make_unique<AnalyseFichier>(chemin);
        a->setFils(fils);
        a->setBudget(budget);
        a->executer();
        return a;
    };
    // The least budget, within a quarter, that one thread needs: from what its counter takes.
    CompteurFrequences compteur;
    QCOMPARE(ChargeurParallele(1).charger(ChargeurParallele::lectureMemoire(texte), texte.size(),
                                          compteur),
             ChargeurTexte::Issue::Lu);
    qint64 budget = compteur.octetsOccupes();
    compteur = CompteurFrequences();
    std::unique_ptr<AnalyseFichier> seul;
    for (int essai = 0; essai < 16; ++essai, budget += budget / 4) {
        seul = analyser(1, budget);
        if (seul->issue() == AnalyseFichier::Issue::Lue)
            break;
    }
    QCOMPARE(seul->issue(), AnalyseFichier::Issue::Lue);
    const int fils = std::max(8, QThread::idealThreadCount());
    demarrerLEquipe(fils);
    const std::unique_ptr<AnalyseFichier> tous =
        analyser(fils, budget + budget / 4 + qint64(fils) * kPileFil);
    qInfo("one thread counts it within %lld MiB", budget >> 20);
    QCOMPARE(tous->issue(), AnalyseFichier::Issue::Lue);
    QCOMPARE(tous->mots().texte, seul->mots().texte);
    QCOMPARE(tous->lettres().texte, seul->lettres().texte);
}

QTEST_GUILESS_MAIN(TstBudget)
#include "tst_budget.moc"
