// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/celluleligne.h"

CelluleLigne::CelluleLigne(int type, const LignesTable *lignes, int rangee)
    : QTableWidgetItem(type), m_place(rangee), m_lignes(lignes)
{
}

// A copy lies in no table: it shows for good what the cell shows now.
CelluleLigne::CelluleLigne(const CelluleLigne &autre)
    : QTableWidgetItem(autre), m_place(~autre.ligne()), m_lignes(autre.m_lignes)
{
}
