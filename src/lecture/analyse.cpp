// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "lecture/analyse.h"

#include "base/budget.h"
#include "base/memoire.h"
#include "base/tableaux.h"
#include "coeur/comptage.h"
#include "lecture/chargementparallele.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <new>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace
{

// Between two looks at the tables' needs, in bytes read, or in milliseconds.
constexpr qint64 kControleMemoire = qint64(32) << 20;
constexpr qint64 kControleMemoireMs = 50;
// Between two looks at what the system leaves, in milliseconds: each reads a few of the
// kernel's files.
constexpr qint64 kControleSystemeMs = 10;

// Whether the file lies on one of the kernel's own file systems, whose files tell a size (0, or
// a page) that is not that of what they hold: those are read to their end.
bool fichierDuNoyau(int fd)
{
#ifdef Q_OS_LINUX
    struct statfs fs {
    };
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(fd);
    return false;
#endif
}

// Whether the system itself is down to the margin that the budget leaves it, while the analysis
// holds more than the least budget: what the merge holds outside the account, or what other
// programs took since the analysis started, would otherwise take the rest.
bool systemeAuBout()
{
    const MemoireRestante m = memoireRestante();
    if (m.systeme == std::numeric_limits<qint64>::max() || m.totale <= 0)
        return false;
    return m.systeme < BudgetMemoire::margeSysteme(m.totale) &&
           compteMemoire::pris() > BudgetMemoire::kBudgetMinimum;
}

} // namespace

AnalyseFichier::AnalyseFichier(QString chemin, qint64 tailleBloc)
    : m_chemin(std::move(chemin)), m_tailleBloc(tailleBloc)
{
}

void AnalyseFichier::executer()
{
    try {
        // What the work takes, from the counters to the tables, is held to the budget.
        const BudgetMemoire budget(m_budget >= 0 ? m_budget : BudgetMemoire::pourUneAnalyse());
        QFile fic;
        m_issue = ouvrir(fic);
        if (m_issue == Issue::EnCours)
            m_issue = compter(fic, budget);
    } catch (const Annulation &) {
        m_issue = Issue::Annulee;
    } catch (const std::bad_alloc &) {
        m_issue = Issue::MemoireInsuffisante;
    }
    if (m_issue != Issue::Lue) {
        m_encodage = Encodage::Utf8;
        m_mots = {};
        m_lettres = {};
    }
    m_terminee.store(true, std::memory_order_release);
}

AnalyseFichier::Issue AnalyseFichier::ouvrir(QFile &fic)
{
#ifdef Q_OS_UNIX
    // Only a regular file is read: a device, a pipe or a socket could block or never end. Its
    // kind is checked before it is opened, and again on what was opened, without blocking (a
    // pipe that took the file's place would otherwise wait for a writer).
    const QByteArray chemin = QFile::encodeName(m_chemin);
    struct stat etat {
    };
    if (::stat(chemin.constData(), &etat) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Issue::Absent : Issue::OuvertureImpossible;
    if (!S_ISREG(etat.st_mode))
        return Issue::OuvertureImpossible;
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Issue::Absent : Issue::OuvertureImpossible;
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode) ||
        !fic.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Issue::OuvertureImpossible;
    }
    m_identite = IdentiteFichier::duDescripteur(fd);
    m_taille.store(fichierDuNoyau(fd) ? 0 : qint64(etat.st_size), std::memory_order_relaxed);
#else
    const QFileInfo info(m_chemin);
    if (!info.exists())
        return Issue::Absent;
    fic.setFileName(m_chemin);
    if (!info.isFile() || !fic.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Issue::OuvertureImpossible;
    m_taille.store(fic.size(), std::memory_order_relaxed);
#endif
    return Issue::EnCours;
}

AnalyseFichier::Issue AnalyseFichier::compter(QFile &fic, const BudgetMemoire &budget)
{
    CompteurFrequences compteur;
    compteur.setAnnulation(&m_annulation);
    bool memoireEpuisee = false;
    qint64 dernierControle = 0;
    QElapsedTimer depuisControle;
    depuisControle.start();
    QElapsedTimer depuisSysteme;
    depuisSysteme.start();
    // Every block the counters take is held to the budget as they take it. Counting stops too
    // as soon as the tables of the keys found so far could not be shown within the whole of
    // it, once everything the count holds is freed.
    const auto suivre = [&](const ChargeurParallele::Avancement &a) {
        m_octetsLus.store(a.octetsLus, std::memory_order_relaxed);
        // A count started anew on one counter reads from the start again; the merge reads
        // nothing, and is weighed every so often.
        if (a.octetsLus >= dernierControle + kControleMemoire || a.octetsLus < dernierControle ||
            depuisControle.hasExpired(kControleMemoireMs)) {
            dernierControle = a.octetsLus;
            depuisControle.start();
            memoireEpuisee = a.clesDistinctes * kOctetsParLigne > budget.octets();
        }
        if (depuisSysteme.hasExpired(kControleSystemeMs)) {
            depuisSysteme.start();
            memoireEpuisee = memoireEpuisee || systemeAuBout();
        }
        return !memoireEpuisee && !m_annulation.estAnnule();
    };
    const qint64 taille = this->taille();
    ChargeurTexte::Issue lu;
#ifdef Q_OS_UNIX
    if (taille > 0) {
        ChargeurParallele chargeur(m_fils);
        chargeur.setTailleBloc(m_tailleBloc);
        chargeur.setBudget(&budget);
        lu = chargeur.charger(ChargeurParallele::lectureFichier(fic.handle()), taille, compteur,
                              suivre, &m_encodage);
    } else
#endif
    {
        // A file that tells no size to hold to (an empty one, the kernel's own) is read to its
        // end, from one thread.
        lu = ChargeurTexte(m_tailleBloc)
                 .charger(
                     fic, compteur,
                     [&](qint64 lus) {
                         return suivre({lus, compteur.clesDistinctes(), compteur.octetsOccupes()});
                     },
                     taille > 0 ? taille : -1, &m_encodage);
    }
    fic.close();
    if (memoireEpuisee)
        return Issue::MemoireInsuffisante;
    if (lu == ChargeurTexte::Issue::Annule)
        return Issue::Annulee;
    if (lu == ChargeurTexte::Issue::ErreurLecture)
        return Issue::LectureImpossible;

    // The tables of the keys counted, and the window's rows, must fit once the counter is gone;
    // its tables are freed before the window fills its own.
    if (compteur.clesDistinctes() * kOctetsParLigne > budget.octets())
        return Issue::MemoireInsuffisante;
    TablesFrequences tables = compteur.tables(m_fils);
    m_mots = std::move(tables.mots);
    m_lettres = std::move(tables.lettres);
    compteur = CompteurFrequences();
    // The window's thread, which fills the tables next, allocates from other heaps than the
    // ones the counters freed.
    rendreTasLibres();
    m_annulation.verifier();
    return Issue::Lue;
}
