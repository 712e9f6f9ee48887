// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A long task on the window's thread (the fill of a large table) done in stretches, between
// which the window answers the system and repaints, at least every so many milliseconds, as far
// as a stretch allows; what the user does waits for the end of the task.
#ifndef MOTS_RESPIRATION_H
#define MOTS_RESPIRATION_H

#include <QElapsedTimer>

class Respiration
{
public:
    explicit Respiration(qint64 millisecondes);
    // Between two stretches: the events are seen now where the next stretch, as long as the last
    // one, would end past the time allowed.
    void operator()();

private:
    const qint64 m_millisecondes;
    QElapsedTimer m_depuis;  // since the events were last seen
    QElapsedTimer m_troncon; // since the last stretch started
};

#endif
