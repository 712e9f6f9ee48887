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
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>

#include <array>

#include <iconv.h>

struct Reference {
    QMap<QString, qint64> mots;
    QStringList ordreMots;
    QMap<QString, qint64> lettres;
    QStringList ordreLettres;
    qint64 caracteresMots = 0;
};

// Windows-1252 from the C library's iconv, byte by byte. Its CP1252 leaves five bytes
// unassigned, as Microsoft's table does (0x81, 0x8D, 0x8F, 0x90, 0x9D): the WHATWG table makes
// each the C1 control of the same number.
inline QString decoderWindows1252(const QByteArray &octets)
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        iconv_t c = iconv_open("UTF-16LE", "CP1252");
        if (c == iconv_t(-1))
            qFatal("iconv has no CP1252");
        for (int b = 0; b < 256; ++b) {
            char entree = char(b);
            char sortie[4] = {};
            char *e = &entree;
            char *s = sortie;
            size_t resteEntree = 1;
            size_t resteSortie = sizeof sortie;
            iconv(c, nullptr, nullptr, nullptr, nullptr);
            if (iconv(c, &e, &resteEntree, &s, &resteSortie) == size_t(-1))
                t[size_t(b)] = char16_t(b); // unassigned: the control of that number
            else
                t[size_t(b)] = char16_t(uchar(sortie[0]) | (uchar(sortie[1]) << 8));
        }
        iconv_close(c);
        return t;
    }();
    QString texte(octets.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < octets.size(); ++i)
        texte[i] = QChar(table[uchar(octets[i])]);
    return texte;
}

// Whether bytes with no byte-order mark are not UTF-8: decoded at once, in one call that leaves
// a sequence cut short by the end waiting, their invalid sequences (each a NUL, beyond the NUL
// bytes they hold) outnumber their valid multi-byte ones (each a character above 0x7F, a
// surrogate pair as one).
inline bool referenceHorsUtf8(const QByteArray &octets)
{
    if (QStringConverter::encodingForData(octets))
        return false;
    QStringDecoder decodeur(QStringConverter::Utf8, QStringConverter::Flag::ConvertInvalidToNull);
    const QString texte = decodeur(octets);
    qint64 invalides = -qint64(octets.count('\0'));
    qint64 multiOctets = 0;
    for (const QChar c : texte) {
        if (c.unicode() == 0)
            ++invalides;
        else if (c.unicode() >= 0x80 && !c.isLowSurrogate())
            ++multiOctets;
    }
    // The decoder waits for the rest of a last sequence cut short, and so stays silent on its
    // bytes; the rule leaves them out only while they can begin a valid sequence.
    const QByteArray fin = octets.right(4);
    qsizetype suites = 0;
    while (suites < 3 && suites < fin.size() &&
           (uchar(fin[fin.size() - 1 - suites]) & 0xC0) == 0x80)
        ++suites;
    if (suites > 0 && suites < fin.size()) {
        const uchar tete = uchar(fin[fin.size() - 1 - suites]);
        const uchar second = uchar(fin[fin.size() - suites]);
        const qsizetype longueur = tete >= 0xE0 && tete < 0xF0   ? 3
                                   : tete >= 0xF0 && tete < 0xF5 ? 4
                                                                 : 0;
        const bool horsPlage = (tete == 0xE0 && second < 0xA0) ||
                               (tete == 0xED && second >= 0xA0) ||
                               (tete == 0xF0 && second < 0x90) || (tete == 0xF4 && second >= 0x90);
        if (suites + 1 < longueur && horsPlage)
            invalides += suites + 1;
    }
    return invalides > multiOctets;
}

// A whole file, decoded at once. UTF-32 (told by its byte-order mark) is read here unit by
// unit, for Qt's decoder turns some invalid units into letters: a unit above U+10FFFF or a
// surrogate is one replacement character, and bytes short of a last whole unit are dropped.
// Bytes that are not UTF-8 are Windows-1252. Anything else goes through QTextStream.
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
    if (referenceHorsUtf8(octets))
        return decoderWindows1252(octets);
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

// Where two texts first differ, with the characters around, for a failure's message.
inline QString premiereDifference(const QString &obtenu, const QString &attendu)
{
    qsizetype i = 0;
    while (i < obtenu.size() && i < attendu.size() && obtenu[i] == attendu[i])
        ++i;
    return QStringLiteral("first difference at %1: \"%2\" against \"%3\"")
        .arg(i)
        .arg(obtenu.mid(qMax<qsizetype>(0, i - 20), 60),
             attendu.mid(qMax<qsizetype>(0, i - 20), 60));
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
