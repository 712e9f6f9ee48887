// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Memory for the cells of the tables. A table of a million rows makes two million cells at
// once, and frees them all at once when it is filled again: they are cut one after the other
// from large blocks, without the general allocator's few bytes of bookkeeping for each, and a
// block goes back to the system once the last of its cells is gone.
//
// The cells of a large table are made on several threads, then handed to the window's thread,
// which frees them: each thread cuts cells from a block of its own, taking no lock, and a block
// counts its cells with an atomic count, so that any thread may free one.
#ifndef MOTS_RESERVECELLULES_H
#define MOTS_RESERVECELLULES_H

#include <cstddef>

class ReserveCellules
{
public:
    // At most kTailleMax bytes, aligned as a pointer.
    static constexpr std::size_t kTailleMax = 256;
    ReserveCellules() = default;
    ReserveCellules(const ReserveCellules &) = delete;
    ReserveCellules &operator=(const ReserveCellules &) = delete;
    // The block being cut goes once its cells have gone too.
    ~ReserveCellules();
    // On the thread that owns the reserve.
    void *allouer(std::size_t taille);
    // On any thread.
    static void liberer(void *p) noexcept;

private:
    struct Bloc;
    Bloc *m_courant = nullptr; // the block that cells are cut from
};

// A reserve for each thread that makes cells of the class.
#define MOTS_CELLULE_EN_RESERVE                                                                    \
    static void *operator new(std::size_t taille)                                                  \
    {                                                                                              \
        static thread_local ReserveCellules reserve;                                               \
        return reserve.allouer(taille);                                                            \
    }                                                                                              \
    static void operator delete(void *p) noexcept                                                  \
    {                                                                                              \
        ReserveCellules::liberer(p);                                                               \
    }

#endif
