// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A file as the system knows it, whatever name leads to it: its device and inode.
#ifndef MOTS_IDENTITEFICHIER_H
#define MOTS_IDENTITEFICHIER_H

#include <QString>

struct IdentiteFichier {
    quint64 peripherique = 0;
    quint64 inode = 0;
    bool connue = false;

    // The file at this path, through its symbolic links; unknown when there is none.
    static IdentiteFichier de(const QString &chemin);
    // The file open on this descriptor.
    static IdentiteFichier duDescripteur(int fd);

    // Two unknown files are never the same.
    bool operator==(const IdentiteFichier &autre) const
    {
        return connue && autre.connue && peripherique == autre.peripherique && inode == autre.inode;
    }
};

#endif
