// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A growing array of plain values, for the keys of a table (coeur/tablemots.h) and their units,
// which grow by one key at a time as the text is read.
//
// # Layout
//
//   BlocExtensible m_bloc   the bytes (base/carte.h): data() is its start, capacity() the
//                           whole values it holds
//   size_t m_taille         the values in use, from the start
//
// # Why not a std::vector
//
// - Elements that resize() adds are left uninitialised: they are all written next, possibly on
//   several threads, so that each thread first touches its own share.
// - The memory is asked of the memory module, which decides where it lies: on Linux a large
//   array is mapped on its own (on pages of 2 MiB from that size on) and grows where it lies,
//   the system moving its pages if it must: it is neither copied nor touched anew as it grows,
//   and it takes nothing from the heaps, which keep what they are given back for the thread
//   that freed it. A small one, and every one in the sanitizers' builds, grows in the heap.
//   What a mapping holds beyond the capacity asked for is used too.
// - A move is the exchange of a pointer and two sizes, and never throws; there is no copy.
#ifndef MOTS_TAMPON_H
#define MOTS_TAMPON_H

#include "base/carte.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace tablemots
{

template <typename T> class Tampon
{
    static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");
    static_assert((size_t(1) << 12) % sizeof(T) == 0, "whole values in a page");
    static_assert(alignof(T) <= alignof(std::max_align_t), "aligned as the heap aligns");

public:
    Tampon() = default;
    Tampon(Tampon &&autre) noexcept
        : m_bloc(std::move(autre.m_bloc)), m_taille(std::exchange(autre.m_taille, 0))
    {
    }
    Tampon &operator=(Tampon &&autre) noexcept
    {
        Tampon(std::move(autre)).swap(*this);
        return *this;
    }
    Tampon(const Tampon &) = delete;
    Tampon &operator=(const Tampon &) = delete;
    void swap(Tampon &autre) noexcept
    {
        m_bloc.swap(autre.m_bloc);
        std::swap(m_taille, autre.m_taille);
    }

    size_t size() const { return m_taille; }
    size_t capacity() const { return m_bloc.octets() / sizeof(T); }
    bool empty() const { return m_taille == 0; }
    T *data() { return static_cast<T *>(m_bloc.donnees()); }
    const T *data() const { return static_cast<const T *>(m_bloc.donnees()); }
    T *end() { return data() + m_taille; }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }

    void reserve(size_t n)
    {
        if (n > capacity())
            changerCapacite(n);
    }
    void resize(size_t n)
    {
        reserve(n);
        m_taille = n;
    }
    // What is added must not lie in the array itself, which may move as it grows.
    void push_back(const T &x)
    {
        if (m_taille == capacity())
            grandir(1);
        data()[m_taille++] = x;
    }
    void append(const T *debut, size_t n)
    {
        Q_ASSERT(!n || quintptr(debut + n) <= quintptr(data()) ||
                 quintptr(debut) >= quintptr(data() + capacity()));
        if (capacity() - m_taille < n)
            grandir(n);
        if (n)
            std::memcpy(static_cast<void *>(end()), debut, n * sizeof(T));
        m_taille += n;
    }

private:
    static constexpr size_t kMaximum = std::numeric_limits<size_t>::max() / sizeof(T) / 4;

    Q_NEVER_INLINE void grandir(size_t plus)
    {
        if (plus > kMaximum - m_taille)
            throw std::bad_alloc();
        changerCapacite(
            std::max({std::min(capacity() * 2, kMaximum), m_taille + plus, size_t(16)}));
    }

    void changerCapacite(size_t capacite)
    {
        if (capacite > kMaximum)
            throw std::bad_alloc();
        m_bloc.agrandir(capacite * sizeof(T), m_taille * sizeof(T));
    }

    BlocExtensible m_bloc;
    size_t m_taille = 0;
};

} // namespace tablemots

#endif
