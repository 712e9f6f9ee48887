// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/identitefichier.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

namespace
{
IdentiteFichier identite(const struct stat &etat)
{
    // The flag is set only after a successful call; left false, even a file compared with itself
    // would differ.
    return {quint64(etat.st_dev), quint64(etat.st_ino), true};
}
} // namespace

IdentiteFichier IdentiteFichier::de(const QString &chemin)
{
    struct stat etat {
    };
    if (chemin.isEmpty() || ::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return {};
    return identite(etat);
}

IdentiteFichier IdentiteFichier::duDescripteur(int fd)
{
    struct stat etat {
    };
    // The open file answers, even if its path was since renamed or replaced.
    return ::fstat(fd, &etat) == 0 ? identite(etat) : IdentiteFichier{};
}
#else
IdentiteFichier IdentiteFichier::de(const QString &)
{
    // Without stat, identities stay unknown here, so a path never equals itself.
    return {};
}

IdentiteFichier IdentiteFichier::duDescripteur(int)
{
    return {};
}
#endif
