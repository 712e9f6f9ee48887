// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the loader on several threads (chargementparallele.h) and its steps (the plan, the count,
// the tally of the sequences) share: how they read the text, how they tell where they stand, and
// the sizes they cut it by.
#ifndef MOTS_TYPESCHARGEMENT_H
#define MOTS_TYPESCHARGEMENT_H

#include <QtGlobal>

#include <functional>

// Reads up to n bytes at a position into the buffer, and returns how many it read (fewer only
// at the end of the text), or -1 on an error. Called from several threads at once.
using LectureTexte = std::function<qint64(qint64 position, char *tampon, qint64 n)>;

// Where the work stands, for the one who waits for it.
struct AvancementChargement {
    qint64 octetsLus = 0;
    // Distinct keys that the tables will hold at least, and the bytes that the counters'
    // tables take now.
    qsizetype clesDistinctes = 0;
    qint64 octetsOccupes = 0;
    // The counters that count at once.
    int compteurs = 0;
};

// Told where the work stands every few milliseconds, on the thread that loads; returning false
// stops every thread.
using SuiviChargement = std::function<bool(const AvancementChargement &)>;

namespace taillesChargement
{
// Each counter gets at least this many bytes to count, so that below twice this size a text is
// counted in one range, on the calling thread: starting threads would cost more than they save
// (on the benchmark's mixed text, 8 MB gained nothing from two ranges, 16 MB a third from
// several: each counter pays anew for the keys it meets first). Above it, a text gets a counter
// for every this many bytes, or one a thread where the counters find that most keys are new.
inline constexpr qint64 kTailleMinRange = qint64(6) << 20;
// The shortest range, taken at the end of the text by whichever counter is free.
inline constexpr qint64 kTailleMinEtendue = qint64(1) << 20;
// How often the calling thread reports, in milliseconds.
inline constexpr int kPeriodeSuivi = 10;
} // namespace taillesChargement

#endif
