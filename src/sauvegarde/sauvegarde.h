// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Writing a saved table to its file. A save lands only on a regular file or where nothing is,
// never on the text that was analysed, and a save that fails leaves what was there.
#ifndef MOTS_SAUVEGARDE_H
#define MOTS_SAUVEGARDE_H

#include "base/identitefichier.h"

#include <QByteArrayView>
#include <QString>

class Sauvegarde
{
public:
    enum class Issue {
        Ecrite,
        OuvertureImpossible, // not a place for a file, the analysed text, or it cannot be opened
        EcritureImpossible,  // opened, but the text could not be wholly written
    };

    // The text that was analysed, by its path and by the file it was when it was read: neither
    // is ever written over.
    Sauvegarde(QString texteAnalyse, IdentiteFichier identiteTexte);

    // Replaces the content of `cible` with `octets`.
    // - A symbolic link is written through: the link stays, the file it leads to is replaced.
    //   One that leads nowhere makes the file it names.
    // - Refused, with nothing changed: a folder, a device, a pipe, a socket, a loop of links,
    //   and any name of the analysed text (a link to it, or a hard link).
    // - The new content goes to a new file that then takes the old one's place, with its
    //   permission bits, so that a failure leaves the old content whole. Where the folder takes
    //   no new file but the file itself can be written (a writable file in a read-only folder),
    //   or where the name is too long to leave room for a temporary name beside it, the file is
    //   written in place instead. Room for the new content is taken before anything is
    //   written, so that a full disk or a size limit still leaves the old content whole; a
    //   failure past that point (an error of the disk, a file system that copies what is
    //   written over) leaves the file partly written, and is reported all the same.
    Issue ecrire(const QString &cible, QByteArrayView octets) const;

private:
    QString m_texteAnalyse;
    IdentiteFichier m_identiteTexte;
};

#endif
