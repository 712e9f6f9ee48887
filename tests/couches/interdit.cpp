// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Built as a file of the counting core: a header of the window, which is above it, must not be
// found. This one needs QtCore alone, so that nothing else can fail the build.
#include "fenetre/libelles.h"
