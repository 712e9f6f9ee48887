// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The ends of stretches, and ending and merging a counter (moteurcomptage.h tells how a text
// goes through the engine).
#include "coeur/moteurcomptage_p.h"

#include "coeur/fusiontable.h"

void MoteurComptage::finirEtendue()
{
    // The stretch's last piece or word is whole.
    ajouterOctets({}, true);
    finirMot();
    // Its words are those counted, those in the batch, then those of the raw pieces, in the
    // order of the text; the raw pieces wait to be cut.
    if (m_brutes.table.taille() > 0) {
        m_finsEtendues.push_back(FinEtendue{m_brutes.table.taille(), true});
    } else {
        compterLot();
        m_finsEtendues.push_back(FinEtendue{m_mots.taille(), false});
        m_premiereFinBrute = m_finsEtendues.size();
    }
}

std::vector<qsizetype> MoteurComptage::finsEtendues() const
{
    Q_ASSERT(m_premiereFinBrute == m_finsEtendues.size());
    std::vector<qsizetype> fins;
    fins.reserve(m_finsEtendues.size());
    for (const FinEtendue &f : m_finsEtendues)
        fins.push_back(f.apres);
    return fins;
}

void MoteurComptage::terminer()
{
    ajouterOctets({}, true);
    verserPieces();
    finirMot();
    compterLot();
    // Only the words are kept: what the scan used goes back, for a counter may wait a while to
    // be added to another.
    m_brutes.pieces = {};
    m_report = {};
    m_lot = std::vector<char16_t>(kMargePrefixeMot);
    m_jetons = std::vector<Jeton>(1);
}

void MoteurComptage::fusionner(MoteurComptage &&suivant)
{
    // Both texts are counted to the end: nothing waits in a batch or among the raw pieces.
    Q_ASSERT(m_brutes.table.taille() == 0 && m_nombreJetons == 0 && m_tailleLot == 0);
    Q_ASSERT(suivant.m_brutes.table.taille() == 0 && suivant.m_nombreJetons == 0);
    m_mots.fusionner(std::move(suivant.m_mots));
    m_caracteresMots += suivant.m_caracteresMots;
    suivant.m_caracteresMots = 0;
    m_motsLus += suivant.m_motsLus;
    suivant.m_motsLus = 0;
    m_sequences.invalides += suivant.m_sequences.invalides;
    m_sequences.multiOctets += suivant.m_sequences.multiOctets;
    suivant.m_sequences = {};
}

void MoteurComptage::setAnnulation(const DrapeauAnnulation *annulation)
{
    m_annulation = annulation;
    m_mots.setAnnulation(annulation);
    m_brutes.table.setAnnulation(annulation);
}
