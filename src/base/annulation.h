// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Cancelling a long computation from another thread: the thread that shows the work raises the
// flag, the computation looks at it between two steps and unwinds with Annulation.
#ifndef MOTS_ANNULATION_H
#define MOTS_ANNULATION_H

#include <atomic>

// Thrown by DrapeauAnnulation::verifier() once the work has been cancelled.
struct Annulation {
};

class DrapeauAnnulation
{
public:
    void annuler() { m_annule.store(true, std::memory_order_relaxed); }
    bool estAnnule() const { return m_annule.load(std::memory_order_relaxed); }
    void verifier() const
    {
        if (estAnnule())
            throw Annulation{};
    }

private:
    std::atomic<bool> m_annule{false};
};

// Looks at the flag, when there is one, once every `periode` calls.
class Guetteur
{
public:
    explicit Guetteur(const DrapeauAnnulation *drapeau, unsigned periode = 1 << 14)
        : m_drapeau(drapeau), m_periode(periode)
    {
    }
    void operator()()
    {
        // A count down, not a division at each call: the calls come once a key.
        if (m_drapeau && --m_reste == 0) {
            m_reste = m_periode;
            m_drapeau->verifier();
        }
    }

private:
    const DrapeauAnnulation *m_drapeau;
    unsigned m_periode;
    unsigned m_reste = m_periode;
};

#endif
