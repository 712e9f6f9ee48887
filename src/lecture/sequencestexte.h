// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Whether a text is UTF-8 at all, told from its bytes before it is counted, so that a text that
// is not is counted once, as Windows-1252, and not first as UTF-8: the sequences of its start
// (a sample, which costs next to nothing), then, where the sample finds more invalid bytes
// than valid sequences, those of the whole text, on every thread. The rule is the counter's
// (ChargeurTexte::horsUtf8()), on the same tally: the decision is the one that counting the
// text as UTF-8 first would make.
#ifndef MOTS_SEQUENCESTEXTE_H
#define MOTS_SEQUENCESTEXTE_H

#include "coeur/sequencesutf8.h"
#include "lecture/typeschargement.h"

class DrapeauAnnulation;

namespace sequencestexte
{

// The bytes of the start of a text whose sequences tell what the text seems to be.
inline constexpr qint64 kEchantillon = qint64(1) << 16;

struct Releve {
    SequencesUtf8 sequences;
    bool toutLeTexte = false; // the tally covers every byte of the text
    bool lu = true;           // false: a read failed
};

// The sequences of the text's `taille` bytes from the start up to `jusqua`, and on to the next
// byte that opens a sequence; read and tallied a mebibyte at a time on up to `fils` threads
// (0: as many as the machine runs at once). A raised flag stops it with Annulation.
Releve releverSequences(const LectureTexte &lire, qint64 taille, qint64 jusqua, int fils,
                        const DrapeauAnnulation &arret);

} // namespace sequencestexte

#endif
