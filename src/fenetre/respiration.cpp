// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/respiration.h"

#include <QCoreApplication>
#include <QEventLoop>

Respiration::Respiration(qint64 millisecondes) : m_millisecondes(millisecondes)
{
    m_depuis.start();
    m_troncon.start();
}

void Respiration::operator()()
{
    const qint64 troncon = m_troncon.restart();
    // With 50 allowed, 35 elapsed and a last stretch of 15, the events are seen now.
    if (m_depuis.elapsed() + troncon >= m_millisecondes) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_depuis.start();
        // Without this, time spent on the events would count in the next stretch.
        m_troncon.start();
    }
}
