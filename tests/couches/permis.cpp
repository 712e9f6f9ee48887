// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Built as a file of the counting core: its own headers and those of the layer below it are
// found.
#include "base/memoire.h"
#include "coeur/comptage.h"
