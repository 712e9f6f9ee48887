// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A counting pair: keys with their counts, as the counter hands them out.
#ifndef MOTS_PAIRECOMPTAGE_H
#define MOTS_PAIRECOMPTAGE_H

#include <QList>
#include <QString>

// Keys with their counts, in the order of their first occurrence in the text.
struct PaireComptage {
    QList<QString> cles;
    QList<qint64> comptes; // comptes[i] is the count of cles[i]

    qsizetype taille() const { return cles.size(); }
};

#endif
