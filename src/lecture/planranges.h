// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The first step of a count on several threads: how the text's units are laid out, and where
// its ranges start, each at a separator (an ASCII character that is not a word character).
#ifndef MOTS_PLANRANGES_H
#define MOTS_PLANRANGES_H

#include "lecture/chargement.h"
#include "lecture/typeschargement.h"

#include "coeur/encodage.h"

#include <vector>

class DrapeauAnnulation;

namespace decoupage
{

// A stretch of the text, counted by one worker.
struct Range {
    qint64 debut = 0;
    qint64 fin = 0;
};

// The ranges of a text, one after the other from its start to its end (one at least), and how
// many counters may count them at first.
struct Plan {
    ChargeurTexte::Issue issue = ChargeurTexte::Issue::Lu; // the others leave the rest empty
    // By the text's first bytes; a text that opens as UTF-8 but is found not to be is read in
    // a code page, whose bytes below 0x80 are ASCII too, so that its ranges start where they
    // would in UTF-8.
    Encodage encodage = Encodage::Utf8;
    std::vector<Range> ranges;
    int compteursMax = 1;
};

// The plan of the `taille` bytes that `lire` gives, for `fils` threads, with ranges of about
// `tailleRange` bytes (0: the size of the text and the threads decide). The starts are looked
// for on up to `fils` threads; a raised flag stops them (Annule), and so does a read that fails
// (ErreurLecture).
Plan planifier(const LectureTexte &lire, qint64 taille, int fils, qint64 tailleRange,
               const DrapeauAnnulation &arret);

} // namespace decoupage

#endif
