// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Reading a text file in blocks: each block is decoded, folded to lower case and counted before
// the next one is read, so memory stays bounded whatever the size of the file.
#ifndef MOTS_CHARGEMENT_H
#define MOTS_CHARGEMENT_H

#include "coeur/encodage.h"

#include <QIODevice>
#include <QStringConverter>

#include <functional>

#include <QString>
#include <QStringDecoder>

#include <optional>

class CompteurFrequences;

struct SequencesUtf8;

// Gives a counter a text block after block, in the encoding that the text was found to have.
// UTF-8 and Windows-1252 go to the counter as they are; the UTF-8 bytes it leaves (a sequence
// cut by the end of a block) wait at the start of the buffer for the rest. UTF-16 and UTF-32
// are decoded first. Each UTF-32 unit that is no character (above U+10FFFF, or a surrogate)
// becomes one replacement character; bytes short of a last whole unit are dropped.
class VerseurTexte
{
public:
    // For a text in that encoding.
    VerseurTexte(Encodage encodage, CompteurFrequences &compteur);
    // Counts the first `octets` bytes of `bloc`; returns how many of them now wait at its start
    // for the next block (none once `dernier` says that no block follows).
    qsizetype verser(QByteArray &bloc, qsizetype octets, bool dernier);

private:
    qsizetype verserUtf32(QByteArray &bloc, qsizetype octets, bool dernier);

    CompteurFrequences &m_compteur;
    std::optional<QStringDecoder> m_decodeur; // UTF-16 only
    Encodage m_encodage;
    bool m_debut = true; // no unit decoded yet: a byte-order mark there is not text
    QString m_texte;
};

class ChargeurTexte
{
public:
    enum class Issue { Lu, Annule, ErreurLecture };
    // Told the number of bytes read so far after each block; returning false stops the load.
    using Progression = std::function<bool(qint64 octetsLus)>;

    static constexpr qint64 kTailleBlocParDefaut = qint64(1) << 20;

    explicit ChargeurTexte(qint64 tailleBloc = kTailleBlocParDefaut);

    // Reads the device as text: UTF-8, unless it opens with a UTF-16 or UTF-32 byte-order mark,
    // or it is not UTF-8 (horsUtf8()), when it is read again from where it was, as
    // Windows-1252; `encodage`, if given, receives the encoding it was read in. A device that
    // cannot be read again (a pipe, a socket) stays read as UTF-8. The counter receives the text in
    // lower case and is ended at the end. With a size, exactly that many bytes are read: what
    // follows is left, and an end before it is a read error; with none (-1), the device is read to
    // its end.
    Issue charger(QIODevice &source, CompteurFrequences &compteur,
                  const Progression &progression = {}, qint64 taille = -1,
                  Encodage *encodage = nullptr) const;

    // The encoding of a text that begins with these bytes (at least four, unless the whole
    // text is shorter).
    static Encodage encodagePour(QByteArrayView debut);

    // Whether a text that encodagePour() finds to be UTF-8 is not, and is to be read as
    // Windows-1252: it opens with no UTF-8 byte-order mark, and its invalid sequences, as
    // counted when it was read as UTF-8, outnumber its valid multi-byte ones. A sequence that
    // the end of the text cuts short is left out of the invalid ones, while its bytes so far can
    // begin a valid sequence (not E0 80, ED A0, F0 80, F4 90 and the like). `debut` and `fin` are the text's first
    // and last four bytes, or all of it where it is shorter.
    static bool horsUtf8(const SequencesUtf8 &sequences, QByteArrayView debut, QByteArrayView fin);

private:
    // One reading, in the encoding of the byte-order mark, or else in `siUtf8` (UTF-8, or the
    // code page that the text was found to be in).
    Issue chargerUneFois(QIODevice &source, CompteurFrequences &compteur,
                         const Progression &progression, qint64 taille, Encodage siUtf8,
                         QByteArray &debut, QByteArray &fin) const;

    qint64 m_tailleBloc;
};

#endif
