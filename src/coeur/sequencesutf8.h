// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What a text read as UTF-8 holds beyond ASCII, which tells whether it is UTF-8 at all: tallied
// by the counter as it decodes, or by sequencesUtf8() alone, before anything is counted.
//
// The tally alone needs no walk from sequence to sequence. A byte that opens a sequence (any
// byte but a continuation byte) is never inside another one, so every lead byte starts a
// sequence wherever the decoder stands: a sequence is valid where its lead is followed by the
// continuation bytes it asks for, within the ranges that rule out overlong forms, surrogates and
// code points past U+10FFFF. Every other byte beyond ASCII is an invalid one. Two kernels give
// the same tally: SSE2, 16 bytes at a time, where the processor has it, and a byte loop, which
// walks as the decoder does and is the reference; MOTS_SANS_SIMD makes it the one in use.
#ifndef MOTS_SEQUENCESUTF8_H
#define MOTS_SEQUENCESUTF8_H

#include <QByteArrayView>

// The bytes that start no valid sequence, each of which QStringDecoder makes a replacement
// character, and the valid sequences of two bytes or more.
struct SequencesUtf8 {
    qint64 invalides = 0;
    qint64 multiOctets = 0;

    SequencesUtf8 &operator+=(const SequencesUtf8 &autres)
    {
        invalides += autres.invalides;
        multiOctets += autres.multiOctets;
        return *this;
    }
};

// The sequences of these bytes, as the counter's UTF-8 decoder tallies them where no bytes
// follow: a sequence cut by their end is invalid.
SequencesUtf8 sequencesUtf8(QByteArrayView octets);

namespace noyauxsequences
{
// The byte loop, and the SSE2 kernel where the build has it (else the byte loop again).
SequencesUtf8 octetParOctet(QByteArrayView octets);
SequencesUtf8 sse2(QByteArrayView octets);
} // namespace noyauxsequences

// Whether a byte can start a sequence or stand alone: every byte but the continuation bytes.
// The decoder never reads past one such byte in a sequence: bytes cut at one tally as the
// whole does.
inline bool ouvreSequence(char octet)
{
    return (uchar(octet) & 0xC0) != 0x80;
}

#endif
