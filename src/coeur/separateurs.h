// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Where raw pieces of UTF-8 text end: the bytes that separate them, found 32 at a time. Shared by
// the counting core and the loader, which starts its ranges at such bytes (lecture/planranges).
//
// A raw piece ends at an ASCII byte that is no word character. A byte at or above 0x80 never
// ends one: it belongs to a multi-byte sequence, or to an invalid one. Two kernels give the same
// mask: SSE2 where the processor has it, and a portable byte loop, which is the reference and
// what every other processor runs; the build option MOTS_SANS_SIMD makes the portable one the
// kernel in use.
#ifndef MOTS_SEPARATEURS_H
#define MOTS_SEPARATEURS_H

#include <QtGlobal>

#if !defined(MOTS_SANS_SIMD) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define MOTS_SSE2 1
#include <emmintrin.h>
#endif

namespace separateurs
{

// A byte that ends a raw piece: an ASCII character other than a letter, a digit or '_'.
inline bool separe(uchar b)
{
    return b < 0x80 &&
           !((b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || b == '_');
}

// One bit a byte over 32 bytes, lowest bit first: set for the bytes that end a raw piece.
inline quint32 masquePortable(const uchar *p)
{
    quint32 m = 0;
    for (int i = 0; i < 32; ++i)
        m |= quint32(separe(p[i])) << i;
    return m;
}

#ifdef MOTS_SSE2
Q_ALWAYS_INLINE quint32 masqueSse2(const uchar *p)
{
    const auto separateurs = [](__m128i x) {
        const auto entre = [x](char bas, char haut) {
            return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(bas - 1))),
                                 _mm_cmpgt_epi8(_mm_set1_epi8(char(haut + 1)), x));
        };
        // Signed comparisons: the bytes at or above 0x80 are negative, so neither ASCII nor
        // digits; OR-ing 0x20 leaves them negative, so they are no letters either.
        const __m128i ascii = _mm_cmpgt_epi8(x, _mm_set1_epi8(-1));
        const __m128i chiffre = entre('0', '9');
        const __m128i y = _mm_or_si128(x, _mm_set1_epi8(0x20));
        const __m128i lettre = _mm_and_si128(_mm_cmpgt_epi8(y, _mm_set1_epi8('a' - 1)),
                                             _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), y));
        const __m128i souligne = _mm_cmpeq_epi8(x, _mm_set1_epi8('_'));
        const __m128i mot = _mm_or_si128(_mm_or_si128(chiffre, lettre), souligne);
        return quint32(_mm_movemask_epi8(_mm_andnot_si128(mot, ascii)));
    };
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    return separateurs(x) | (separateurs(y) << 16);
}
#endif

// The kernel in use.
Q_ALWAYS_INLINE quint32 masque(const uchar *p)
{
#ifdef MOTS_SSE2
    return masqueSse2(p);
#else
    return masquePortable(p);
#endif
}

} // namespace separateurs

#endif
