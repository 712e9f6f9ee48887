// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A deliberately plain count of words and letters, the yardstick of the tests: the whole text
// at once, in ordered maps, with the word rule written out character by character.
#ifndef MOTS_TESTS_REFERENCE_H
#define MOTS_TESTS_REFERENCE_H

#include "coeur/comptage.h"

#include <QBuffer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

struct Reference {
    QMap<QString, qint64> mots;
    QStringList ordreMots;
    QMap<QString, qint64> lettres;
    QStringList ordreLettres;
    qint64 caracteresMots = 0;
};

// A whole file, decoded at once. UTF-32 (told by its byte-order mark) is read here unit by
// unit, for Qt's decoder turns some invalid units into letters: a unit above U+10FFFF or a
// surrogate is one replacement character, and bytes short of a last whole unit are dropped.
// Anything else goes through QTextStream.
inline QString decoderReference(const QByteArray &octets)
{
    const bool le = octets.startsWith(QByteArray("\xFF\xFE\0\0", 4));
    const bool be = octets.startsWith(QByteArray("\0\0\xFE\xFF", 4));
    if (le || be) {
        QString texte;
        for (qsizetype i = 4; i + 4 <= octets.size(); i += 4) {
            char32_t u = 0;
            for (int j = 0; j < 4; ++j)
                u |= char32_t(uchar(octets.at(i + j))) << (8 * (le ? j : 3 - j));
            // Unit by unit, not through a decoder, which would take each U+FEFF for a mark.
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                texte += QChar(0xFFFD);
            else if (u >= 0x10000)
                texte.append(QChar(QChar::highSurrogate(u))).append(QChar(QChar::lowSurrogate(u)));
            else
                texte += QChar(char16_t(u));
        }
        return texte;
    }
    QByteArray copie = octets;
    QBuffer tampon(&copie);
    tampon.open(QIODevice::ReadOnly);
    QTextStream flux(&tampon);
    return flux.readAll();
}

inline bool referenceEstMot(QChar c)
{
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'_');
}

inline void referenceCompter(QMap<QString, qint64> &compte, QStringList &ordre, const QString &cle)
{
    if (!compte.contains(cle))
        ordre << cle;
    ++compte[cle];
}

inline Reference compterReference(const QString &texte)
{
    Reference r;
    QString mot;
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && referenceEstMot(texte.at(i))) {
            mot += texte.at(i);
            continue;
        }
        if (mot.isEmpty())
            continue;
        referenceCompter(r.mots, r.ordreMots, mot);
        for (const QChar c : mot)
            referenceCompter(r.lettres, r.ordreLettres, QString(c));
        r.caracteresMots += mot.size();
        mot.clear();
    }
    return r;
}

// "key count" lines, in order, for readable comparisons.
inline QString decrire(const PaireComptage &p)
{
    QString s;
    for (qsizetype i = 0; i < p.taille(); ++i)
        s += p.cles.at(i) + u' ' + QString::number(p.comptes.at(i)) + u'\n';
    return s;
}

inline QString decrire(const QMap<QString, qint64> &compte, const QStringList &ordre)
{
    QString s;
    for (const QString &cle : ordre)
        s += cle + u' ' + QString::number(compte.value(cle)) + u'\n';
    return s;
}

#endif
