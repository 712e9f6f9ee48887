// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Samples of text that several tests feed the program.
#ifndef MOTS_TESTS_ECHANTILLONS_H
#define MOTS_TESTS_ECHANTILLONS_H

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>

#include <algorithm>

// The text in this encoding, behind its byte-order mark.
inline QByteArray encoder(QStringConverter::Encoding e, const QString &texte)
{
    return QStringEncoder(e, QStringConverter::Flag::WriteBom)(texte);
}

// Rows of a QTest table with a QByteArray column: the text in UTF-8, with and without its mark,
// and in UTF-16 and UTF-32 of either byte order.
inline void lignesEncodages(const QString &texte)
{
    QTest::newRow("utf-8") << texte.toUtf8();
    QTest::newRow("utf-8 avec marque") << QByteArray("\xEF\xBB\xBF") + texte.toUtf8();
    QTest::newRow("utf-16 le") << encoder(QStringConverter::Utf16LE, texte);
    QTest::newRow("utf-16 be") << encoder(QStringConverter::Utf16BE, texte);
    QTest::newRow("utf-32 le") << encoder(QStringConverter::Utf32LE, texte);
    QTest::newRow("utf-32 be") << encoder(QStringConverter::Utf32BE, texte);
}

// UTF-8 broken every way: sequences cut by a space, a lone continuation byte, a sequence cut by
// the end of the text, an overlong form, a surrogate, a five-byte form, bytes that start
// nothing.
inline QByteArray utf8Invalide()
{
    return QByteArray("ab\xC3 cd\xE2\x82 ef\x80gh \xF0\x9F\x98 ij\xC0\xAFkl \xED\xA0\x80mn\xFF"
                      " \xF8\x88\x80\x80\x80op\xFEqr\xE2\x82");
}

// The same broken UTF-8 behind more valid multi-byte sequences than it has invalid ones: still
// UTF-8, whose invalid bytes are replacement characters.
inline QByteArray utf8Abime()
{
    return QStringLiteral("été où ça Noël ").repeated(8).toUtf8() + utf8Invalide();
}

// UTF-32 of this byte order, behind its mark, with units that are no character: above U+10FFFF
// (0x00A20400, which Qt 6.4 decodes as "A"; 0x00110000; 0xFFFFFFFF) and surrogates, between
// letters, and a letter outside the basic plane.
inline QByteArray utf32Invalide(bool grandBoutiste)
{
    const char32_t unites[] = {0xFEFF, 'a', 'b',        0x00A20400, 'c',        'd',     0xD800,
                               'E',    ' ', 0x110000,   0xFFFFFFFF, 0xDFFF,     0x10400, 'x',
                               0xE9,   ' ', 0x00A20400, 0x00A20400, 0x00A20400, ' ',     'f'};
    QByteArray octets;
    for (const char32_t u : unites)
        for (int i = 0; i < 4; ++i)
            octets += char(u >> (8 * (grandBoutiste ? 3 - i : i)));
    return octets;
}

// 60,000 distinct words whose letters come in one by one as the list goes on (a new letter
// late in the list), with runs of words that share their first four and eight units.
inline QStringList motsAuxLettresCroissantes()
{
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzéèàçλόγςжщ");
    QStringList mots;
    for (int i = 0; i < 60000; ++i) {
        // The letters a word may use grow with its place: the last ones appear only at the end.
        const int lettres = std::min<int>(alphabet.size(), 2 + i / 1700);
        QString mot = i % 3 == 0   ? QStringLiteral("abcdefgh")
                      : i % 3 == 1 ? QStringLiteral("ab")
                                   : QString();
        for (int n = i; n > 0 || mot.size() < 3; n /= lettres)
            mot += alphabet[n % lettres];
        mots << mot;
    }
    mots.removeDuplicates();
    return mots;
}

// The words one after the other, each from one to four times.
inline QString texteDesMots(const QStringList &mots)
{
    QString texte;
    for (qsizetype i = 0; i < mots.size(); ++i)
        for (qsizetype fois = 0; fois <= i % 4; ++fois)
            texte += mots[i] + u' ';
    return texte;
}

#endif
