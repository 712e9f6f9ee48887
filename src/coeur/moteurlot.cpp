// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The batch that both ways of reading text end in: words written one after the other, each
// ended by a token, counted a batch at a time (moteurcomptage.h tells how a text goes through).
#include "coeur/moteurcomptage_p.h"

#include "base/annulation.h"

#include <algorithm>

MoteurComptage::Ecriture MoteurComptage::ouvrir(size_t unitesMax)
{
    if (m_lot.size() < m_tailleLot + unitesMax + kMargePrefixeMot)
        m_lot.resize(std::max(m_tailleLot + unitesMax + kMargePrefixeMot, 2 * m_lot.size()));
    // No stretch ends more words than it holds units, plus the word left open before it (which
    // a call with no units still ends).
    if (m_jetons.size() < m_nombreJetons + unitesMax + 1)
        m_jetons.resize(std::max(m_nombreJetons + unitesMax + 1, 2 * m_jetons.size()));
    char16_t *base = m_lot.data();
    return Ecriture{base, base + m_tailleLot, base + m_debutMot, m_jetons.data() + m_nombreJetons,
                    m_poids};
}

void MoteurComptage::fermer(const Ecriture &e)
{
    m_tailleLot = size_t(e.fin - e.base);
    m_debutMot = size_t(e.debutMot - e.base);
    m_nombreJetons = size_t(e.jeton - m_jetons.data());
    if (m_nombreJetons >= kJetonsParLot)
        compterLot();
}

void MoteurComptage::finirMot()
{
    Ecriture e = ouvrir(0);
    separer(e);
    fermer(e);
}

void MoteurComptage::compterLot()
{
    if (m_annulation)
        m_annulation->verifier();
    const char16_t *const lot = m_lot.data();
    Jeton *const jetons = m_jetons.data();
    const size_t n = m_nombreJetons;
    size_t debut = 0;
    for (size_t j = 0; j < n; ++j) {
        Jeton &jeton = jetons[j];
        const auto longueur = qsizetype(jeton.fin - debut);
        jeton.prefixe = TableMots<char16_t>::lirePrefixe(lot + debut, longueur);
        jeton.empreinte = TableMots<char16_t>::empreinte(jeton.prefixe, lot + debut, longueur);
        m_caracteresMots += longueur * jeton.poids;
        m_motsLus += jeton.poids;
        debut = jeton.fin;
    }

    constexpr size_t kAvance = 12;
    const bool lireEnAvance = m_mots.vautLectureEnAvance();
    debut = 0;
    for (size_t j = 0; j < n; ++j) {
        if (lireEnAvance && j + kAvance < n)
            m_mots.lireEnAvance(jetons[j + kAvance].empreinte);
        m_mots.compter(jetons[j].prefixe, jetons[j].empreinte, lot + debut,
                       qsizetype(jetons[j].fin - debut), jetons[j].poids);
        debut = jetons[j].fin;
    }
    m_nombreJetons = 0;
    // Keep the open word, moved to the front.
    std::copy(m_lot.begin() + qsizetype(m_debutMot), m_lot.begin() + qsizetype(m_tailleLot),
              m_lot.begin());
    m_tailleLot -= m_debutMot;
    m_debutMot = 0;
}
