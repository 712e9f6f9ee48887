// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How much more memory this process can take before the system refuses it or must kill it.
#ifndef MOTS_MEMOIRE_H
#define MOTS_MEMOIRE_H

#include <QtGlobal>

// The least of what the system says it can still give without swapping, of what the process's
// limits on its address space and data leave, and of what its control group leaves; the
// largest qint64 when none of them can be read.
qint64 memoireDisponible();

#endif
