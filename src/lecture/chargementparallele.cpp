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
// parts of the keys, shared out by their hash: every thread gathers parts, where each key first
// occurs (in which range, as which of its counter's keys) and its whole count; one copies the keys
// in the order of the text, each range's new keys after the ones before; every thread enters its
// parts' keys in the merged table; one ends it. So every key keeps its place of first
// occurrence in the whole text, and every tie in the count order is what one counter reading
// the whole text gives.
//
// The load is three steps, each with what it needs handed to it: the plan (planranges.h), the
// count (comptageranges.h), the merge (below). Every thread they use is one of the team's
// (base/parallele.h); the calling thread follows the count and the merge, and reports where they
// stand.
#include "lecture/chargementparallele.h"

#include "lecture/comptageranges.h"
#include "lecture/planranges.h"
#include "lecture/sequencestexte.h"

#include "base/annulation.h"
#include "base/memoire.h"
#include "base/parallele.h"
#include "coeur/comptage.h"
#include "coeur/fusioncompteurs.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace
{

// The third step: the counters merged, each step's parts on up to `fils` threads of the team.
CompteurFrequences fusionner(CompteursRanges comptes, int fils, const DrapeauAnnulation &arret)
{
    // A few parts a thread, so that one slower part keeps the others waiting less.
    FusionCompteurs fusion(std::move(comptes.compteurs), comptes.ranges, 4 * fils, fils);
    enParallele(fusion.parties(), fils, [&](int partie) { fusion.rassembler(partie, &arret); });
    fusion.ordonner(&arret, fils);
    enParallele(fusion.tachesPlacement(), fils, [&](int tache) { fusion.placer(tache, &arret); });
    return fusion.terminer();
}

// The merge on a thread of the team, while this one goes on following the work through
// suivre(); on this thread where the system gives none. Returns nothing once the flag is
// raised; memory that runs out throws here.
std::optional<CompteurFrequences> fusionnerEnSuivant(CompteursRanges comptes, int fils,
                                                     DrapeauAnnulation &arret,
                                                     const std::function<void()> &suivre)
{
    std::optional<CompteurFrequences> tout;
    std::exception_ptr echec;
    const auto fusionnerIci = [&](int) {
        try {
            tout.emplace(fusionner(std::move(comptes), fils, arret));
        } catch (const Annulation &) {
        } catch (...) {
            echec = std::current_exception();
        }
    };
    TachesSimultanees tache(fusionnerIci);
    {
        // However this thread leaves, the merge stops before it is waited for.
        auto arreterTout = qScopeGuard([&arret] { arret.annuler(); });
        if (tache.lancer(1) == 0)
            fusionnerIci(0);
        else
            tache.attendre(std::chrono::milliseconds(ChargeurParallele::kPeriodeSuivi), suivre);
        arreterTout.dismiss();
    }
    if (echec)
        std::rethrow_exception(echec);
    return tout;
}

} // namespace

ChargeurParallele::ChargeurParallele(int fils)
    : m_fils(fils > 0 ? fils : qMax(1, QThread::idealThreadCount()))
{
}

ChargeurTexte::Issue ChargeurParallele::charger(const Lecture &lire, qint64 taille,
                                                CompteurFrequences &compteur, const Suivi &suivi,
                                                Encodage *encodage) const
{
    // The first and last bytes: a byte-order mark, and a sequence that the end cuts short.
    char debut[4] = {};
    char fin[4] = {};
    const qint64 aLire = std::min<qint64>(4, taille);
    if (aLire > 0 && (lire(0, debut, aLire) != aLire || lire(taille - aLire, fin, aLire) != aLire))
        return ChargeurTexte::Issue::ErreurLecture;
    const QByteArrayView premiers(debut, aLire);
    const QByteArrayView derniers(fin, aLire);
    const Encodage marque = ChargeurTexte::encodagePour(premiers);
    // A text that opens as UTF-8 may not be: told before the count where its start shows it,
    // so that it is counted once, as what it is.
    Encodage lu = marque;
    if (marque == Encodage::Utf8 && taille > 0) {
        const ChargeurTexte::Issue avant =
            deciderAvant(lire, taille, premiers, derniers, suivi, lu);
        if (avant != ChargeurTexte::Issue::Lu)
            return avant;
    }
    ChargeurTexte::Issue issue = chargerEn(lu, lire, taille, compteur, suivi);
    // Otherwise, whether the text was UTF-8 is known once all of it was read as UTF-8: each
    // range counted what it held of either kind of sequence, whatever the threads.
    if (issue == ChargeurTexte::Issue::Lu && lu == Encodage::Utf8 && taille > 0 &&
        ChargeurTexte::horsUtf8(compteur.sequencesUtf8(), premiers, derniers)) {
        compteur.vider();
        lu = Encodage::Windows1252;
        issue = chargerEn(lu, lire, taille, compteur, suivi);
    }
    if (issue == ChargeurTexte::Issue::Lu && encodage)
        *encodage = lu;
    return issue;
}

ChargeurTexte::Issue ChargeurParallele::deciderAvant(const Lecture &lire, qint64 taille,
                                                     QByteArrayView premiers,
                                                     QByteArrayView derniers, const Suivi &suivi,
                                                     Encodage &lu) const
{
    DrapeauAnnulation arret;
    sequencestexte::Releve releve =
        sequencestexte::releverSequences(lire, taille, sequencestexte::kEchantillon, 1, arret);
    if (!releve.lu)
        return ChargeurTexte::Issue::ErreurLecture;
    if (!releve.toutLeTexte) {
        // A start that holds more invalid bytes than valid sequences: the whole text is
        // tallied, on the team while this thread follows, which stops it when told.
        if (releve.sequences.invalides <= releve.sequences.multiOctets)
            return ChargeurTexte::Issue::Lu; // UTF-8, as far as the count will tell
        std::exception_ptr echec;
        const auto relever = [&](int) {
            try {
                releve = sequencestexte::releverSequences(lire, taille, taille, m_fils, arret);
            } catch (const Annulation &) {
                releve.lu = false;
            } catch (...) {
                echec = std::current_exception();
            }
        };
        bool arrete = false;
        TachesSimultanees tache(relever);
        {
            auto arreterTout = qScopeGuard([&arret] { arret.annuler(); });
            if (tache.lancer(1) == 0)
                relever(0);
            else
                tache.attendre(std::chrono::milliseconds(kPeriodeSuivi), [&] {
                    if (suivi && !suivi(Avancement{}))
                        arrete = true, arret.annuler();
                });
            arreterTout.dismiss();
        }
        if (echec)
            std::rethrow_exception(echec);
        if (arrete)
            return ChargeurTexte::Issue::Annule;
        if (!releve.lu)
            return ChargeurTexte::Issue::ErreurLecture;
    }
    if (ChargeurTexte::horsUtf8(releve.sequences, premiers, derniers))
        lu = Encodage::Windows1252;
    return ChargeurTexte::Issue::Lu;
}

ChargeurTexte::Issue ChargeurParallele::chargerEn(Encodage siUtf8, const Lecture &lire,
                                                  qint64 taille, CompteurFrequences &compteur,
                                                  const Suivi &suivi) const
{
    bool unSuffirait = false;
    try {
        return chargerSur(m_fils, siUtf8, lire, taille, compteur, suivi, unSuffirait);
    } catch (const std::bad_alloc &) {
        if (!unSuffirait)
            throw;
    }
    // Every counter is gone, and what they freed in the heaps goes back to the system: the text
    // is counted anew by one, which needs no merge either.
    rendreTasLibres();
    return chargerSur(1, siUtf8, lire, taille, compteur, suivi, unSuffirait);
}

ChargeurTexte::Issue ChargeurParallele::chargerSur(int fils, Encodage siUtf8, const Lecture &lire,
                                                   qint64 taille, CompteurFrequences &compteur,
                                                   const Suivi &suivi, bool &unSuffirait) const
{
    DrapeauAnnulation arret;
    decoupage::Plan plan =
        decoupage::planifier(lire, taille, fils, fils == 1 ? 0 : m_tailleRange, arret);
    if (plan.issue != ChargeurTexte::Issue::Lu)
        return plan.issue;
    if (plan.encodage == Encodage::Utf8)
        plan.encodage = siUtf8;
    ComptageRanges comptage(lire, plan, m_tailleBloc, fils, arret, m_budget);

    // One range is counted here, with no thread to start, and followed after each block.
    if (plan.ranges.size() == 1) {
        try {
            CompteurFrequences seul;
            seul.setAnnulation(&arret);
            comptage.compterSurCeFil(seul, [&] {
                if (suivi && !suivi(comptage.avancement())) {
                    comptage.arreter(ComptageRanges::Echec::Arret);
                    throw Annulation{};
                }
            });
            seul.terminer();
            compteur.fusionner(std::move(seul));
        } catch (const Annulation &) {
            if (!arret.estAnnule())
                throw; // the result's own flag
            return comptage.issue();
        }
        return ChargeurTexte::Issue::Lu;
    }

    // Told every few milliseconds, as long as it wants the work to go on.
    const auto suivre = [&] {
        if (suivi && !arret.estAnnule() && !suivi(comptage.avancement()))
            comptage.arreter(ComptageRanges::Echec::Arret);
    };
    CompteursRanges comptes = comptage.compterSurLEquipe(suivre);
    // Where memory ran out, in the count or in the merge, one counter may need much less than
    // several: where the same keys came back to each, each held them all. Where they never
    // came back (a list of distinct words), one counter needs about as much as all of them, and
    // would come to the same end, minutes later on one thread.
    unSuffirait = comptage.compteursOuverts() > 1 && !comptage.clesSansRetour();
    if (arret.estAnnule())
        return comptage.issue();
    // Every thread takes part in the merge, even one that got no range.
    std::optional<CompteurFrequences> tout =
        fusionnerEnSuivant(std::move(comptes), fils, arret, suivre);
    if (!tout || arret.estAnnule())
        return comptage.issue();
    tout->setAnnulation(nullptr);
    compteur.fusionner(std::move(*tout));
    return ChargeurTexte::Issue::Lu;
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
