// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A load as the window follows it: the analysis on a thread of its own, the window's events
// going on meanwhile, behind a progress box that shows only when the load lasts and whose
// Annuler cancels it.
#ifndef MOTS_SUIVIANALYSE_H
#define MOTS_SUIVIANALYSE_H

#include <memory>

class AnalyseFichier;
class QProgressDialog;
class QWidget;

// Runs the analysis on a thread of its own until it ends, while the window's events go on: the
// wait ends with the thread, or when the program quits (the window closed), or a moment after
// Annuler. A cancelled analysis that has not ended within a moment is left to end on its own,
// holding what it needs; its issue then stays EnCours.
void suivreAnalyse(const std::shared_ptr<AnalyseFichier> &analyse, QProgressDialog *progression);

// Shown only when the load lasts `delai` milliseconds; gone before anything else is shown. It
// is not modal, so that the window can still be closed, which cancels the load.
QProgressDialog *nouvelleProgression(QWidget *parent, int delai);

// The share of the file read so far, on the bar.
void montrerAvancement(QProgressDialog &progression, const AnalyseFichier &analyse);

#endif
