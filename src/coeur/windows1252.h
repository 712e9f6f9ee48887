// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Windows-1252, the code page of French texts saved outside UTF-8, as the WHATWG Encoding
// Standard defines it: Latin-1, whose bytes 0xA0 to 0xFF are the characters of the same
// number, with 0x80 to 0x9F holding the euro sign, curly quotes, dashes, œ, Œ, Š, Ÿ and the
// like; the five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls
// of the same number. Below 0x80 it is ASCII.
//
// Each byte is one character, and a byte below 0x80 is the ASCII character it is in UTF-8: the
// counter cuts such text into raw pieces at the same separators as UTF-8
// (CompteurFrequences::ajouterOctetsEnMinuscules with Encodage::Windows1252), and the loader starts
// its ranges at the same places.
#ifndef MOTS_WINDOWS1252_H
#define MOTS_WINDOWS1252_H

#include <QtGlobal>

namespace windows1252
{

// 0x80 to 0x9F, from the WHATWG table (index-windows-1252.txt).
inline constexpr char16_t kDe80A9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The character of a byte.
constexpr char16_t caractere(uchar octet)
{
    return octet < 0x80 ? octet : octet < 0xA0 ? kDe80A9F[octet - 0x80] : octet;
}

} // namespace windows1252

#endif
