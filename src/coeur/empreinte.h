// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The small pieces that a table of keys (coeur/tablemots.h) and its merge (coeur/fusiontable.h)
// are made of: a key's prefix, the masks that cut it, the hash's mixing, reading ahead.
//
// # The prefix
//
// A key is a run of units (UTF-16 units for words, bytes for the raw pieces of UTF-8 text). Its
// first 16 bytes, zero beyond its end, are its prefix: two words, held in each slot of a table,
// so that a key of up to 16 bytes is compared, and hashed again as its table grows, without
// reading its units, and a longer one with a look at its units past the prefix only. The
// prefix is read from the text as 16 bytes at once and cut to the key's length with the mask
// for that length (kMasques): the text read must have 16 readable bytes from the key's start.
//
// # The hash
//
// melanger() mixes two words into one with a single wide multiply, whose high and low halves
// are folded together: one multiply for a key of up to 16 bytes, one more for each further
// eight bytes. Where the compiler has no 128-bit product, a slower finaliser mixes as well.
//
// # Reading ahead
//
// The tables are read at random: their callers hash a batch of keys, ask for the slot of each a
// few keys ahead (lireEnAvance), then look each up as its line arrives, so that the fetches of
// the batch overlap instead of following one another.
#ifndef MOTS_EMPREINTE_H
#define MOTS_EMPREINTE_H

#include <QtGlobal>

#include <array>
#include <cstddef>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_AMD64))
#include <xmmintrin.h>
#endif

namespace tablemots
{

// The first 16 bytes of a key, zero beyond its end.
struct Prefixe {
    quint64 a;
    quint64 b;
    bool operator==(const Prefixe &o) const { return a == o.a && b == o.b; }
};

// For each length in bytes from 0 to 16, the bits of a prefix that a key of that length fills.
constexpr std::array<Prefixe, 17> masques()
{
    std::array<Prefixe, 17> m{};
    for (size_t n = 0; n <= 16; ++n) {
        const auto garder = [](size_t octets) {
            return octets >= 8 ? ~quint64(0) : (quint64(1) << (8 * octets)) - 1;
        };
        m[n] = Prefixe{garder(n), n > 8 ? garder(n - 8) : 0};
    }
    return m;
}
inline constexpr std::array<Prefixe, 17> kMasques = masques();

// Asks for the cache line at `p`, to be read soon.
Q_ALWAYS_INLINE void lireEnAvance(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_AMD64))
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    Q_UNUSED(p);
#endif
}

// Mixes two words into one hash, with a wide multiply where the compiler has one.
Q_ALWAYS_INLINE quint64 melanger(quint64 x, quint64 y)
{
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 Large;
    const Large m = Large(x ^ 0x9E3779B97F4A7C15ULL) * (y ^ 0xC2B2AE3D27D4EB4FULL);
    return quint64(m) ^ quint64(m >> 64);
#else
    quint64 h = (x * 0x9E3779B97F4A7C15ULL) ^ (y * 0xC2B2AE3D27D4EB4FULL);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
#endif
}

} // namespace tablemots

#endif
