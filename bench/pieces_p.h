// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the sections of `mots-bench --pieces` share.
#ifndef MOTS_BENCH_PIECES_P_H
#define MOTS_BENCH_PIECES_P_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <malloc.h>
#include <unistd.h>

namespace pieces
{

inline constexpr int kEssais = 3;

inline double secondesDepuis(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The bytes that the heaps have given out and not taken back.
inline qint64 octetsTas()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

inline qint64 memoireResidente()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> champs = f.readAll().split(' ');
    return champs.size() > 1 ? champs[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

inline QByteArray lireTout(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(chemin));
    return f.readAll();
}

// 1. The table of keys against the standard maps, on each text.
void tableDesCles(const QStringList &entrees);
// 5. The counting engine against a plain Qt counter, on one thread and on `fils`.
void moteurContreQt(const QStringList &entrees, int fils);

} // namespace pieces

#endif
