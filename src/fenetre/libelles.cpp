// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/libelles.h"

#include <QWidget>

#include <cmath>

// Holds the words for the two tables and builds the window's texts from them. Totals and shares
// are put together from grouped numbers and a noun that agrees with them, so a change to the
// grouping shows in both.
const NomsTable kNomsMots = {
    "Mots",
    "mot",
    "mots",
    "mot different",
    "mots differents",
    "Table des mots",
    "Chaque mot du texte et le nombre de fois qu'il y figure",
    "Trier par mot",
};

const NomsTable kNomsLettres = {
    "Lettres",
    "lettre",
    "lettres",
    "lettre differente",
    "lettres differentes",
    "Table des lettres",
    "Chaque lettre des mots du texte et le nombre de fois qu'elle y figure",
    "Trier par lettre",
};

namespace
{

QString nombre(qint64 n, const char *singulier, const char *pluriel)
{
    return enGroupes(n) + u' ' + QLatin1String(n <= 1 ? singulier : pluriel);
}

// A share with two decimals, the decimal sign a comma: "4,33".
QString decimales(double x)
{
    // QString::number() writes a point whatever the locale, so the replacement is enough.
    return QString::number(x, 'f', 2).replace(u'.', u',');
}

} // namespace

QString enGroupes(qint64 n)
{
    const QString chiffres = QString::number(n);
    // The first group takes what is left over, a sign with it; each further group three digits.
    const qsizetype signe = n < 0 ? 1 : 0;
    // For -1234 the sign is set aside and 4 % 3 leaves 1, so the first group is "-1" and the
    // result "-1 234"; 123456 leaves 0 and starts with a full group.
    const qsizetype reste = (chiffres.size() - signe) % 3;
    qsizetype i = signe + (reste == 0 ? 3 : reste);
    QString texte = chiffres.first(i);
    for (; i < chiffres.size(); i += 3)
        texte += u' ' + chiffres.mid(i, 3);
    return texte;
}

QString resumeTable(const NomsTable &noms, qint64 occurrences, qint64 distincts)
{
    return nombre(occurrences, noms.un, noms.plusieurs) + QStringLiteral(", ") +
           nombre(distincts, noms.unDistinct, noms.plusieursDistincts);
}

QString partDuTotal(const NomsTable &noms, qint64 compte, qint64 total)
{
    // A total of 0 gives a share of 0 rather than a division by zero. 1 out of 8 gives 0.125,
    // written "12,50 %, 125 000 par million".
    const double part = total > 0 ? double(compte) / double(total) : 0.0;
    return enGroupes(compte) + QStringLiteral(" sur ") + nombre(total, noms.un, noms.plusieurs) +
           QStringLiteral(" : ") + decimales(100.0 * part) + QStringLiteral(" %, ") +
           enGroupes(qint64(std::llround(1e6 * part))) + QStringLiteral(" par million");
}

void montrerInfobulle(QWidget *partie, const QString &description, const QString &infobulle)
{
    partie->setToolTip(infobulle);
    // With an empty tooltip the description stands alone, without a trailing ". ".
    partie->setAccessibleDescription(
        infobulle.isEmpty() ? description : description + QStringLiteral(". ") + infobulle);
}
