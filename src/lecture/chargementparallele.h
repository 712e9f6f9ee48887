// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Counting a text of known size on several threads: the text is cut into ranges at separators,
// the ranges are shared out among a few counters, one a thread, and the counts are added up in
// the order of the ranges, so that the result is, to the last tie, what one counter reading the
// whole text gives.
#ifndef MOTS_CHARGEMENTPARALLELE_H
#define MOTS_CHARGEMENTPARALLELE_H

#include "lecture/chargement.h"
#include "lecture/typeschargement.h"

#include <QByteArrayView>

#include <functional>

class BudgetMemoire;
class CompteurFrequences;

class ChargeurParallele
{
public:
    // How the text is read, and where the work stands (typeschargement.h).
    using Lecture = LectureTexte;
    using Avancement = AvancementChargement;
    using Suivi = SuiviChargement;
    static constexpr qint64 kTailleMinRange = taillesChargement::kTailleMinRange;
    static constexpr qint64 kTailleMinEtendue = taillesChargement::kTailleMinEtendue;
    static constexpr int kPeriodeSuivi = taillesChargement::kPeriodeSuivi;

    // With 0 threads, as many as the machine runs at once.
    explicit ChargeurParallele(int fils = 0);
    int fils() const { return m_fils; }
    // Ranges of about this many bytes, whatever the size of the text, shared out among as many
    // counters as threads; 0, the default, lets the size of the text and the number of threads
    // decide.
    void setTailleRange(qint64 octets) { m_tailleRange = octets; }
    void setTailleBloc(qint64 octets) { m_tailleBloc = qMax<qint64>(1, octets); }
    // The memory that the count may take: a counter opens only where the budget has room for
    // two more the size of the largest one (one for it, one for the merge), and where the
    // counters outgrew it, one counter alone counts the text anew if that may need less (see
    // charger()). None, the default: no such care.
    void setBudget(const BudgetMemoire *budget) { m_budget = budget; }

    // Counts the `taille` bytes that `lire` gives, as ChargeurTexte would read them: UTF-8,
    // unless they open with a UTF-16 or UTF-32 byte-order mark, or they are not UTF-8
    // (ChargeurTexte::horsUtf8()), when they are counted as Windows-1252; `encodage`, if given,
    // receives the encoding they were counted in. The counter receives the counts and must be
    // empty. Fewer bytes than `taille` is a read error. Memory that runs out throws std::bad_alloc,
    // once every thread has stopped. Where several counters ran out of memory, one counter, which
    // holds each key once where the same keys came back to each of them, counts the text anew on
    // this thread before that, unless the keys never came back (ComptageRanges::clesSansRetour()).
    ChargeurTexte::Issue charger(const Lecture &lire, qint64 taille, CompteurFrequences &compteur,
                                 const Suivi &suivi = {}, Encodage *encodage = nullptr) const;

    // Positioned reads of an open file, which stays open meanwhile.
    static Lecture lectureFichier(int descripteur);
    // Reads of bytes in memory, which stay there meanwhile.
    static Lecture lectureMemoire(QByteArrayView octets);

private:
    // Whether a text that opens as UTF-8 is not, told before it is counted (`lu` set to the code
    // page it is in) where the sequences of its start say that it may not be; otherwise left to
    // the count. Its first and last bytes are `premiers` and `derniers`.
    ChargeurTexte::Issue deciderAvant(const Lecture &lire, qint64 taille, QByteArrayView premiers,
                                      QByteArrayView derniers, const Suivi &suivi,
                                      Encodage &lu) const;
    // In the encoding of the byte-order mark, or else in `siUtf8`.
    ChargeurTexte::Issue chargerEn(Encodage siUtf8, const Lecture &lire, qint64 taille,
                                   CompteurFrequences &compteur, const Suivi &suivi) const;
    ChargeurTexte::Issue chargerSur(int fils, Encodage siUtf8, const Lecture &lire, qint64 taille,
                                    CompteurFrequences &compteur, const Suivi &suivi,
                                    bool &unSuffirait) const;

    int m_fils;
    const BudgetMemoire *m_budget = nullptr;
    qint64 m_tailleRange = 0;
    qint64 m_tailleBloc = ChargeurTexte::kTailleBlocParDefaut;
};

#endif
