// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "lecture/windows1252.h"

#include <array>
#include <cstring>

namespace windows1252
{

namespace
{

// 0x80 to 0x9F, from the WHATWG table (index-windows-1252.txt).
constexpr char16_t kDe80A9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr char16_t caractereDe(uchar octet)
{
    return octet < 0x80 ? octet : octet < 0xA0 ? kDe80A9F[octet - 0x80] : octet;
}

// The UTF-8 of each byte from 0x80 on: its length, then its bytes.
struct Utf8 {
    uchar longueur;
    char octets[kOctetsUtf8ParOctet];
};

constexpr std::array<Utf8, 128> tableUtf8()
{
    std::array<Utf8, 128> t{};
    for (int i = 0; i < 128; ++i) {
        const char16_t c = caractereDe(uchar(0x80 + i));
        if (c < 0x800)
            t[size_t(i)] = Utf8{2, {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)), 0}};
        else
            t[size_t(i)] = Utf8{
                3,
                {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}};
    }
    return t;
}

constexpr std::array<Utf8, 128> kUtf8 = tableUtf8();

} // namespace

char16_t caractere(uchar octet)
{
    return caractereDe(octet);
}

qsizetype versUtf8(QByteArrayView octets, char *sortie)
{
    const char *p = octets.data();
    const char *const fin = p + octets.size();
    char *s = sortie;
    // French text is mostly ASCII: eight bytes at a time are copied as they are where none of
    // them is above 0x7F.
    while (fin - p >= 8) {
        quint64 huit;
        std::memcpy(&huit, p, 8);
        if ((huit & 0x8080808080808080ULL) == 0) {
            std::memcpy(s, p, 8);
            p += 8;
            s += 8;
            continue;
        }
        for (const char *const finHuit = p + 8; p < finHuit; ++p) {
            const auto b = uchar(*p);
            if (b < 0x80) {
                *s++ = char(b);
            } else {
                const Utf8 &u = kUtf8[b - 0x80];
                std::memcpy(s, u.octets, kOctetsUtf8ParOctet);
                s += u.longueur;
            }
        }
    }
    for (; p < fin; ++p) {
        const auto b = uchar(*p);
        if (b < 0x80) {
            *s++ = char(b);
        } else {
            const Utf8 &u = kUtf8[b - 0x80];
            std::memcpy(s, u.octets, size_t(u.longueur));
            s += u.longueur;
        }
    }
    return s - sortie;
}

} // namespace windows1252
