// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The encoding a text is read in: one value, from the decision (lecture/chargement.h: the
// byte-order mark, then whether a text that opens as UTF-8 is UTF-8 at all) through the plan of
// the ranges to the counting engine.
//
// A single-byte code page holds ASCII below 0x80 and a whole character in each byte, so its
// ranges start where UTF-8's would and the engine counts it by the same ways, each distinct
// piece decoded through the page's table. Windows-1252 is the one read now; another (ISO-8859-15,
// say) is one value here, where pageDeCode() says yes to it, and one table beside windows1252.h,
// which MoteurComptage::convertirPageDeCode() reads for it.
#ifndef MOTS_ENCODAGE_H
#define MOTS_ENCODAGE_H

enum class Encodage { Utf8, Windows1252, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Whether each byte is a whole character, ASCII below 0x80.
constexpr bool pageDeCode(Encodage e)
{
    return e == Encodage::Windows1252;
}

// The bytes of a code unit.
constexpr int octetsParUnite(Encodage e)
{
    switch (e) {
    case Encodage::Utf16LE:
    case Encodage::Utf16BE:
        return 2;
    case Encodage::Utf32LE:
    case Encodage::Utf32BE:
        return 4;
    case Encodage::Utf8:
    case Encodage::Windows1252:
        break;
    }
    return 1;
}

// Whether a unit's first byte is its highest.
constexpr bool grandBoutiste(Encodage e)
{
    return e == Encodage::Utf16BE || e == Encodage::Utf32BE;
}

#endif
