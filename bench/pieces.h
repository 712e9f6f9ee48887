// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The program's own pieces set against the standard ways of doing their steps, on the
// benchmark's corpora: the table of keys, the team of threads, the cells' memory, the sort of
// keys.
#ifndef MOTS_BENCH_PIECES_H
#define MOTS_BENCH_PIECES_H

#include <QString>
#include <QStringList>

// Prints the tables of `mots-bench --pieces`. `mixte` and `vocabulaire` are the mixed text and
// the list of a million distinct words; `prose` may be empty. `programme` runs the cells'
// measures in processes of their own. `seules`, if not empty, names the only sections to run:
// "cles", "fils", "cellules", "tri".
int mesurerPieces(const QString &programme, const QString &mixte, const QString &vocabulaire,
                  const QString &prose, const QStringList &seules);

// One measure of the cells in this process: "reserve" or "tas" (plain new and delete).
int mesurerCellules(const QString &vocabulaire, const QString &facon);

#endif
