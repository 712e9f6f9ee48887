// Word and letter counting, free of any widget.
//
// A word is a maximal run of word characters: a single UTF-16 unit that is a letter or a number
// of any kind, a combining mark, or the underscore. A unit of a surrogate pair is never a word
// character, so a character outside the basic plane separates words. Every character of a word
// is a letter.
#ifndef MOTS_COMPTAGE_H
#define MOTS_COMPTAGE_H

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

// A count written with leading zeros to at least four digits: 7 gives "0007", 12345 "12345".
QString texteCompte(qint64 compte);

// True when the UTF-16 unit is a word character.
bool estCaractereMot(char16_t unite);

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
    // Ends the word that the last piece may have left open.
    void terminer();

    PaireComptage mots() const;
    PaireComptage lettres() const;

    // Number of word characters counted so far.
    qint64 nombreCaracteresMots() const { return m_caracteresMots; }

private:
    struct Case {
        quint64 empreinte;
        qint32 index; // -1 for an empty slot
    };

    void ajouterCaractere(char16_t unite)
    {
        m_mot.push_back(unite);
        m_empreinte = (m_empreinte ^ unite) * 0x100000001b3ULL;
    }
    void finirMot();
    void agrandirTable();

    std::vector<char16_t> m_mot; // the word being read
    quint64 m_empreinte;         // running hash of m_mot
    qint64 m_caracteresMots = 0;

    std::vector<Case> m_table; // open addressing, a power of two in size
    QList<QString> m_cles;
    QList<qint64> m_comptes;
};

#endif
