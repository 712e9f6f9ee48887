// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Windows-1252, the code page of French texts saved outside UTF-8, as the WHATWG Encoding
// Standard defines it: Latin-1, whose bytes 0xA0 to 0xFF are the characters of the same
// number, with 0x80 to 0x9F holding the euro sign, curly quotes, dashes, œ, Œ, Š, Ÿ and the
// like; the five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls
// of the same number. Below 0x80 it is ASCII.
//
// A text is read in it by turning its bytes into UTF-8, which the counter reads as any other:
// each byte is one character, and an ASCII byte stays where it was, so the ranges of the text
// start where they would in UTF-8.
#ifndef MOTS_WINDOWS1252_H
#define MOTS_WINDOWS1252_H

#include <QByteArrayView>

namespace windows1252
{

// The character of a byte.
char16_t caractere(uchar octet);

// The UTF-8 of a byte's character takes at most this many bytes (the euro sign, the quotes).
constexpr qsizetype kOctetsUtf8ParOctet = 3;

// Writes the bytes' text in UTF-8 at `sortie`, which has room for kOctetsUtf8ParOctet bytes
// for each of them; returns how many it wrote.
qsizetype versUtf8(QByteArrayView octets, char *sortie);

} // namespace windows1252

#endif
