// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The cells of a table's rows, made before the table takes them. A cell is no widget, only what
// the table holds and paints: the cells of a large table are made on several threads, and the
// window's thread only hands them to the table.
#ifndef MOTS_CELLULES_H
#define MOTS_CELLULES_H

#include "base/tableaux.h"

#include <cstddef>
#include <functional>
#include <utility>

class QTableWidgetItem;
class LignesTable;

class CellulesTable
{
public:
    // For the rows of `lignes`, which must outlive the cells.
    explicit CellulesTable(const LignesTable &lignes);
    // The cells that no table took go with this.
    ~CellulesTable();
    CellulesTable(const CellulesTable &) = delete;
    CellulesTable &operator=(const CellulesTable &) = delete;

    // Makes the key and count cells of every row in slices, on up to `fils` threads (0: as
    // many as the machine runs at once), and hands each slice of rows, from `debut` up to
    // `fin`, to poser() on the calling thread, in order, as soon as it is made.
    void faire(int fils, const std::function<void(int debut, int fin)> &poser);

    // Hands the cells of a row over; each once.
    QTableWidgetItem *prendreCle(int ligne)
    {
        return std::exchange(m_cellules[2 * std::size_t(ligne)], nullptr);
    }
    QTableWidgetItem *prendreCompte(int ligne)
    {
        return std::exchange(m_cellules[2 * std::size_t(ligne) + 1], nullptr);
    }

private:
    void supprimer() noexcept;

    const LignesTable &m_lignes;
    TableauZero<QTableWidgetItem *> m_cellules; // each row's key cell, then its count cell
};

#endif
