// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "sauvegarde/sauvegarde.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Sauvegarde::Sauvegarde(QString texteAnalyse, IdentiteFichier identiteTexte)
    : m_texteAnalyse(std::move(texteAnalyse)), m_identiteTexte(identiteTexte)
{
}

#ifdef Q_OS_UNIX

namespace
{

// QSaveFile names its temporary file after the target, with this many bytes more.
constexpr qsizetype kSuffixeTemporaire = 7;
// Links followed before a chain of them counts as a loop, as the system counts.
constexpr int kLiensSuivis = 40;

// Where the file that `chemin` names lies once every link of it is followed, when that file
// does not exist (a link that leads nowhere). Empty on a loop or an error.
QByteArray cheminAuBoutDesLiens(QByteArray chemin)
{
    for (int i = 0; i < kLiensSuivis; ++i) {
        struct stat etat {
        };
        if (::lstat(chemin.constData(), &etat) != 0)
            return errno == ENOENT ? chemin : QByteArray();
        if (!S_ISLNK(etat.st_mode))
            return {}; // something is there after all
        QByteArray cible(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(chemin.constData(), cible.data(), size_t(cible.size()));
        if (n <= 0 || n >= cible.size())
            return {};
        cible.truncate(n);
        if (!cible.startsWith('/'))
            cible = chemin.left(chemin.lastIndexOf('/') + 1) + cible;
        chemin = cible;
    }
    return {};
}

IdentiteFichier identite(const struct stat &etat)
{
    return {quint64(etat.st_dev), quint64(etat.st_ino), true};
}

bool ecrireTout(int fd, QByteArrayView octets)
{
    const char *p = octets.data();
    qsizetype reste = octets.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qsizetype>(reste, qsizetype(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        reste -= n;
    }
    return true;
}

// Where a save goes, decided from what its name leads to before anything is written.
struct Destination {
    QByteArray chemin; // with no link in its last part
    bool existe = false;
    mode_t permissions = 0; // of the file there, if any
};

using EstLeTexte = std::function<bool(const IdentiteFichier &)>;

// Where the bytes for `nom` go; false where they must go nowhere (not a regular file, the
// analysed text itself, a name that cannot be followed).
bool trouverDestination(const QByteArray &nom, const EstLeTexte &estLeTexte, Destination &d)
{
    struct stat etat {
    };
    if (::lstat(nom.constData(), &etat) != 0) {
        if (errno != ENOENT)
            return false; // a name too long, a folder that cannot be read
        d.chemin = nom;
        return true;
    }
    if (::stat(nom.constData(), &etat) != 0) {
        if (errno != ENOENT)
            return false; // a loop of links
        d.chemin = cheminAuBoutDesLiens(nom);
        return !d.chemin.isEmpty();
    }
    if (!S_ISREG(etat.st_mode) || estLeTexte(identite(etat)))
        return false;
    char *reel = ::realpath(nom.constData(), nullptr);
    if (!reel)
        return false;
    d.chemin = reel;
    std::free(reel);
    d.existe = true;
    d.permissions = etat.st_mode & 0777; // read, write and run, not set-user-ID and the like
    return true;
}

// In place: opened as it is, and checked to be what was decided before anything is written.
Sauvegarde::Issue ecrireEnPlace(const QByteArray &chemin, QByteArrayView octets,
                                const EstLeTexte &estLeTexte)
{
    const int fd =
        ::open(chemin.constData(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return Sauvegarde::Issue::OuvertureImpossible;
    struct stat ouvert {
    };
    if (::fstat(fd, &ouvert) != 0 || !S_ISREG(ouvert.st_mode) || estLeTexte(identite(ouvert))) {
        ::close(fd);
        return Sauvegarde::Issue::OuvertureImpossible;
    }
    // Room for the whole new content is taken first, which leaves the old one as it is when
    // the disk is full or the file may not grow so far; then the new content is written over
    // the old, and what is left of a longer old one is cut off.
    const auto taille = off_t(octets.size());
    if (taille > 0 && ::fallocate(fd, 0, 0, taille) != 0 && errno != EOPNOTSUPP) {
        if (::ftruncate(fd, ouvert.st_size) != 0) {
            // the size it had could not be given back: the failure is told all the same
        }
        ::close(fd);
        return Sauvegarde::Issue::EcritureImpossible;
    }
    const bool ecrit = ecrireTout(fd, octets) && ::ftruncate(fd, taille) == 0;
    return ::close(fd) == 0 && ecrit ? Sauvegarde::Issue::Ecrite
                                     : Sauvegarde::Issue::EcritureImpossible;
}

} // namespace

Sauvegarde::Issue Sauvegarde::ecrire(const QString &cible, QByteArrayView octets) const
{
    const IdentiteFichier texte = IdentiteFichier::de(m_texteAnalyse);
    const EstLeTexte estLeTexte = [&](const IdentiteFichier &f) {
        return f == m_identiteTexte || f == texte;
    };
    Destination d;
    if (!trouverDestination(QFile::encodeName(cible), estLeTexte, d))
        return Issue::OuvertureImpossible;

    const qsizetype barre = d.chemin.lastIndexOf('/');
    const QByteArray dossier =
        barre < 0 ? QByteArray(".") : d.chemin.left(qMax<qsizetype>(barre, 1));
    long longueurMax = ::pathconf(dossier.constData(), _PC_NAME_MAX);
    if (longueurMax <= 0)
        longueurMax = NAME_MAX;
    const bool nomTropLong = d.chemin.size() - (barre + 1) + kSuffixeTemporaire > longueurMax;

    if (!nomTropLong) {
        QSaveFile fic(QFile::decodeName(d.chemin));
        if (fic.open(QIODevice::WriteOnly)) {
            const bool ecrit = fic.write(octets.data(), octets.size()) == octets.size() &&
                               (!d.existe || ::fchmod(fic.handle(), d.permissions) == 0) &&
                               fic.commit();
            if (ecrit)
                return Issue::Ecrite;
            fic.cancelWriting();
            return Issue::EcritureImpossible;
        }
        // Only a folder that takes no new file leaves the way in place.
        if (!d.existe || ::access(dossier.constData(), W_OK) == 0)
            return Issue::OuvertureImpossible;
    }
    return ecrireEnPlace(d.chemin, octets, estLeTexte);
}

#else

Sauvegarde::Issue Sauvegarde::ecrire(const QString &cible, QByteArrayView octets) const
{
    QSaveFile fic(cible);
    if (!fic.open(QIODevice::WriteOnly))
        return Issue::OuvertureImpossible;
    if (fic.write(octets.data(), octets.size()) == octets.size() && fic.commit())
        return Issue::Ecrite;
    fic.cancelWriting();
    return Issue::EcritureImpossible;
}

#endif
