// Word and letter counting, free of any widget.
//
// A word is a maximal run of word characters: a single UTF-16 unit that is a letter or a number
// of any kind, a combining mark, or the underscore. A unit of a surrogate pair is never a word
// character, so a character outside the basic plane separates words. Every character of a word
// is a letter.
#ifndef MOTS_COMPTAGE_H
#define MOTS_COMPTAGE_H

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include "frequences.h"
#include "tablemots.h"

#include <cstdint>
#include <vector>

// Keys with their counts, in the order of their first occurrence in the text.
struct PaireComptage {
    QList<QString> cles;
    QList<qint64> comptes; // comptes[i] is the count of cles[i]

    qsizetype taille() const { return cles.size(); }
};

// The places of the keys sorted by count, highest first; equal counts keep the order of first
// occurrence.
std::vector<qsizetype> ordreParCompte(const PaireComptage &paire);

// Counts the words of a text given in one piece or in consecutive pieces: a word cut between two
// pieces is counted once, whole. Call terminer() after the last piece.
class CompteurFrequences
{
public:
    CompteurFrequences();

    // Counts a text that is already in lower case.
    void ajouter(QStringView texte);
    // Folds the text to lower case, as QString::toLower() does, while counting it.
    void ajouterEnMinuscules(QStringView texte);
    // Decodes UTF-8 as QStringDecoder does (each byte that starts no valid sequence is a
    // replacement character) and counts it in lower case. Returns how many bytes were used; the
    // rest (a sequence cut by the end of the bytes) must come again at the start of the next
    // call, unless `dernier` says that no bytes follow.
    qsizetype ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier);
    // Ends the word that the last piece may have left open and counts what is still pending.
    void terminer();

    // Once the flag is raised, the counting stops with Annulation at its next batch of words;
    // the counter is then only fit to be destroyed.
    void setAnnulation(const DrapeauAnnulation *annulation)
    {
        m_annulation = annulation;
        m_mots.setAnnulation(annulation);
        m_brutes.setAnnulation(annulation);
    }

    // The counts, once terminer() has been called.
    PaireComptage mots() const;
    PaireComptage lettres() const;
    // Both tables as the window shows them and the saved files hold them.
    TableFrequences tableMots() const;
    TableFrequences tableLettres() const;

    // Distinct keys held so far (words, and raw pieces not yet cut into words), and the bytes
    // that the counter's tables take.
    qsizetype clesDistinctes() const { return m_mots.taille() + m_brutes.taille(); }
    qint64 octetsOccupes() const { return m_mots.octets() + m_brutes.octets(); }

    // Number of word characters counted so far.
    qint64 nombreCaracteresMots() const { return m_caracteresMots; }

private:
    using Prefixe = tablemots::Prefixe;
    // A word read but not yet counted: where its units end in m_lot, then its hash. The words
    // lie one after the other in m_lot, so each starts where the one before ends.
    struct Jeton {
        size_t fin;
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

    struct Tables;
    static const Tables &tables();

    // Where the scan writes: kept in locals while a stretch of text is scanned.
    struct Ecriture {
        char16_t *base;     // m_lot's units
        char16_t *fin;      // end of the units in use
        char16_t *debutMot; // start of the open word
        Jeton *jeton;       // where the next word read goes
    };
    Ecriture ouvrir(size_t unitesMax);
    void fermer(const Ecriture &e);
    static void ajouterCaractere(Ecriture &e, char16_t unite) { *e.fin++ = unite; }
    inline void separer(Ecriture &e);
    void finirMot(); // ends the open word, if any
    void ajouterUniteEnMinuscule(const Tables &t, Ecriture &e, char16_t unite);
    // Decodes, folds and cuts UTF-8 into words one character at a time; returns the bytes used.
    qsizetype convertirUtf8(QByteArrayView octets, bool dernier);
    // Counts the words in m_lot, each once or as often as `poids` says.
    void compterLot(const qint64 *poids = nullptr);

    // UTF-8 text is first cut at its ASCII separators only, and these raw pieces are counted as
    // they are; each distinct piece is decoded, folded and cut into words once, at the end.
    void decouperPieces(const char *debut, const char *fin);
    void compterPieces();
    void compterPieceSeule(const char *debut, qsizetype longueur);
    void verserPieces();
    // A piece longer than this goes to the words as it is read, not through the pieces, so
    // that a text with few ASCII separators needs no more memory than its words.
    static constexpr qsizetype kPieceLongue = 64;
    void couler(bool finie);
    void finirUtf8();

    // Words are counted in batches, so that the hash table can be read ahead of use.
    std::vector<char16_t> m_lot; // the words read but not counted yet, the open word last
    size_t m_tailleLot = 0;      // units in use in m_lot
    size_t m_debutMot = 0;       // where the open word starts in m_lot
    std::vector<Jeton> m_jetons; // the first m_nombreJetons are in use
    size_t m_nombreJetons = 0;
    bool m_compterSiPlein = true; // a full batch is counted at once
    qint64 m_caracteresMots = 0;
    TableMots<char16_t> m_mots;
    const DrapeauAnnulation *m_annulation = nullptr;

    std::vector<Piece> m_pieces; // the first m_nombrePieces are read but not counted yet
    size_t m_nombrePieces = 0;
    std::vector<char> m_report;         // a piece left open by the end of the last bytes
    bool m_enFlux = false;              // the open piece goes straight to the words
    const char *m_debutPiece = nullptr; // the open piece, while bytes are cut
    const char *m_finLisible = nullptr; // the end of the bytes that the pieces lie in
    TableMots<char> m_brutes;
    qint64 m_piecesLues = 0;            // pieces counted
    qint64 m_piecesDepuisVersement = 0; // pieces counted in m_brutes
    qint64 m_coulees = 0;               // pieces too long to count
    bool m_direct = false;              // the bytes go straight to the words
};

#endif
