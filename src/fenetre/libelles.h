// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The texts that the window writes about its tables: their names, their totals, each count's
// share. Numbers are grouped by thousands as French writes them ("104 616"), and the texts are
// unaccented, as the whole window is.
#ifndef MOTS_LIBELLES_H
#define MOTS_LIBELLES_H

#include <QString>

class QWidget;

// What one table counts, in each text that speaks of it.
struct NomsTable {
    const char *entete;             // the key column's header: "Mots"
    const char *un;                 // "mot"
    const char *plusieurs;          // "mots"
    const char *unDistinct;         // "mot different"
    const char *plusieursDistincts; // "mots differents"
    const char *nomAccessible;      // what a screen reader calls the table
    const char *description;        // what it says of it
    const char *trierParCle;        // the menu's entry that sorts by the key column
};

extern const NomsTable kNomsMots;
extern const NomsTable kNomsLettres;

// "104 616": the digits in groups of three, a space between groups.
QString enGroupes(qint64 n);

// "104 616 mots, 9 745 mots differents": the noun singular for 0 and 1, as French has it.
QString resumeTable(const NomsTable &noms, qint64 occurrences, qint64 distincts);

// "4 531 sur 104 616 mots : 4,33 %, 43 310 par million": a count's share of all occurrences.
QString partDuTotal(const NomsTable &noms, qint64 compte, qint64 total);

// A widget's tooltip, which its accessible description carries after what the widget is, so
// that a screen reader tells what the mouse shows.
void montrerInfobulle(QWidget *partie, const QString &description, const QString &infobulle);

#endif
