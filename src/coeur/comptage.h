// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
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

#include "coeur/encodage.h"
#include "coeur/frequences.h"
#include "coeur/pairecomptage.h"
#include "coeur/sequencesutf8.h"

#include <memory>
#include <vector>

class DrapeauAnnulation;
class MoteurComptage;

// The places of the keys sorted by count, highest first; equal counts keep the order of first
// occurrence.
std::vector<qsizetype> ordreParCompte(const PaireComptage &paire);

// Counts the words of a text given in one piece or in consecutive pieces: a word cut between two
// pieces is counted once, whole. Call terminer() after the last piece.
class CompteurFrequences
{
public:
    CompteurFrequences();
    ~CompteurFrequences();
    CompteurFrequences(CompteurFrequences &&) noexcept;
    CompteurFrequences &operator=(CompteurFrequences &&) noexcept;

    // Counts a text that is already in lower case.
    void ajouter(QStringView texte);
    // Folds the text to lower case, as QString::toLower() does, while counting it.
    void ajouterEnMinuscules(QStringView texte);
    // Decodes UTF-8 as QStringDecoder does (each byte that starts no valid sequence is a
    // replacement character) and counts it in lower case. Returns how many bytes were used; the
    // rest (a sequence cut by the end of the bytes) must come again at the start of the next
    // call, unless `dernier` says that no bytes follow.
    qsizetype ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier);
    // The same in an encoding of bytes (encodage.h): UTF-8, or a code page, of which every byte
    // is a whole character (all of them are used). A counter reads one encoding, never two.
    qsizetype ajouterOctetsEnMinuscules(QByteArrayView octets, Encodage encodage, bool dernier);
    // Ends the word that the last piece may have left open and counts what is still pending.
    void terminer();
    // Ends a stretch of the text as if the text ended there (the text that comes next, if any,
    // starts at a separator) and marks where its words end: a counter can count stretches of a
    // text that do not follow one another, in the order of the text, and the merge then tells
    // which stretch each word was first met in.
    void finirEtendue();

    // Builds, once for the whole program, the tables that decoding and folding to lower case
    // read. A counter builds them when it first needs them, and waits there meanwhile; a thread
    // that only waits for others to count can build them first.
    static void preparer();

    // Adds the counts of a counter that counted the text that follows this one's, as if this one
    // had counted both texts one after the other; both have been ended with terminer(). The
    // other counter is left empty.
    void fusionner(CompteurFrequences &&suivant);

    // Once the flag is raised, the counting stops with Annulation at its next batch of words;
    // the counter is then only fit to be destroyed.
    void setAnnulation(const DrapeauAnnulation *annulation);

    // The counts, once terminer() has been called.
    PaireComptage mots() const;
    PaireComptage lettres() const;
    // Both tables as the window shows them and the saved files hold them, composed on up to
    // `fils` threads (0: as many as the machine runs at once).
    TableFrequences tableMots(int fils = 0) const;
    TableFrequences tableLettres(int fils = 0) const;
    // Both at once, reading the counts once.
    TablesFrequences tables(int fils = 0) const;

    // Distinct keys held so far (words, and raw pieces not yet cut into words), and the bytes
    // that the counter's tables take.
    qsizetype clesDistinctes() const;
    qint64 octetsOccupes() const;

    // Number of word characters counted so far.
    qint64 nombreCaracteresMots() const;

    // The sequences of the UTF-8 text counted so far (ajouterUtf8EnMinuscules), once
    // terminer() has been called: a byte left open by the end of the text (dernier) is one of
    // the invalid ones.
    SequencesUtf8 sequencesUtf8() const;

    // Forgets everything counted, as a new counter; the flag of setAnnulation() stays.
    void vider();

    // Whether most of the keys read so far were new (a word list, say), judged once enough of
    // them have been read. Several counters then cost little more than one: each meets mostly
    // its own keys.
    bool clesSurtoutNouvelles() const;

private:
    friend class FusionCompteurs;
    // How the counting goes is the engine's, in the core alone.
    std::unique_ptr<MoteurComptage> d;
};

#endif
