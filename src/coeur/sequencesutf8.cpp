// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "coeur/sequencesutf8.h"

#include "coeur/separateurs.h" // MOTS_SSE2

#include <QChar>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

namespace noyauxsequences
{

SequencesUtf8 octetParOctet(QByteArrayView octets)
{
    // The same walk as the counter's decoder (MoteurComptage::convertirUtf8), without the words.
    const auto *p = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = p + octets.size();
    const auto continuation = [](uchar b) { return (b & 0xC0) == 0x80; };
    SequencesUtf8 s;
    while (p < fin) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        qsizetype longueur;
        char32_t minimum;
        char32_t code;
        if (b < 0xC2 || b >= 0xF5) { // a continuation byte, an overlong start, past the last
            ++s.invalides;
            ++p;
            continue;
        } else if (b < 0xE0) {
            longueur = 2, minimum = 0x80, code = b & 0x1F;
        } else if (b < 0xF0) {
            longueur = 3, minimum = 0x800, code = b & 0x0F;
        } else {
            longueur = 4, minimum = 0x10000, code = b & 0x07;
        }
        const qsizetype disponibles = qMin<qsizetype>(fin - p - 1, longueur - 1);
        qsizetype i = 1;
        while (i <= disponibles && continuation(p[i]))
            code = (code << 6) | (p[i++] & 0x3F);
        if (i < longueur || code < minimum || QChar::isSurrogate(code) ||
            code > QChar::LastValidCodePoint) {
            ++s.invalides; // this byte alone stands for one replacement character
            ++p;
            continue;
        }
        ++s.multiOctets;
        p += longueur;
    }
    return s;
}

#ifdef MOTS_SSE2

namespace
{

// 16 bytes from p, with the three after them, each bit of the masks a byte, lowest first: adds
// the block's valid sequences (by their leads) and the bytes beyond ASCII they take.
inline void bloc(const uchar *p, qint64 &multiOctets, qint64 &dansSequences, qint64 &hauts)
{
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const int hauts0 = _mm_movemask_epi8(v0);
    if (hauts0 == 0)
        return;
    // Unsigned byte order as signed: each byte less 0x80.
    const __m128i biais = _mm_set1_epi8(char(0x80));
    const auto charger = [&](int k) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k)), biais);
    };
    const __m128i x0 = _mm_xor_si128(v0, biais);
    const __m128i x1 = charger(1);
    const auto dans = [](__m128i x, int bas, int haut) { // bas <= byte - 0x80 <= haut
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(bas - 1))),
                             _mm_cmplt_epi8(x, _mm_set1_epi8(char(haut + 1))));
    };
    const auto masque = [](__m128i m) { return _mm_movemask_epi8(m); };
    const int suite1 = masque(dans(x1, 0x00, 0x3F));
    const int suite2 = masque(dans(charger(2), 0x00, 0x3F));
    const int suite3 = masque(dans(charger(3), 0x00, 0x3F));
    const int tete2 = masque(dans(x0, 0x42, 0x5F)); // C2..DF
    const int tete3 = masque(dans(x0, 0x60, 0x6F)); // E0..EF
    const int tete4 = masque(dans(x0, 0x70, 0x74)); // F0..F4
    // The second byte's ranges: E0 A0..BF (not overlong), ED 80..9F (no surrogate), F0 90..BF
    // (not overlong), F4 80..8F (not past U+10FFFF).
    const auto egal = [&](int octet) { return _mm_cmpeq_epi8(v0, _mm_set1_epi8(char(octet))); };
    const int mauvais3 = masque(_mm_or_si128(_mm_and_si128(egal(0xE0), dans(x1, 0x00, 0x1F)),
                                             _mm_and_si128(egal(0xED), dans(x1, 0x20, 0x3F))));
    const int mauvais4 = masque(_mm_or_si128(_mm_and_si128(egal(0xF0), dans(x1, 0x00, 0x0F)),
                                             _mm_and_si128(egal(0xF4), dans(x1, 0x10, 0x3F))));
    const int valides2 = tete2 & suite1;
    const int valides3 = tete3 & suite1 & suite2 & ~mauvais3;
    const int valides4 = tete4 & suite1 & suite2 & suite3 & ~mauvais4;
    const int n2 = qPopulationCount(quint32(valides2));
    const int n3 = qPopulationCount(quint32(valides3));
    const int n4 = qPopulationCount(quint32(valides4));
    multiOctets += n2 + n3 + n4;
    dansSequences += 2 * n2 + 3 * n3 + 4 * n4;
    hauts += qPopulationCount(quint32(hauts0));
}

} // namespace

SequencesUtf8 sse2(QByteArrayView octets)
{
    const auto *p = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = p + octets.size();
    qint64 multiOctets = 0, dansSequences = 0, hauts = 0;
    for (; fin - p >= 16 + 3; p += 16)
        bloc(p, multiOctets, dansSequences, hauts);
    // The last bytes, followed by zeros: ASCII, which cuts a sequence as the end does.
    uchar reste[2 * 16 + 3] = {};
    std::memcpy(reste, p, size_t(fin - p));
    for (const uchar *q = reste; q < reste + (fin - p); q += 16)
        bloc(q, multiOctets, dansSequences, hauts);
    return {hauts - dansSequences, multiOctets};
}

#else

SequencesUtf8 sse2(QByteArrayView octets)
{
    return octetParOctet(octets);
}

#endif

} // namespace noyauxsequences

SequencesUtf8 sequencesUtf8(QByteArrayView octets)
{
#ifdef MOTS_SSE2
    return noyauxsequences::sse2(octets);
#else
    return noyauxsequences::octetParOctet(octets);
#endif
}
