// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The engine behind CompteurFrequences: its state and its steps. Internal to the counting core
// (and its tests); moteurcomptage.cpp tells how a text goes through it.
#ifndef MOTS_MOTEURCOMPTAGE_H
#define MOTS_MOTEURCOMPTAGE_H

#include "coeur/comptage.h"
#include "coeur/tablemots.h"
#include "coeur/tablesunicode.h"

#include <vector>

class MoteurComptage
{
public:
    void ajouter(QStringView texte);
    void ajouterEnMinuscules(QStringView texte);
    qsizetype ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier);
    void terminer();
    void finirEtendue();
    // Once ended: for each stretch that finirEtendue() ended, in order, the number of words
    // first met up to its end; the words met after the last of them end the list.
    std::vector<qsizetype> finsEtendues() const;
    void fusionner(MoteurComptage &&suivant);
    void setAnnulation(const DrapeauAnnulation *annulation);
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
    bool clesSurtoutNouvelles() const;

    // Where the bytes of UTF-8 text go.
    enum class Voie {
        Pieces,  // cut at ASCII separators; the raw pieces are counted as they are
        Coulee,  // the open piece, too long to count raw, goes straight to the words
        Directe, // the whole rest of the text goes straight to the words
    };
    Voie voie() const { return m_voie; }

private:
    friend class FusionCompteurs;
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
    // Decodes, folds and cuts UTF-8 into words one character at a time; returns the bytes used.
    qsizetype convertirUtf8(QByteArrayView octets, bool dernier);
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
    qint64 m_motsLus = 0; // words counted, each as often as it counts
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
    std::vector<char> m_report; // a piece left open by the end of the last bytes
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
