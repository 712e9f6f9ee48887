// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The counter as the rest of the program sees it: each call goes to the engine
// (moteurcomptage.h).
#include "coeur/comptage.h"

#include "coeur/moteurcomptage.h"

// Forwards the public counter to the engine that each object owns through `d`, so that code
// including comptage.h needs no definition of the engine. Pieces of text go in first, terminer()
// closes the last word, and the counts, tables and figures are then read from that same engine.
// The free function here only unpacks a pair into its array of counts and its length for another
// overload.
std::vector<qsizetype> ordreParCompte(const PaireComptage &paire)
{
    return ordreParCompte(paire.comptes.constData(), paire.taille());
}

CompteurFrequences::CompteurFrequences() : d(std::make_unique<MoteurComptage>()) {}
// Defaulted here, not in the header: deleting through the unique_ptr needs MoteurComptage to be a
// complete type.
CompteurFrequences::~CompteurFrequences() = default;
// Leaves the source with a null `d`. Its forwarding calls, vider() included, would then
// dereference null, so it must be assigned to before it is used again.
CompteurFrequences::CompteurFrequences(CompteurFrequences &&) noexcept = default;
CompteurFrequences &CompteurFrequences::operator=(CompteurFrequences &&) noexcept = default;

void CompteurFrequences::ajouter(QStringView texte)
{
    d->ajouter(texte);
}

void CompteurFrequences::ajouterEnMinuscules(QStringView texte)
{
    d->ajouterEnMinuscules(texte);
}

qsizetype CompteurFrequences::ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier)
{
    return d->ajouterUtf8EnMinuscules(octets, dernier);
}

qsizetype CompteurFrequences::ajouterOctetsEnMinuscules(QByteArrayView octets, Encodage encodage,
                                                        bool dernier)
{
    return d->ajouterOctetsEnMinuscules(octets, encodage, dernier);
}

void CompteurFrequences::terminer()
{
    d->terminer();
}

void CompteurFrequences::finirEtendue()
{
    d->finirEtendue();
}

void CompteurFrequences::preparer()
{
    // Static, so a thread can call it without a counter.
    MoteurComptage::preparer();
}

void CompteurFrequences::fusionner(CompteurFrequences &&suivant)
{
    // Moves from the engine itself, not from the pointer: `suivant.d` stays non-null.
    d->fusionner(std::move(*suivant.d));
}

void CompteurFrequences::setAnnulation(const DrapeauAnnulation *annulation)
{
    d->setAnnulation(annulation);
}

PaireComptage CompteurFrequences::mots() const
{
    return d->mots();
}

PaireComptage CompteurFrequences::lettres() const
{
    return d->lettres();
}

TableFrequences CompteurFrequences::tableMots(int fils) const
{
    return d->tableMots(fils);
}

TableFrequences CompteurFrequences::tableLettres(int fils) const
{
    return d->tableLettres(fils);
}

TablesFrequences CompteurFrequences::tables(int fils) const
{
    return d->tables(fils);
}

qsizetype CompteurFrequences::clesDistinctes() const
{
    return d->clesDistinctes();
}

qint64 CompteurFrequences::octetsOccupes() const
{
    return d->octetsOccupes();
}

bool CompteurFrequences::clesSurtoutNouvelles() const
{
    return d->clesSurtoutNouvelles();
}

qint64 CompteurFrequences::nombreCaracteresMots() const
{
    return d->nombreCaracteresMots();
}

SequencesUtf8 CompteurFrequences::sequencesUtf8() const
{
    return d->sequencesUtf8();
}

void CompteurFrequences::vider()
{
    // Read before the assignment below destroys the engine that holds it. The new engine is built
    // first, so if that throws, the old counts remain.
    const DrapeauAnnulation *const annulation = d->annulation();
    d = std::make_unique<MoteurComptage>();
    d->setAnnulation(annulation);
}
