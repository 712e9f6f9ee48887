// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Worker threads take the ranges in order, each counting the ranges it takes with one counter of
// its own, which keeps the keys it met from one range to the next and marks where each range's
// new keys end. Each counter costs most where its keys are new to it: a text gets a counter for
// every few megabytes, unless the counters find most of its keys new (a word list), when every
// worker counts.
#include "lecture/comptageranges.h"

#include "base/annulation.h"
#include "base/budget.h"
#include "base/parallele.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace
{
// Where keys never come back, a counter finds as many new keys a byte in each range as in its
// first (a little fewer where the words grow longer: numbers that gain a digit); where they
// come back, fewer and fewer: in 300 MB of words drawn from 1.78 M, the later ranges of the
// counters gave 0.45 to 0.64 of their first range's; in a list of 20 M distinct words, 1.00.
constexpr double kPartDesClesSansRetour = 0.8;
} // namespace

ComptageRanges::ComptageRanges(const LectureTexte &lire, const decoupage::Plan &plan,
                               qint64 tailleBloc, int fils, DrapeauAnnulation &arret,
                               const BudgetMemoire *budget)
    : m_lire(lire), m_plan(plan), m_tailleBloc(tailleBloc), m_fils(fils), m_arret(arret),
      m_budget(budget), m_etats(std::make_unique<EtatCompteur[]>(size_t(fils))),
      m_compteursMax(plan.compteursMax)
{
    for (const decoupage::Range &r : m_plan.ranges)
        m_rangeMax = std::max(m_rangeMax, r.fin - r.debut);
}

ComptageRanges::~ComptageRanges() = default;

// The buffer that a worker reads its ranges into.
QByteArray ComptageRanges::tamponLecture() const
{
    QByteArray bloc(m_tailleBloc + 4, Qt::Uninitialized);
    // The pages of the buffer that the ranges use are taken here, before the first read.
    // The system would otherwise take them in the middle of that read, under the lock on
    // the whole process's memory, where each of them waits behind every other thread that
    // maps, unmaps or grows memory at that moment.
    qint64 plusLongue = 0;
    for (const decoupage::Range &r : m_plan.ranges)
        plusLongue = std::max(plusLongue, r.fin - r.debut);
    std::memset(bloc.data(), 0, size_t(std::min<qint64>(bloc.size(), plusLongue + 4)));
    return bloc;
}

// Counts one range into the worker's counter, which then ends it with finirEtendue(), calling
// apresBloc after each block; a raised flag stops it with Annulation.
void ComptageRanges::compter(const decoupage::Range &range, CompteurFrequences &compteur,
                             QByteArray &bloc, EtatCompteur &etat,
                             const std::function<void()> &apresBloc)
{
    qsizetype enAttente = 0; // bytes of a sequence cut by the end of the last block
    VerseurTexte verseur(m_plan.encodage, compteur);
    for (qint64 p = range.debut; p < range.fin;) {
        const qint64 n = m_lire(p, bloc.data() + enAttente, std::min(m_tailleBloc, range.fin - p));
        if (n <= 0) {
            arreter(Echec::Lecture);
            throw Annulation{};
        }
        p += n;
        enAttente = verseur.verser(bloc, enAttente + n, p == range.fin);
        m_octetsLus.fetch_add(n, std::memory_order_relaxed);
        etat.clesDistinctes.store(compteur.clesDistinctes(), std::memory_order_relaxed);
        etat.octetsOccupes.store(compteur.octetsOccupes(), std::memory_order_relaxed);
        if (etat.octetsLus.fetch_add(n, std::memory_order_relaxed) == 0 && m_budget) {
            // What a counter takes for what it reads is known now: the workers that wait to
            // open a counter of their own weigh it.
            const std::lock_guard garde(m_verrou);
            m_changement.notify_all();
        }
        m_arret.verifier();
        if (apresBloc)
            apresBloc();
    }
    compteur.finirEtendue();
}

void ComptageRanges::compterSurCeFil(CompteurFrequences &compteur,
                                     const std::function<void()> &apresBloc)
{
    QByteArray bloc = tamponLecture();
    compter(m_plan.ranges.front(), compteur, bloc, m_etats[0], apresBloc);
}

CompteursRanges ComptageRanges::compterSurLEquipe(const std::function<void()> &suivre)
{
    TachesSimultanees ouvriers([this](int indice) { travailler(indice); });
    // However this thread leaves, the workers stop before they are waited for.
    auto arreterTout = qScopeGuard([this] { arreter(Echec::Aucun); });
    const int demarres = ouvriers.lancer(m_fils);
    // The workers need these tables only once they cut their first pieces into words: built
    // here while they read, no worker waits for another to build them.
    CompteurFrequences::preparer();
    if (demarres == 0)
        travailler(0); // no thread at all: the work is done here
    ouvriers.attendre(std::chrono::milliseconds(taillesChargement::kPeriodeSuivi), suivre);
    arreterTout.dismiss();
    const std::lock_guard garde(m_verrou);
    return m_echec == Echec::Aucun ? std::move(m_rendus) : CompteursRanges{};
}

// A worker's life: the next range, as long as there is one and the work goes on, all counted
// by one counter of its own, which keeps the keys it met from one range to the next; then the
// counter, ended, is handed in.
void ComptageRanges::travailler(int indice)
{
    try {
        std::optional<CompteurFrequences> compteur;
        std::vector<int> siennes; // the ranges it counted, in the order of the text
        QByteArray bloc;
        EtatCompteur &etat = m_etats[size_t(indice)];
        // The keys per byte of the counter's first range, and where its last one started.
        double parOctetAuDebut = 0;
        qsizetype clesAvant = 0;
        qint64 octetsAvant = 0;
        for (int i; (i = prendreRange(compteur.has_value())) >= 0;) {
            if (!compteur) {
                compteur.emplace();
                compteur->setAnnulation(&m_arret);
                bloc = tamponLecture();
            }
            siennes.push_back(i);
            compter(m_plan.ranges[size_t(i)], *compteur, bloc, etat);
            const qsizetype cles = compteur->clesDistinctes();
            const qint64 octets = etat.octetsLus.load(std::memory_order_relaxed);
            if (siennes.size() == 1)
                parOctetAuDebut = double(cles) / double(std::max<qint64>(1, octets));
            else
                noterRetourDesCles(double(cles - clesAvant) /
                                       double(std::max<qint64>(1, octets - octetsAvant)) <
                                   parOctetAuDebut * kPartDesClesSansRetour);
            clesAvant = cles;
            octetsAvant = octets;
            // Where most keys are new, each counter meets mostly its own: every worker may
            // count.
            if (compteur->clesSurtoutNouvelles())
                ouvrirATous();
        }
        if (compteur) {
            bloc = QByteArray();
            compteur->terminer();
            etat.octetsOccupes.store(compteur->octetsOccupes(), std::memory_order_relaxed);
            rendre(std::move(*compteur), std::move(siennes));
        }
    } catch (const Annulation &) {
        // Stopped by another thread, or by a read that failed, which said so.
    } catch (const std::bad_alloc &) {
        arreter(Echec::Memoire);
    }
}

// The range that the worker counts next, or -1 once none is left; a raised flag stops the worker
// with Annulation. A worker with no counter waits while as many counters are open as the text
// is worth: until the ranges run out, or the counters find that it is worth more.
int ComptageRanges::prendreRange(bool aUnCompteur)
{
    const int nombre = int(m_plan.ranges.size());
    std::unique_lock garde(m_verrou);
    m_changement.wait(garde, [&] {
        return m_arret.estAnnule() || m_prochaine >= nombre || aUnCompteur ||
               (m_compteursOuverts < m_compteursMax && placePourUnCompteur());
    });
    m_arret.verifier();
    if (m_prochaine >= nombre)
        return -1;
    const int i = m_prochaine++;
    if (!aUnCompteur)
        ++m_compteursOuverts;
    if (m_prochaine == nombre)
        m_changement.notify_all(); // the workers that wait end
    return i;
}

// Under m_verrou: whether the budget has room for one more counter, once each counter open,
// and the new one, takes what a counter may take for the longest range, and the merge as much
// again as one of them. That is weighed by the bytes that the counters took so far for each
// byte they read (a counter meets new keys more and more rarely as it reads on: never more
// often), or, before any of them read a block, by the most that a byte of text can take, a
// new key every few bytes. The first counter always opens. A worker that waits for room is
// woken once a counter read its first block; past that the room only shrinks, and it is not
// woken for it.
bool ComptageRanges::placePourUnCompteur() const
{
    if (!m_budget || m_compteursOuverts == 0)
        return true;
    constexpr double kOctetsParOctetAuPlus = 16;
    qint64 occupes = 0;
    qint64 plusGros = 0;
    double parOctet = 0;
    bool connu = false;
    for (int i = 0; i < m_fils; ++i) {
        const EtatCompteur &e = m_etats[size_t(i)];
        const qint64 o = e.octetsOccupes.load(std::memory_order_relaxed);
        const qint64 lus = e.octetsLus.load(std::memory_order_relaxed);
        occupes += o;
        plusGros = std::max(plusGros, o);
        if (lus > 0) {
            connu = true;
            parOctet = std::max(parOctet, double(o) / double(lus));
        }
    }
    const double unCompteur =
        std::max(double(plusGros), (connu ? parOctet : kOctetsParOctetAuPlus) * double(m_rangeMax));
    return double(m_budget->reste() + occupes) >= double(m_compteursOuverts + 2) * unCompteur;
}

// Called with no lock held: a counter ended a range after its first, and told whether it found
// there fewer new keys a byte than kPartDesClesSansRetour of those of its first.
void ComptageRanges::noterRetourDesCles(bool reviennent)
{
    const std::lock_guard garde(m_verrou);
    m_secondesRanges = true;
    m_clesReviennent = m_clesReviennent || reviennent;
}

bool ComptageRanges::clesSansRetour() const
{
    const std::lock_guard garde(m_verrou);
    return m_secondesRanges && !m_clesReviennent;
}

int ComptageRanges::compteursOuverts() const
{
    const std::lock_guard garde(m_verrou);
    return m_compteursOuverts;
}

void ComptageRanges::ouvrirATous()
{
    const std::lock_guard garde(m_verrou);
    if (m_compteursMax < m_fils) {
        m_compteursMax = m_fils;
        m_changement.notify_all();
    }
}

void ComptageRanges::rendre(CompteurFrequences compteur, std::vector<int> siennes)
{
    const std::lock_guard garde(m_verrou);
    m_rendus.compteurs.push_back(std::move(compteur));
    m_rendus.ranges.push_back(std::move(siennes));
}

AvancementChargement ComptageRanges::avancement() const
{
    // The keys that the result will hold at least: those of the largest counter.
    AvancementChargement a{m_octetsLus.load(std::memory_order_relaxed), 0, 0, 0};
    for (int i = 0; i < m_fils; ++i) {
        const EtatCompteur &e = m_etats[size_t(i)];
        a.clesDistinctes =
            std::max(a.clesDistinctes, e.clesDistinctes.load(std::memory_order_relaxed));
        a.octetsOccupes += e.octetsOccupes.load(std::memory_order_relaxed);
    }
    a.compteurs = compteursOuverts();
    return a;
}

void ComptageRanges::arreter(Echec e)
{
    const std::lock_guard garde(m_verrou);
    if (m_echec == Echec::Aucun)
        m_echec = e;
    m_arret.annuler();
    m_changement.notify_all();
}

ChargeurTexte::Issue ComptageRanges::issue()
{
    Echec echec;
    {
        const std::lock_guard garde(m_verrou);
        echec = m_echec;
    }
    switch (echec) {
    case Echec::Aucun:
        return ChargeurTexte::Issue::Lu;
    case Echec::Memoire:
        throw std::bad_alloc();
    case Echec::Lecture:
        return ChargeurTexte::Issue::ErreurLecture;
    case Echec::Arret:
        break;
    }
    return ChargeurTexte::Issue::Annule;
}
