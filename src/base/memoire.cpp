// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/memoire.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{

constexpr qint64 kInconnue = std::numeric_limits<qint64>::max();

#ifdef Q_OS_LINUX
// The whole of a small file of the kernel's, or nothing.
QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 16) : QByteArray();
}

// A field of /proc/meminfo ("MemAvailable:"), in bytes.
qint64 champDeMeminfo(const QByteArray &meminfo, const QByteArray &nom)
{
    for (const QByteArray &ligne : meminfo.split('\n')) {
        if (ligne.startsWith(nom)) {
            bool ok = false;
            const qint64 ko = ligne.mid(nom.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? ko * 1024 : kInconnue;
        }
    }
    return kInconnue;
}

// What a limit leaves, given the pages of /proc/self/statm that count against it.
qint64 resteSousLimite(int ressource, int champStatm)
{
    rlimit limite{};
    if (getrlimit(ressource, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return kInconnue;
    const QList<QByteArray> champs = lire(QStringLiteral("/proc/self/statm")).split(' ');
    bool ok = false;
    const qint64 pages = champs.value(champStatm).toLongLong(&ok);
    if (!ok)
        return kInconnue;
    const qint64 utilise = pages * sysconf(_SC_PAGESIZE);
    return std::max<qint64>(0, qint64(std::min<rlim_t>(limite.rlim_cur, kInconnue)) - utilise);
}

// A number of bytes in a file of the control groups, or kInconnue ("max", absent).
qint64 nombreDans(const QString &chemin)
{
    bool ok = false;
    const qint64 n = lire(chemin).trimmed().toLongLong(&ok);
    return ok ? n : kInconnue;
}

// A field of a group's memory.stat: what the group can take back (page cache not used lately).
qint64 champDeStat(const QString &dossier, const QByteArray &nom)
{
    for (const QByteArray &ligne : lire(dossier + QStringLiteral("/memory.stat")).split('\n'))
        if (ligne.startsWith(nom + ' '))
            return ligne.mid(nom.size() + 1).trimmed().toLongLong();
    return 0;
}

// What a group leaves: its limit, less what it holds, plus the page cache it would drop first;
// and its limit.
struct ResteGroupe {
    qint64 reste = kInconnue;
    qint64 limite = kInconnue;
};
ResteGroupe resteDuGroupe(const QString &dossier, const char *limite, const char *utilise,
                          const QByteArray &inactif)
{
    const qint64 max = nombreDans(dossier + QLatin1String(limite));
    const qint64 courant = nombreDans(dossier + QLatin1String(utilise));
    if (max == kInconnue || courant == kInconnue)
        return {};
    return {std::max<qint64>(0, max - courant + champDeStat(dossier, inactif)), max};
}

// The group, or the group above it, that leaves the least.
ResteGroupe memoireDuGroupe()
{
    // Each line of /proc/self/cgroup is "id:controllers:path": "0::path" for the unified
    // hierarchy, whose limits hold for the group and every group above it; a line naming the
    // memory controller for the older one.
    ResteGroupe reste;
    const auto garderMoindre = [&reste](ResteGroupe r) {
        if (r.reste < reste.reste)
            reste = r;
    };
    for (const QByteArray &ligne : lire(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> champs = ligne.split(':');
        if (champs.size() < 3)
            continue;
        QString groupe = QString::fromUtf8(champs.mid(2).join(':'));
        if (champs[0] == "0" && champs[1].isEmpty()) {
            for (const char *racine : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
                for (QString g = groupe;; g = g.left(std::max<qsizetype>(g.lastIndexOf(u'/'), 0))) {
                    garderMoindre(resteDuGroupe(QLatin1String(racine) + g, "/memory.max",
                                                "/memory.current", "inactive_file"));
                    if (g.isEmpty() || g == QLatin1String("/"))
                        break;
                }
            }
        } else if (champs[1].split(',').contains("memory")) {
            // Inside a container, the group's own folder is the root of what it sees.
            QString dossier = QStringLiteral("/sys/fs/cgroup/memory") + groupe;
            if (!QFileInfo::exists(dossier))
                dossier = QStringLiteral("/sys/fs/cgroup/memory");
            garderMoindre(resteDuGroupe(dossier, "/memory.limit_in_bytes", "/memory.usage_in_bytes",
                                        "total_inactive_file"));
        }
    }
    return reste;
}
#endif

} // namespace

MemoireRestante memoireRestante()
{
    MemoireRestante m{kInconnue, kInconnue, kInconnue, kInconnue, kInconnue};
#ifdef Q_OS_LINUX
    const QByteArray meminfo = lire(QStringLiteral("/proc/meminfo"));
    m.systeme = champDeMeminfo(meminfo, "MemAvailable:");
    m.totale = champDeMeminfo(meminfo, "MemTotal:");
    const ResteGroupe groupe = memoireDuGroupe();
    m.groupe = groupe.reste;
    m.limiteGroupe = groupe.limite;
    m.processus = resteSousLesLimitesDuProcessus();
#endif
    return m;
}

qint64 resteSousLesLimitesDuProcessus()
{
#ifdef Q_OS_LINUX
    return std::min(resteSousLimite(RLIMIT_AS, 0), resteSousLimite(RLIMIT_DATA, 5));
#else
    return kInconnue;
#endif
}

void rendreTasLibres()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace
{

// The threshold that reglerTas() set, if it did.
int g_seuilCartes = 0;
constexpr int kSeuilCartesAnalyse = 32 << 20;
// The C library's own default.
constexpr int kSeuilCartesOrdinaire = 128 << 10;

} // namespace

GrandsBlocsEnCartes::GrandsBlocsEnCartes() : m_regle(g_seuilCartes != 0)
{
#ifdef __GLIBC__
    if (m_regle)
        mallopt(M_MMAP_THRESHOLD, kSeuilCartesOrdinaire);
#endif
}

GrandsBlocsEnCartes::~GrandsBlocsEnCartes()
{
#ifdef __GLIBC__
    if (m_regle)
        mallopt(M_MMAP_THRESHOLD, g_seuilCartes);
#endif
}

void reglerTas()
{
#ifdef __GLIBC__
    // Settings of the user's own for the heap are left as they are. A C library that refuses
    // the threshold (an older one on a 32-bit system) keeps its own tuning whole: setting the
    // top alone would end it.
    if (qgetenv("GLIBC_TUNABLES").contains("glibc.malloc."))
        return;
    if (mallopt(M_MMAP_THRESHOLD, kSeuilCartesAnalyse)) {
        g_seuilCartes = kSeuilCartesAnalyse;
        mallopt(M_TOP_PAD, 1 << 20);
    }
#ifdef Q_OS_LINUX
    rlimit espace{};
    rlimit donnees{};
    const bool limite =
        (getrlimit(RLIMIT_AS, &espace) == 0 && espace.rlim_cur != RLIM_INFINITY) ||
        (getrlimit(RLIMIT_DATA, &donnees) == 0 && donnees.rlim_cur != RLIM_INFINITY);
#else
    const bool limite = false;
#endif
    if (limite)
        mallopt(M_ARENA_MAX, kTasSousLimite);
#endif
}
