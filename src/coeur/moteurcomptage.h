// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The engine behind CompteurFrequences: how a text is counted.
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
// A single-byte code page (ajouterOctetsEnMinuscules with Encodage::Windows1252, encodage.h)
// takes the same three ways: a byte below 0x80 is the same character in it as in UTF-8, so its
// raw pieces end at the same separators; only a distinct piece's decoding differs
// (convertirPageDeCode, windows1252.h).
//
// Where the engine lies:
// - moteurcomptage.h, here: the engine's state and steps, internal to the counting core;
// - moteuretendues.cpp: how counting ends: a stretch, the whole count, two counters merged;
// - moteurlot.cpp: writing words into the batch and counting it, where both ways end;
// - moteurutf16.cpp: the UTF-16 ways;
// - moteurutf8.cpp: the UTF-8 ways, from decoding straight to the words to the raw pieces, which
//   Windows-1252 takes too;
// - moteurcomptage_p.h: what both share, the batch's margins and the steps run for every
//   character, which each scan inlines;
// - tablesunicode.h: the tables that decoding and folding read;
// - moteurcomposition.cpp: the tables of words and letters composed from the counts;
// - comptage.cpp: CompteurFrequences, which hands each call to the engine.
//
// Words of the code:
// - piece (Piece): a run of bytes between two ASCII separators, counted raw;
// - jeton (Jeton): the end of a word in the batch, with its weight and, once counted, its hash;
// - lot: the batch of words read and not yet counted;
// - etendue: a stretch of text scanned at once, for which the batch has room (kEtendue); and,
//   for finirEtendue() and the merge, a stretch of the text that a counter counted on its own
//   (one of the loader's ranges), whose new keys are marked where they end;
// - empreinte: a hash; case: a slot of a hash table (tablemots.h); prefixe: a key's first 16
//   bytes, kept in its slot;
// - lire en avance: prefetch;
// - couler: to send a piece straight to the words; verser: to pour the raw pieces out, each cut
//   into words that count as often as it did.
#ifndef MOTS_MOTEURCOMPTAGE_H
#define MOTS_MOTEURCOMPTAGE_H

#include "coeur/encodage.h"
#include "coeur/frequences.h"
#include "coeur/pairecomptage.h"
#include "coeur/sequencesutf8.h"
#include "coeur/tablemots.h"
#include "coeur/tablesunicode.h"

#include <vector>

class MoteurComptage
{
public:
    void ajouter(QStringView texte);
    void ajouterEnMinuscules(QStringView texte);
    qsizetype ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier);
    qsizetype ajouterOctetsEnMinuscules(QByteArrayView octets, Encodage encodage, bool dernier);
    void terminer();
    void finirEtendue();
    // Once ended: for each stretch that finirEtendue() ended, in order, the number of words
    // first met up to its end; the words met after the last of them end the list.
    std::vector<qsizetype> finsEtendues() const;
    void fusionner(MoteurComptage &&suivant);
    void setAnnulation(const DrapeauAnnulation *annulation);
    const DrapeauAnnulation *annulation() const { return m_annulation; }
    static void preparer() { TablesUnicode::instance(); }

    PaireComptage mots() const;
    PaireComptage lettres() const;
    // The distinct words in the order of their first occurrence, with their counts.
    ClesComptees clesEnOrdre(int fils) const;
    TableFrequences tableMots(int fils) const;
    TableFrequences tableLettres(int fils) const;
    TablesFrequences tables(int fils) const;
    qsizetype clesDistinctes() const { return m_mots.taille() + m_brutes.table.taille(); }
    qint64 octetsOccupes() const { return m_mots.octets() + m_brutes.table.octets(); }
    qint64 nombreCaracteresMots() const { return m_caracteresMots; }
    SequencesUtf8 sequencesUtf8() const { return m_sequences; }
    bool clesSurtoutNouvelles() const;

private:
    friend class FusionCompteurs;
    // Where the bytes of UTF-8 text go.
    enum class Voie {
        Pieces,  // cut at ASCII separators; the raw pieces are counted as they are
        Coulee,  // the open piece, too long to count raw, goes straight to the words
        Directe, // the whole rest of the text goes straight to the words
    };
    // The tables from the words in the order of their first occurrence.
    TableFrequences composerMots(const ClesComptees &cles, int fils) const;
    TableFrequences composerLettres(const ClesComptees &mots, int fils) const;
    using Prefixe = tablemots::Prefixe;
    // A word read but not yet counted: where its units end in m_lot, how often it counts, then
    // its hash. The words lie one after the other in m_lot, so each starts where the one before
    // ends.
    struct Jeton {
        size_t fin;
        qint64 poids;
        quint64 empreinte;
        Prefixe prefixe;
    };
    // A raw piece of UTF-8 text read but not yet counted.
    struct Piece {
        const char *debut;
        qsizetype longueur;
        quint64 empreinte;
        Prefixe prefixe;
    };
    // A piece too long to count raw, met while cutting.
    struct PieceLongue {
        const char *debut = nullptr;
        const char *fin = nullptr;
    };

    // Where the scan writes: kept in locals while a stretch of text is scanned.
    struct Ecriture {
        char16_t *base;     // m_lot's units
        char16_t *fin;      // end of the units in use
        char16_t *debutMot; // start of the open word
        Jeton *jeton;       // where the next word read goes
        qint64 poids;       // how often the words read now count
    };
    Ecriture ouvrir(size_t unitesMax);
    void fermer(const Ecriture &e);
    static void ajouterCaractere(Ecriture &e, char16_t unite) { *e.fin++ = unite; }
    inline void separer(Ecriture &e);
    void finirMot(); // ends the open word, if any
    inline void ajouterUniteEnMinuscule(const TablesUnicode &t, Ecriture &e, char16_t unite);
    // Decodes, folds and cuts the bytes into words one character at a time, in the encoding of
    // the bytes (m_encodage): UTF-8 or a code page; returns the bytes used.
    qsizetype convertir(QByteArrayView octets, bool dernier)
    {
        return pageDeCode(m_encodage) ? convertirPageDeCode(octets)
                                      : convertirUtf8(octets, dernier);
    }
    qsizetype convertirUtf8(QByteArrayView octets, bool dernier);
    qsizetype convertirPageDeCode(QByteArrayView octets);
    // Both kinds of bytes take the same ways: their ASCII bytes are the same characters.
    qsizetype ajouterOctets(QByteArrayView octets, bool dernier);
    // Counts the words in m_lot, each as often as its weight says.
    void compterLot();

    // Whether counting raw pieces has stopped paying, so that the rest of the text had better
    // go straight to the words.
    bool piecesSansProfit() const;
    // Cuts the bytes into raw pieces, up to their end or up to the first piece too long to count
    // raw, which it returns: the cutting stops after it.
    PieceLongue decouperPieces(const char *debut, const char *fin);
    // Counts the pieces read; their bytes can be read up to finLisible.
    void compterPieces(const char *finLisible);
    void compterPieceSeule(const char *debut, qsizetype longueur);
    // Cuts each distinct piece into words, in the order of first occurrence; its words count as
    // often as it did.
    void verserPieces();
    // The ends of stretches that lie at the first `versees` raw pieces are counted in words: the
    // words of those pieces, and all before them, are counted first.
    void placerFinsEtendues(qsizetype versees);
    // The bytes of m_report go straight to the words, the open word left open unless the piece
    // is finished.
    void couler(bool finie);
    void finirUtf8();

    // Words are counted in batches, so that the hash table can be read ahead of use.
    std::vector<char16_t> m_lot{std::vector<char16_t>(1024)}; // the words read, the open one last
    size_t m_tailleLot = 0;                                   // units in use in m_lot
    size_t m_debutMot = 0;                                    // where the open word starts
    std::vector<Jeton> m_jetons{std::vector<Jeton>(256)};     // the first m_nombreJetons in use
    size_t m_nombreJetons = 0;
    qint64 m_poids = 1; // how often the words read now count
    qint64 m_caracteresMots = 0;
    qint64 m_motsLus = 0;      // words counted, each as often as it counts
    SequencesUtf8 m_sequences; // of the UTF-8 decoded, each as often as it counts
    TableMots<char16_t> m_mots;
    const DrapeauAnnulation *m_annulation = nullptr;

    // The way of the raw pieces: those cut and not yet counted, the table they are counted in,
    // and what tells whether they still pay.
    struct Brutes {
        std::vector<Piece> pieces; // the first `nombre` are read but not counted yet
        size_t nombre = 0;
        const char *ouverte = nullptr; // the open piece, while bytes are cut
        TableMots<char> table;
        qint64 lues = 0;                  // pieces counted
        qint64 depuisVersement = 0;       // pieces counted in the table
        qint64 octetsDepuisVersement = 0; // their bytes
        qint64 coulees = 0;               // pieces too long to count raw
    };

    Voie m_voie = Voie::Pieces;
    Encodage m_encodage = Encodage::Utf8; // of the bytes counted: UTF-8 or a code page
    std::vector<char> m_report;           // a piece left open by the end of the last bytes
    Brutes m_brutes;

    // Where each stretch ended: in words counted, or, while the raw pieces that it ended after
    // wait to be cut into words, in raw pieces. Those in raw pieces are the last ones, from
    // m_premiereFinBrute on.
    struct FinEtendue {
        qsizetype apres;
        bool brute;
    };
    std::vector<FinEtendue> m_finsEtendues;
    size_t m_premiereFinBrute = 0;
};

#endif
