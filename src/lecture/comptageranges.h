// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The second step of a count on several threads: the ranges of the plan, counted by workers on
// the team while the calling thread follows them.
#ifndef MOTS_COMPTAGERANGES_H
#define MOTS_COMPTAGERANGES_H

#include "lecture/planranges.h"

#include "coeur/comptage.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BudgetMemoire;
class DrapeauAnnulation;

// The counters, each ended, and for each the ranges that it counted, in the order of the text.
struct CompteursRanges {
    std::vector<CompteurFrequences> compteurs;
    std::vector<std::vector<int>> ranges;
};

class ComptageRanges
{
public:
    // Why a count ends early: stopped by the one who follows it, a read, memory.
    enum class Echec { Aucun, Arret, Lecture, Memoire };

    // Counters read their ranges through `lire` in blocks of `tailleBloc` bytes, on up to
    // `fils` threads; the flag stops them, and they raise it when they fail. A counter opens
    // only where the budget, if any, has room for two more the size of the largest one.
    ComptageRanges(const LectureTexte &lire, const decoupage::Plan &plan, qint64 tailleBloc,
                   int fils, DrapeauAnnulation &arret, const BudgetMemoire *budget = nullptr);
    ~ComptageRanges();

    // The plan's one range, counted on this thread into `compteur`, which then ends it with
    // finirEtendue(); apresBloc() after each block. A failure or a raised flag stops it with
    // Annulation.
    void compterSurCeFil(CompteurFrequences &compteur, const std::function<void()> &apresBloc);
    // The plan's ranges, counted by workers on the team, while this thread calls suivre()
    // every kPeriodeSuivi ms; nothing where the count failed.
    CompteursRanges compterSurLEquipe(const std::function<void()> &suivre);

    // Where the count stands: the distinct keys of the largest counter, the bytes of all.
    AvancementChargement avancement() const;
    // How many counters opened.
    int compteursOuverts() const;
    // Whether the keys never came back: some counter counted a range after its first, and no
    // counter found in such a range clearly fewer new keys a byte than in its first (a list of
    // distinct words, where one counter needs as much as all of them).
    bool clesSansRetour() const;
    // Stops every worker; the first failure told stays.
    void arreter(Echec e);
    // What the failure makes of the load; memory that ran out throws std::bad_alloc.
    ChargeurTexte::Issue issue();

private:
    // What a worker's counter holds while it counts, for the one who follows the work.
    struct EtatCompteur {
        std::atomic<qsizetype> clesDistinctes{0};
        std::atomic<qint64> octetsOccupes{0};
        std::atomic<qint64> octetsLus{0}; // of the text, by this counter
    };

    QByteArray tamponLecture() const;
    void compter(const decoupage::Range &range, CompteurFrequences &compteur, QByteArray &bloc,
                 EtatCompteur &etat, const std::function<void()> &apresBloc = {});
    void travailler(int indice);
    int prendreRange(bool aUnCompteur);
    bool placePourUnCompteur() const;
    void noterRetourDesCles(bool reviennent);
    void ouvrirATous();
    void rendre(CompteurFrequences compteur, std::vector<int> siennes);

    const LectureTexte &m_lire;
    const decoupage::Plan &m_plan;
    const qint64 m_tailleBloc;
    const int m_fils;
    DrapeauAnnulation &m_arret;
    const BudgetMemoire *const m_budget;
    qint64 m_rangeMax = 0; // the bytes of the longest range
    // Each worker's progress, and the bytes read by all, read by the one who follows.
    std::unique_ptr<EtatCompteur[]> m_etats;
    std::atomic<qint64> m_octetsLus{0};

    // What the workers share, under m_verrou: the next range, the counters open and how many
    // may be, the counters handed in, the failure. A standard mutex and condition, which
    // ThreadSanitizer follows through every wait.
    mutable std::mutex m_verrou;
    std::condition_variable m_changement; // a range is taken, a counter may open, or the end
    int m_prochaine = 0;
    int m_compteursOuverts = 0;
    // The workers that count ranges, at most: all of them once most keys are found new.
    int m_compteursMax;
    bool m_secondesRanges = false;
    bool m_clesReviennent = false;
    CompteursRanges m_rendus;
    Echec m_echec = Echec::Aucun;
};

#endif
