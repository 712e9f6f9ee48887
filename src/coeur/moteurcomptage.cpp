// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How a text is counted.
//
// The loader hands the counter a text block after block (chargement.cpp). UTF-8 text, the usual
// case, goes through MoteurComptage::ajouterUtf8EnMinuscules; UTF-16 text (decoded from UTF-16
// or UTF-32 files) through ajouterEnMinuscules. Both end in the same place: words, written as
// UTF-16 units one after the other into a batch (m_lot), each ended by a token (Jeton) that says
// where it ends and how often it counts. A full batch (kJetonsParLot tokens) is counted at once:
// first every token's hash, then each word into the table of words, whose slots are read a few
// words ahead, so that the fetches from memory overlap.
//
// UTF-8 bytes take one of three ways (Voie):
// - Pieces, at first. The bytes are cut 32 at a time (separateurs.h: SSE2, or a portable loop)
//   at their ASCII separators only: an ASCII byte is always a character of its own, so cutting
//   there needs no decoding, and a byte at or above 0x80 never ends a piece. These raw pieces
//   are counted as they are, bytes and all, in a table of their own (m_brutes), in stretches
//   short enough to stay in the cache. Real text repeats its pieces: each distinct piece is
//   decoded, folded to lower case and cut into words once, when the pieces are poured out
//   (verserPieces), and its words count as often as the piece did. The order of first
//   occurrence holds: the pieces come out in theirs, and the words of a piece in order.
// - Coulee, for one piece longer than kPieceLongue bytes (64 KiB), or a word that UTF-16 text
//   left open: the pieces so far are poured out, then that piece alone goes straight to the
//   words, byte after byte, so that a text without separators needs no more memory than its
//   words. Shorter long pieces (a rule of "_____", a long number) are counted raw like any other.
// - Directe, for the rest of a text on which raw pieces stop paying (piecesSansProfit), judged
//   after each stretch on the pieces since the last versement, so that where the blocks of the
//   text end changes nothing: a text whose pieces are mostly new (a word list, lines spaced with
//   no-break spaces) or often too long. It goes straight to the words, one character at a time.
//
// Decoding and folding (convertirUtf8, ajouterUniteEnMinuscule) follow QStringDecoder and
// QString::toLower() exactly, from tables over the 65536 units built once (tablesunicode.h).
//
// Where the engine lies:
// - moteurcomptage.cpp, here: writing words into the batch and counting it, the UTF-16 ways,
//   the ends of stretches, ending and merging a counter;
// - moteurutf8.cpp: the UTF-8 ways, from decoding straight to the words to the raw pieces;
// - moteurcomptage_p.h: what both share, the batch's margins and the steps run for every
//   character, which each scan inlines;
// - tablesunicode.h: the tables that decoding and folding read;
// - composition.cpp: the tables of words and letters composed from the counts;
// - comptage.cpp: CompteurFrequences, which hands each call to the engine.
//
// Words of the code:
// - piece (Piece): a run of bytes between two ASCII separators, counted raw;
// - jeton (Jeton): the end of a word in the batch, with its weight and, once counted, its hash;
// - lot: the batch of words read and not yet counted;
// - etendue: a stretch of text scanned at once, for which the batch has room;
// - empreinte: a hash; case: a slot of a hash table (tablemots.h); prefixe: a key's first 16
//   bytes, kept in its slot;
// - lire en avance: prefetch;
// - couler: to send a piece straight to the words; verser: to pour the raw pieces out, each cut
//   into words that count as often as it did.
#include "coeur/moteurcomptage_p.h"

#include "coeur/fusiontable.h"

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

void MoteurComptage::ajouter(QStringView texte)
{
    finirUtf8();
    const TablesUnicode &t = TablesUnicode::instance();
    for (qsizetype i = 0; i < texte.size(); i += qsizetype(kEtendue)) {
        const QStringView etendue = texte.mid(i, qsizetype(kEtendue));
        Ecriture e = ouvrir(size_t(etendue.size()));
        for (const QChar c : etendue) {
            const char16_t u = c.unicode();
            if (u < 128 ? t.asciiMot[u] != 0 : (t.drapeaux[u] & TablesUnicode::Mot) != 0)
                ajouterCaractere(e, u);
            else
                separer(e);
        }
        fermer(e);
    }
}

void MoteurComptage::ajouterEnMinuscules(QStringView texte)
{
    finirUtf8();
    const TablesUnicode &t = TablesUnicode::instance();
    for (qsizetype i = 0; i < texte.size(); i += qsizetype(kEtendue)) {
        const QStringView etendue = texte.mid(i, qsizetype(kEtendue));
        // A unit folds to at most three.
        Ecriture e = ouvrir(3 * size_t(etendue.size()));
        for (const QChar c : etendue)
            ajouterUniteEnMinuscule(t, e, c.unicode());
        fermer(e);
    }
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

void MoteurComptage::finirEtendue()
{
    // The stretch's last piece or word is whole.
    ajouterUtf8EnMinuscules({}, true);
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
    ajouterUtf8EnMinuscules({}, true);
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
}

void MoteurComptage::setAnnulation(const DrapeauAnnulation *annulation)
{
    m_annulation = annulation;
    m_mots.setAnnulation(annulation);
    m_brutes.table.setAnnulation(annulation);
}
