// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How a text is counted on several threads.
//
// The text is cut into ranges (Range), each starting at a separator: an ASCII character that is
// not a word character. Such a character is never inside a word, nor inside a multi-byte UTF-8
// sequence or a UTF-16 surrogate pair, so no word is cut and each range decodes on its own to
// what the whole text holds there. Where no separator comes for a long stretch (one huge word),
// a range grows until one does.
//
// Worker threads take the ranges in order, each counting the ranges it takes with one counter of
// its own, which keeps the keys it met from one range to the next and marks where each range's
// new keys end. The first ranges are long, the last ones short, so that the counters all end
// about together. Each counter costs most where its keys are new to it: a text gets a counter
// for every few megabytes, unless the counters find most of its keys new (a word list), when
// every worker counts. Once every counter is ended, the counts are merged (FusionCompteurs) by
// parts of the keys, shared out by their hash: every worker gathers parts, where each key first
// occurs (in which range, as which of its counter's keys) and its whole count; one copies the keys
// in the order of the text, each range's new keys after the ones before; every worker enters its
// parts' keys in the merged table; one ends it. So every key keeps its place of first
// occurrence in the whole text, and every tie in the count order is what one counter reading
// the whole text gives.
#include "lecture/chargementparallele.h"

#include "coeur/fusioncompteurs.h"

#include "base/annulation.h"
#include "base/parallele.h"
#include "coeur/comptage.h"
#include "coeur/separateurs.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace
{

// The bytes read at once while looking for where a range starts.
constexpr qint64 kTailleRecherche = 1 << 16;

// How the text's units are laid out.
struct Forme {
    QStringConverter::Encoding encodage = QStringConverter::Utf8;
    int unite = 1; // bytes a code unit; 0 where the text is not to be cut
    bool grandBoutiste = false;
};

Forme formePour(QStringConverter::Encoding encodage)
{
    switch (encodage) {
    case QStringConverter::Utf16LE:
        return {encodage, 2, false};
    case QStringConverter::Utf16BE:
        return {encodage, 2, true};
    case QStringConverter::Utf32LE:
        return {encodage, 4, false};
    case QStringConverter::Utf32BE:
        return {encodage, 4, true};
    case QStringConverter::Utf8:
        return {encodage, 1, false};
    default:
        return {encodage, 0, false}; // an order of bytes not told: the text is not cut
    }
}

// Whether a range can start at the unit at `p`: a separator below 0x80.
bool separateurA(const uchar *p, const Forme &f)
{
    char32_t u = 0;
    for (int i = 0; i < f.unite; ++i)
        u |= char32_t(p[i]) << (8 * (f.grandBoutiste ? f.unite - 1 - i : i));
    return u < 0x80 && separateurs::separe(uchar(u));
}

// The text's first unit from `depart` (a multiple of the unit) up to `taille` where a range can
// start, or `taille` where there is none. Returns -1 on a read error.
// The reads start short, for a separator is usually near, and grow up to kTailleRecherche, and
// the buffer with them.
qint64 debutDeRange(const ChargeurParallele::Lecture &lire, qint64 depart, qint64 taille,
                    const Forme &f, const DrapeauAnnulation &arret)
{
    std::vector<char> tampon;
    for (qint64 p = depart, aLire = 256; p < taille;
         aLire = std::min<qint64>(2 * aLire, kTailleRecherche)) {
        arret.verifier();
        if (qint64(tampon.size()) < aLire)
            tampon.resize(size_t(aLire));
        const qint64 n = lire(p, tampon.data(), std::min(aLire, taille - p));
        if (n <= 0)
            return -1;
        const auto *octets = reinterpret_cast<const uchar *>(tampon.data());
        qint64 i = 0;
        if (f.unite == 1) {
            for (; i + 32 <= n; i += 32)
                if (const quint32 m = separateurs::masque(octets + i))
                    return p + i + qCountTrailingZeroBits(m);
        }
        for (; i + f.unite <= n; i += f.unite)
            if (separateurA(octets + i, f))
                return p + i;
        if (i == 0)
            break; // less than a unit left: the last range takes it
        p += i;
    }
    return taille;
}

// A stretch of the text, counted by one worker.
struct Range {
    qint64 debut = 0;
    qint64 fin = 0;
};

// What a worker's counter holds while it counts, for the one who follows the work.
struct EtatCompteur {
    std::atomic<qsizetype> clesDistinctes{0};
    std::atomic<qint64> octetsOccupes{0};
};

enum class Echec { Aucun, Lecture, Memoire };

// What the threads share.
struct Travail {
    const ChargeurParallele::Lecture &lire;
    Forme forme;
    qint64 tailleBloc;
    int fils = 1; // the threads that count; the copy of the keys between the merge's steps too
    std::vector<Range> ranges;
    std::unique_ptr<EtatCompteur[]> etats; // one for each worker
    // The workers that count ranges, at most: all of them once most keys are found new.
    int compteursMax = 1;
    DrapeauAnnulation arret;
    std::atomic<qint64> octetsLus{0};

    // A standard mutex and condition, which ThreadSanitizer follows through every wait.
    std::mutex verrou;
    std::condition_variable changement; // a step of the work is done, or the work stops
    int prochaine = 0;                  // the next range to take
    int finis = 0;                      // the workers that have ended
    // The counters, each with the ranges that it counted, as their workers end them; once
    // they are all there, they are merged, a part of the keys at a time by whichever workers
    // are free, and put together by the last one.
    int compteursOuverts = 0;
    std::vector<CompteurFrequences> compteurs;
    std::vector<std::vector<int>> rangesComptees;
    std::unique_ptr<FusionCompteurs> fusion;
    int partiesFusion = 1;
    int etapeFusion = 0; // 0 while the parts are gathered, 1 while they are placed
    int prochainePartie = 0;
    int partiesFinies = 0;
    std::optional<CompteurFrequences> resultat;
    Echec echec = Echec::Aucun;

    Travail(const ChargeurParallele::Lecture &l, Forme f, qint64 bloc)
        : lire(l), forme(f), tailleBloc(bloc)
    {
    }

    void arreter(Echec e)
    {
        const std::lock_guard garde(verrou);
        if (echec == Echec::Aucun)
            echec = e;
        arret.annuler();
        changement.notify_all();
    }

    // The buffer that a worker reads its ranges into.
    QByteArray tamponLecture() const
    {
        QByteArray bloc(tailleBloc + 4, Qt::Uninitialized);
        // The pages of the buffer that the ranges use are taken here, before the first read.
        // The system would otherwise take them in the middle of that read, under the lock on
        // the whole process's memory, where each of them waits behind every other thread that
        // maps, unmaps or grows memory at that moment.
        qint64 plusLongue = 0;
        for (const Range &r : ranges)
            plusLongue = std::max(plusLongue, r.fin - r.debut);
        std::memset(bloc.data(), 0, size_t(std::min<qint64>(bloc.size(), plusLongue + 4)));
        return bloc;
    }

    // Counts one range into the worker's counter, which then ends it with finirEtendue(),
    // calling apresBloc after each block; a raised flag stops it with Annulation.
    void compter(const Range &range, CompteurFrequences &compteur, QByteArray &bloc,
                 EtatCompteur &etat, const std::function<void()> &apresBloc = {})
    {
        qsizetype enAttente = 0; // bytes of a sequence cut by the end of the last block
        VerseurTexte verseur(forme.encodage, compteur);
        for (qint64 p = range.debut; p < range.fin;) {
            const qint64 n = lire(p, bloc.data() + enAttente, std::min(tailleBloc, range.fin - p));
            if (n <= 0) {
                arreter(Echec::Lecture);
                throw Annulation{};
            }
            p += n;
            enAttente = verseur.verser(bloc, enAttente + n, p == range.fin);
            octetsLus.fetch_add(n, std::memory_order_relaxed);
            etat.clesDistinctes.store(compteur.clesDistinctes(), std::memory_order_relaxed);
            etat.octetsOccupes.store(compteur.octetsOccupes(), std::memory_order_relaxed);
            arret.verifier();
            if (apresBloc)
                apresBloc();
        }
        compteur.finirEtendue();
    }

    // The last counter is ended: the merge can start.
    void preparerFusion()
    {
        auto f = std::make_unique<FusionCompteurs>(std::move(compteurs), rangesComptees,
                                                   partiesFusion, fils);
        const std::lock_guard garde(verrou);
        fusion = std::move(f);
        changement.notify_all();
    }

    // The merge's two steps by parts: whichever workers are free take the parts of a step; the
    // one that ends its last part does what comes between the steps, or at the end.
    void fusionner()
    {
        std::unique_lock garde(verrou);
        for (int etapeVue = 0; etapeVue < 2; ++etapeVue) {
            changement.wait(
                garde, [&] { return (fusion && etapeFusion >= etapeVue) || arret.estAnnule(); });
            if (arret.estAnnule())
                return;
            const int taches = etapeVue == 0 ? fusion->parties() : fusion->tachesPlacement();
            while (!arret.estAnnule() && etapeFusion == etapeVue && prochainePartie < taches) {
                const int partie = prochainePartie++;
                garde.unlock();
                if (etapeVue == 0)
                    fusion->rassembler(partie, &arret);
                else
                    fusion->placer(partie, &arret);
                garde.lock();
                if (++partiesFinies < taches)
                    continue;
                garde.unlock();
                if (etapeVue == 0) {
                    fusion->ordonner(&arret, fils);
                    garde.lock();
                    etapeFusion = 1;
                    prochainePartie = 0;
                    partiesFinies = 0;
                } else {
                    CompteurFrequences tout = fusion->terminer();
                    garde.lock();
                    resultat.emplace(std::move(tout));
                }
                changement.notify_all();
            }
            if (arret.estAnnule())
                return;
        }
    }

    // A worker's life: the next range, as long as there is one and the work goes on, all
    // counted by one counter of its own, which keeps the keys it met from one range to the
    // next; then the merge.
    void travailler(int indice)
    {
        // The worker's end is told under the lock, once it has done all it does.
        const auto fin = qScopeGuard([this] {
            const std::lock_guard garde(verrou);
            ++finis;
            changement.notify_all();
        });
        try {
            std::optional<CompteurFrequences> compteur;
            std::vector<int> siennes; // the ranges it counted, in the order of the text
            QByteArray bloc;
            EtatCompteur &etat = etats[size_t(indice)];
            for (;;) {
                int i;
                {
                    // A worker with no counter waits while as many counters are open as the
                    // text is worth: until the ranges run out, or the counters find that it
                    // is worth more.
                    std::unique_lock garde(verrou);
                    changement.wait(garde, [&] {
                        return arret.estAnnule() || prochaine >= int(ranges.size()) || compteur ||
                               compteursOuverts < compteursMax;
                    });
                    if (arret.estAnnule())
                        return;
                    if (prochaine >= int(ranges.size()))
                        break;
                    i = prochaine++;
                    if (!compteur)
                        ++compteursOuverts;
                    if (prochaine == int(ranges.size()))
                        changement.notify_all(); // the workers that wait go to the merge
                }
                if (!compteur) {
                    compteur.emplace();
                    compteur->setAnnulation(&arret);
                    bloc = tamponLecture();
                }
                siennes.push_back(i);
                compter(ranges[size_t(i)], *compteur, bloc, etat);
                // Where most keys are new, each counter meets mostly its own: every worker
                // may count.
                if (compteur->clesSurtoutNouvelles()) {
                    const std::lock_guard garde(verrou);
                    if (compteursMax < fils) {
                        compteursMax = fils;
                        changement.notify_all();
                    }
                }
            }
            if (compteur) {
                bloc = QByteArray();
                compteur->terminer();
                etat.octetsOccupes.store(compteur->octetsOccupes(), std::memory_order_relaxed);
                bool dernier;
                {
                    // No range is left: no other counter can open, and the last one handed
                    // in starts the merge.
                    const std::lock_guard garde(verrou);
                    compteurs.push_back(std::move(*compteur));
                    rangesComptees.push_back(std::move(siennes));
                    dernier = int(compteurs.size()) == compteursOuverts;
                }
                compteur.reset();
                if (dernier)
                    preparerFusion();
            }
            fusionner();
        } catch (const Annulation &) {
            // Stopped by another thread, or by a read that failed, which said so.
        } catch (const std::bad_alloc &) {
            arreter(Echec::Memoire);
        }
    }
};

// The workers, stopped and waited for however the calling thread leaves.
class Ouvriers
{
public:
    Ouvriers(Travail &travail, int nombre) : m_travail(travail)
    {
        for (int i = 0; i < nombre; ++i) {
            m_fils.emplace_back(QThread::create([&travail, i] { travail.travailler(i); }));
            m_fils.back()->start();
            // A thread the system could not start (too many threads) never runs: it counts as
            // ended, and those that did start share its ranges.
            if (!m_fils.back()->isRunning() && !m_fils.back()->isFinished()) {
                const std::lock_guard garde(travail.verrou);
                ++travail.finis;
            } else {
                ++m_demarres;
            }
        }
    }
    int demarres() const { return m_demarres; }
    ~Ouvriers()
    {
        m_travail.arreter(Echec::Aucun);
        {
            // Seen through the standard lock, the workers' end comes before what follows.
            std::unique_lock garde(m_travail.verrou);
            m_travail.changement.wait(garde,
                                      [this] { return m_travail.finis >= int(m_fils.size()); });
        }
        for (const auto &fil : m_fils)
            fil->wait();
    }
    Ouvriers(const Ouvriers &) = delete;
    Ouvriers &operator=(const Ouvriers &) = delete;

private:
    Travail &m_travail;
    std::vector<std::unique_ptr<QThread>> m_fils;
    int m_demarres = 0;
};

} // namespace

ChargeurParallele::ChargeurParallele(int fils)
    : m_fils(fils > 0 ? fils : qMax(1, QThread::idealThreadCount()))
{
}

ChargeurTexte::Issue ChargeurParallele::charger(const Lecture &lire, qint64 taille,
                                                CompteurFrequences &compteur,
                                                const Suivi &suivi) const
{
    // The encoding comes from the first four bytes, the length of the longest mark.
    char debut[4] = {};
    const qint64 lusDebut = taille > 0 ? lire(0, debut, std::min<qint64>(4, taille)) : 0;
    if (lusDebut < std::min<qint64>(4, taille))
        return ChargeurTexte::Issue::ErreurLecture;
    Travail travail(lire, formePour(ChargeurTexte::encodagePour(QByteArrayView(debut, lusDebut))),
                    m_tailleBloc);
    // By default each counter gets at least kTailleMinRange bytes: the first megabytes that a
    // counter reads, where most keys are new to it, cost several times as much as the later
    // ones, so that more counters came out slower. Where most keys are new anyway (a word
    // list), that holds for every megabyte, and the counters let every worker count.
    travail.compteursMax =
        m_tailleRange > 0 ? m_fils : int(std::clamp<qint64>(taille / kTailleMinRange, 1, m_fils));
    travail.etats = std::make_unique<EtatCompteur[]>(size_t(m_fils));

    // Where the ranges start: each at the first separator from where it is aimed at.
    const qint64 unite = travail.forme.unite;
    const std::vector<qint64> visees = [&] {
        std::vector<qint64> v;
        if (unite == 0)
            return v; // the text is not cut
        if (m_tailleRange > 0) {
            // Even shares of about the size asked for.
            const qint64 nombre = std::max<qint64>(1, taille / m_tailleRange);
            for (qint64 i = 1; i < nombre; ++i)
                v.push_back(taille * i / nombre);
            return v;
        }
        if (travail.compteursMax == 1)
            return v; // one counter: one range, counted on this thread
        // The first ranges are long; the next ones shorter and shorter, taken by whichever
        // counter is free, so that the counters all end about together. They are cut for
        // every thread, for every worker may count: each range goes to a counter that is
        // free, and a counter keeps its keys from one range to the next.
        for (qint64 p = 0;;) {
            p += std::max(kTailleMinEtendue, (taille - p) / (2 * qint64(m_fils)));
            if (p >= taille)
                return v;
            v.push_back(p);
        }
    }();
    // Each start is looked for up to where the next one is aimed at (where none lies before
    // it, the range before goes on), so that no byte is looked at twice; all at once, on every
    // thread, so that a file that the system has not read yet is read at all those places at
    // once rather than one after the other.
    std::vector<qint64> trouves(visees.size());
    try {
        enParallele(int(visees.size()), m_fils, [&](int k) {
            const auto i = size_t(k);
            const qint64 depart = visees[i] - visees[i] % unite;
            const qint64 limite =
                i + 1 < visees.size() ? visees[i + 1] - visees[i + 1] % unite : taille;
            trouves[i] = debutDeRange(lire, depart, limite, travail.forme, travail.arret);
            if (trouves[i] >= limite)
                trouves[i] = taille; // no start here
        });
    } catch (const Annulation &) {
        return ChargeurTexte::Issue::Annule;
    }
    std::vector<qint64> debuts{0};
    for (const qint64 d : trouves) {
        if (d < 0)
            return ChargeurTexte::Issue::ErreurLecture;
        if (d > debuts.back() && d < taille)
            debuts.push_back(d);
    }
    travail.ranges = std::vector<Range>(debuts.size());
    for (size_t i = 0; i < debuts.size(); ++i) {
        travail.ranges[i].debut = debuts[i];
        travail.ranges[i].fin = i + 1 < debuts.size() ? debuts[i + 1] : taille;
    }
    const int nombreRanges = int(travail.ranges.size());
    // Every thread takes part in the merge, even one that gets no range.
    const int fils = m_fils;

    // One range is counted here, with no thread to start, and followed after each block.
    if (nombreRanges == 1) {
        const EtatCompteur &etat = travail.etats[0];
        const auto suivre = [&] {
            const Avancement avancement{travail.octetsLus.load(std::memory_order_relaxed),
                                        etat.clesDistinctes.load(std::memory_order_relaxed),
                                        etat.octetsOccupes.load(std::memory_order_relaxed)};
            if (suivi && !suivi(avancement)) {
                travail.arreter(Echec::Aucun);
                throw Annulation{};
            }
        };
        try {
            CompteurFrequences seul;
            seul.setAnnulation(&travail.arret);
            QByteArray bloc = travail.tamponLecture();
            travail.compter(travail.ranges.front(), seul, bloc, travail.etats[0], suivre);
            bloc = QByteArray();
            seul.terminer();
            compteur.fusionner(std::move(seul));
        } catch (const Annulation &) {
            if (travail.echec == Echec::Lecture)
                return ChargeurTexte::Issue::ErreurLecture;
            if (travail.arret.estAnnule())
                return ChargeurTexte::Issue::Annule;
            throw; // the result's own flag
        }
        return ChargeurTexte::Issue::Lu;
    }

    // A few parts a thread, so that one slower part keeps the others waiting less.
    travail.partiesFusion = 4 * fils;
    travail.fils = fils;
    Ouvriers ouvriers(travail, fils);
    // The workers need these tables only once they cut their first pieces into words: built
    // here while they read, no worker waits for another to build them.
    CompteurFrequences::preparer();
    if (ouvriers.demarres() == 0)
        travail.travailler(0); // no thread at all: the work is done here
    std::unique_lock garde(travail.verrou);
    while (!travail.resultat && travail.echec == Echec::Aucun) {
        travail.changement.wait_for(garde, std::chrono::milliseconds(kPeriodeSuivi));
        if (!suivi || travail.resultat)
            continue;
        // The keys that the result will hold at least: those of the largest counter.
        Avancement avancement{travail.octetsLus.load(std::memory_order_relaxed), 0, 0};
        for (int i = 0; i < fils; ++i) {
            const EtatCompteur &e = travail.etats[size_t(i)];
            avancement.clesDistinctes = std::max(avancement.clesDistinctes,
                                                 e.clesDistinctes.load(std::memory_order_relaxed));
            avancement.octetsOccupes += e.octetsOccupes.load(std::memory_order_relaxed);
        }
        garde.unlock();
        const bool continuer = suivi(avancement);
        garde.lock();
        if (!continuer && travail.echec == Echec::Aucun) {
            garde.unlock();
            travail.arreter(Echec::Aucun);
            return ChargeurTexte::Issue::Annule;
        }
    }
    if (travail.resultat) {
        CompteurFrequences tout = std::move(*travail.resultat);
        travail.resultat.reset();
        garde.unlock();
        tout.setAnnulation(nullptr);
        compteur.fusionner(std::move(tout));
        return ChargeurTexte::Issue::Lu;
    }
    const Echec echec = travail.echec;
    garde.unlock();
    if (echec == Echec::Memoire)
        throw std::bad_alloc();
    return echec == Echec::Lecture ? ChargeurTexte::Issue::ErreurLecture
                                   : ChargeurTexte::Issue::Annule;
}

ChargeurParallele::Lecture ChargeurParallele::lectureFichier(int descripteur)
{
    return [descripteur](qint64 position, char *tampon, qint64 n) -> qint64 {
        qint64 lus = 0;
        while (lus < n) {
#ifdef Q_OS_UNIX
            const ssize_t r =
                ::pread(descripteur, tampon + lus, size_t(n - lus), off_t(position + lus));
            if (r < 0 && errno == EINTR)
                continue;
#else
            Q_UNUSED(descripteur);
            const qint64 r = -1;
#endif
            if (r < 0)
                return -1;
            if (r == 0)
                break;
            lus += r;
        }
        return lus;
    };
}

ChargeurParallele::Lecture ChargeurParallele::lectureMemoire(QByteArrayView octets)
{
    return [octets](qint64 position, char *tampon, qint64 n) -> qint64 {
        const qint64 lus = std::clamp<qint64>(octets.size() - position, 0, n);
        std::memcpy(tampon, octets.data() + position, size_t(lus));
        return lus;
    };
}
