// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Memory for the cells of the tables. A table of a million rows makes two million cells at
// once, and frees them all at once when it is filled again: they are cut one after the other
// from large blocks, without the general allocator's few bytes of bookkeeping for each, and a
// block goes back to the system once the last of its cells is gone.
//
// Cells live on the window's thread: a reserve takes no lock.
#ifndef MOTS_RESERVECELLULES_H
#define MOTS_RESERVECELLULES_H

#include <cstddef>

class ReserveCellules
{
public:
    // At most kTailleMax bytes, aligned as a pointer.
    static constexpr std::size_t kTailleMax = 256;
    void *allouer(std::size_t taille);
    static void liberer(void *p) noexcept;

private:
    struct Bloc;
    Bloc *m_courant = nullptr; // the block that cells are cut from
};

// Gives a cell class its memory from a reserve of its own, so that the cells of one column lie
// side by side, as a sort reads them; deleting a cell through a pointer to its base class comes
// back here, for the base's destructor is virtual.
#define MOTS_CELLULE_EN_RESERVE                                                                    \
    static void *operator new(std::size_t taille)                                                  \
    {                                                                                              \
        static ReserveCellules *const reserve = new ReserveCellules; /* outlives every cell */     \
        return reserve->allouer(taille);                                                           \
    }                                                                                              \
    static void operator delete(void *p) noexcept                                                  \
    {                                                                                              \
        ReserveCellules::liberer(p);                                                               \
    }

#endif
