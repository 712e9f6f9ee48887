/*
 * On Linux, takes the least of four independent readings in bytes, from the kernel's files and the
 * process's limits. A reading that fails or finds no limit counts as the largest qint64, so it
 * never lowers the result. Nothing is kept between calls: the files are read again.
 */
#include "memoire.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <limits>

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

qint64 memoireDuSysteme()
{
    for (const QByteArray &ligne : lire(QStringLiteral("/proc/meminfo")).split('\n')) {
        if (ligne.startsWith("MemAvailable:")) {
            bool ok = false;
            // For "MemAvailable:   2048 kB", what follows the 13 characters of the label trims to
            // "2048 kB", whose first field gives 2048 * 1024 = 2097152 bytes.
            const qint64 ko = ligne.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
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
    // rlim_t is unsigned and can exceed a qint64, so the limit is capped before the cast; use
    // already past the limit gives 0.
    return std::max<qint64>(0, qint64(std::min<rlim_t>(limite.rlim_cur, kInconnue)) - utilise);
}

qint64 memoireDuGroupe()
{
    // cgroup v2: the line "0::/path" names the group of the process.
    for (const QByteArray &ligne : lire(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        if (!ligne.startsWith("0::"))
            continue;
        const QString dossier = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(ligne.mid(3));
        bool okMax = false, okCourant = false;
        const qint64 max =
            lire(dossier + QStringLiteral("/memory.max")).trimmed().toLongLong(&okMax);
        const qint64 courant =
            lire(dossier + QStringLiteral("/memory.current")).trimmed().toLongLong(&okCourant);
        // A group without a limit has the word "max" in memory.max, which fails to parse and so
        // counts as unknown.
        return okMax && okCourant ? std::max<qint64>(0, max - courant) : kInconnue;
    }
    return kInconnue;
}
#endif

} // namespace

qint64 memoireDisponible()
{
#ifdef Q_OS_LINUX
    // In statm, field 0 is the total program size and field 5 data plus stack, both in pages.
    return std::min({memoireDuSysteme(), resteSousLimite(RLIMIT_AS, 0),
                     resteSousLimite(RLIMIT_DATA, 5), memoireDuGroupe()});
#else
    return kInconnue;
#endif
}
