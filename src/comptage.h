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

// A count written with leading zeros to at least four digits: 7 gives "0007", 12345 "12345".
QString texteCompte(qint64 compte);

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
    // replacement character) and counts it in lower case. Returns how many bytes were used: a
    // sequence cut by the end of the bytes is left for the next call, unless `dernier` says
    // that no bytes follow.
    qsizetype ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier);
    // Ends the word that the last piece may have left open and counts what is still pending.
    void terminer();

    // The counts, once terminer() has been called.
    PaireComptage mots() const;
    PaireComptage lettres() const;

    // Number of word characters counted so far.
    qint64 nombreCaracteresMots() const { return m_caracteresMots; }

private:
    // A slot of the hash table: part of a word's hash and the word's number, plus one.
    struct Case {
        quint32 etiquette;
        quint32 numero; // 0 for an empty slot
    };
    // The first eight units of a word, zero beyond its end: most words are no longer.
    struct Prefixe {
        quint64 a;
        quint64 b;
        bool operator==(const Prefixe &o) const { return a == o.a && b == o.b; }
    };
    // A distinct word: its hash, its first units, its count, and where all its units lie in
    // m_texteCles.
    struct Entree {
        quint64 empreinte;
        Prefixe prefixe;
        qint64 compte;
        qsizetype debut;
        qsizetype longueur;
    };
    // A word read but not yet counted: where its units lie in m_lot, then its hash.
    struct Jeton {
        size_t debut;
        size_t longueur;
        quint64 empreinte;
        Prefixe prefixe;
    };

    struct Tables;
    static const Tables &tables();
    static Prefixe lirePrefixe(const char16_t *mot, qsizetype longueur);
    static quint64 calculerEmpreinte(const Prefixe &p, const char16_t *mot, qsizetype longueur);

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
    void ajouterUniteEnMinuscule(const Tables &t, Ecriture &e, char16_t unite);
    void compterLot();
    void compterJeton(const Jeton &jeton);
    void agrandirTable();

    // Words are counted in batches, so that the hash table can be read ahead of use.
    std::vector<char16_t> m_lot; // the words read but not counted yet, the open word last
    size_t m_tailleLot = 0;      // units in use in m_lot
    size_t m_debutMot = 0;       // where the open word starts in m_lot
    std::vector<Jeton> m_jetons; // the first m_nombreJetons are in use
    size_t m_nombreJetons = 0;
    qint64 m_caracteresMots = 0;

    std::vector<Case> m_table;         // open addressing, a power of two in size
    std::vector<Entree> m_entrees;     // in the order of first occurrence
    std::vector<char16_t> m_texteCles; // the distinct words, one after the other
};

#endif
