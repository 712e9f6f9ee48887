// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// One analysis of a file, from its path to both tables ready to show. It runs on a thread of
// its own; the window follows it from its own thread, and may cancel it at any moment.
#ifndef MOTS_ANALYSE_H
#define MOTS_ANALYSE_H

#include "base/annulation.h"
#include "base/identitefichier.h"
#include "coeur/frequences.h"
#include "lecture/chargement.h"

#include <QString>

#include <atomic>

class BudgetMemoire;
class QFile;

class AnalyseFichier
{
public:
    enum class Issue {
        EnCours,
        Lue,
        Annulee,
        Absent,              // nothing at that path
        OuvertureImpossible, // not a regular file, or it cannot be opened
        LectureImpossible,   // a read failed, or the file ended before its size
        MemoireInsuffisante, // the counts, or the tables that show them, do not fit in memory
    };

    // What showing one row of a table takes, with a margin: its two cells, the table's own
    // bookkeeping and the row's line in the saved text (about 300 bytes, measured).
    static constexpr qint64 kOctetsParLigne = 400;

    explicit AnalyseFichier(QString chemin,
                            qint64 tailleBloc = ChargeurTexte::kTailleBlocParDefaut);

    // The threads that count a file: by default (0) as many as the machine runs at once. Set
    // before the work starts.
    void setFils(int fils) { m_fils = fils; }
    // The memory that the work may take (base/budget.h): by default (-1) what the system and
    // the process's limits leave as it starts, less a margin. Set before the work starts.
    void setBudget(qint64 octets) { m_budget = octets; }

    // Does the whole work; on the thread that does it.
    void executer();

    // From any thread, while the work runs.
    void annuler() { m_annulation.annuler(); }
    qint64 octetsLus() const { return m_octetsLus.load(std::memory_order_relaxed); }
    // The size of the file once it is open; 0 for a file that tells none, or none that can be
    // trusted (the kernel's own files), -1 before.
    qint64 taille() const { return m_taille.load(std::memory_order_relaxed); }

    // EnCours until executer() has returned; what it came to then.
    Issue issue() const
    {
        return m_terminee.load(std::memory_order_acquire) ? m_issue : Issue::EnCours;
    }
    // The file that was opened, whatever name led to it; known once the work has ended.
    IdentiteFichier identite() const { return m_identite; }
    // The encoding the text was read in: Windows-1252 where it is not UTF-8
    // (ChargeurTexte::horsUtf8()); known once the work has ended.
    Encodage encodage() const { return m_encodage; }
    TableFrequences &mots() { return m_mots; }
    TableFrequences &lettres() { return m_lettres; }

private:
    Issue ouvrir(QFile &fic);
    Issue compter(QFile &fic, const BudgetMemoire &budget);

    const QString m_chemin;
    const qint64 m_tailleBloc;
    int m_fils = 0;
    qint64 m_budget = -1;
    DrapeauAnnulation m_annulation;
    std::atomic<qint64> m_octetsLus{0};
    std::atomic<qint64> m_taille{-1};
    Issue m_issue = Issue::EnCours;
    IdentiteFichier m_identite;
    Encodage m_encodage = Encodage::Utf8;
    // Set last, by the thread that did the work: what it wrote before is then seen by the
    // thread that reads the issue.
    std::atomic<bool> m_terminee{false};
    TableFrequences m_mots;
    TableFrequences m_lettres;
};

#endif
