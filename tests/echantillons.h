// Samples of text that several tests feed the program.
#ifndef MOTS_TESTS_ECHANTILLONS_H
#define MOTS_TESTS_ECHANTILLONS_H

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// The text in this encoding, behind its byte-order mark.
inline QByteArray encoder(QStringConverter::Encoding e, const QString &texte)
{
    return QStringEncoder(e, QStringConverter::Flag::WriteBom)(texte);
}

// UTF-8 broken every way: sequences cut by a space, a lone continuation byte, a sequence cut by
// the end of the text, an overlong form, a surrogate, a five-byte form, bytes that start
// nothing.
inline QByteArray utf8Invalide()
{
    return QByteArray("ab\xC3 cd\xE2\x82 ef\x80gh \xF0\x9F\x98 ij\xC0\xAFkl \xED\xA0\x80mn\xFF"
                      " \xF8\x88\x80\x80\x80op\xFEqr\xE2\x82");
}

#endif
