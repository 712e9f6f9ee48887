// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The program's arrays and allocators: vectors whose blocks are counted in the memory account
// (base/budget.h), vectors of plain values left unset as they are made, and TableauZero, an
// array made at its size with every byte zero, whose large ones are mapped from the system on
// their own (base/carte.h). Why memory is taken so: base/memoire.h.
#ifndef MOTS_TABLEAUX_H
#define MOTS_TABLEAUX_H

#include "base/budget.h"
#include "base/carte.h"

#include <QtGlobal>

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The standard allocator, whose blocks are counted in the memory account (base/budget.h): for
// the vectors that grow with a text (the merge's tables of keys and places).
template <typename T> struct AllocateurCompte : std::allocator<T> {
    template <typename U> struct rebind {
        using other = AllocateurCompte<U>;
    };
    AllocateurCompte() = default;
    template <typename U> AllocateurCompte(const AllocateurCompte<U> &) noexcept {}
    T *allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        compteMemoire::prendre(n * sizeof(T));
        try {
            return std::allocator<T>::allocate(n);
        } catch (...) {
            compteMemoire::rendre(n * sizeof(T));
            throw;
        }
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        compteMemoire::rendre(n * sizeof(T));
        std::allocator<T>::deallocate(p, n);
    }
};
template <typename T> using VecteurCompte = std::vector<T, AllocateurCompte<T>>;

// An allocator that leaves the new elements of a vector of plain values unset, where they are all
// written next, on several threads: each thread then takes the fresh memory of its own share,
// instead of the thread that made the vector taking all of it, page after page, to clear it.
// What it holds is counted in the memory account.
template <typename T> struct SansValeurInitiale : AllocateurCompte<T> {
    template <typename U> struct rebind {
        using other = SansValeurInitiale<U>;
    };
    SansValeurInitiale() = default;
    template <typename U> SansValeurInitiale(const SansValeurInitiale<U> &) noexcept {}
    template <typename U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... A> void construct(U *p, A &&...valeurs)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(valeurs)...);
    }
};
template <typename T> using VecteurSansValeurInitiale = std::vector<T, SansValeurInitiale<T>>;

// An array of plain values, made at its size with every byte zero and never resized: the slots
// of a table of keys, where a slot of zero bytes is empty; the cells of the window's tables,
// where a null pointer is a cell not made yet, each made on the thread that makes its row. A
// large one (from kGrandePage on) is allocated on pages of 2 MiB where the system has them: a
// table of several megabytes read at random then costs no walk through the page tables at each
// read. On Linux it is mapped on its own and unmapped when freed, so that the memory of a table
// that grew goes back to the system at once, whichever thread freed it, instead of staying in
// the heap of the thread that allocated it; and the system's fresh pages are zero already, so
// it is not cleared as it is made: each page is cleared by the system for whichever thread
// first touches it. A small one comes from the heap, cleared; so does every one in the
// sanitizers' builds (kCartes, base/carte.h), where the sanitizer then sees each access. The
// bytes come from prendreZeros() (base/carte.h), which decides.
template <typename T> class TableauZero
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the values are bytes");

public:
    TableauZero() = default;
    explicit TableauZero(size_t n) : m_taille(n)
    {
        // The bytes, rounded up to a whole large page, must not wrap around.
        if (n > (std::numeric_limits<size_t>::max() - kGrandePage) / sizeof(T))
            throw std::bad_alloc();
        m_donnees = static_cast<T *>(prendreZeros(n * sizeof(T), alignof(T)));
    }
    ~TableauZero() { rendreZeros(m_donnees, m_taille * sizeof(T), alignof(T)); }
    TableauZero(TableauZero &&autre) noexcept
        : m_donnees(std::exchange(autre.m_donnees, nullptr)),
          m_taille(std::exchange(autre.m_taille, 0))
    {
    }
    TableauZero &operator=(TableauZero &&autre) noexcept
    {
        TableauZero(std::move(autre)).swap(*this);
        return *this;
    }
    TableauZero(const TableauZero &) = delete;
    TableauZero &operator=(const TableauZero &) = delete;
    void swap(TableauZero &autre) noexcept
    {
        std::swap(m_donnees, autre.m_donnees);
        std::swap(m_taille, autre.m_taille);
    }

    size_t size() const { return m_taille; }
    T &operator[](size_t i) { return m_donnees[i]; }
    const T &operator[](size_t i) const { return m_donnees[i]; }
    T *data() { return m_donnees; }
    const T *data() const { return m_donnees; }

private:
    T *m_donnees = nullptr;
    size_t m_taille = 0;
};

#endif
