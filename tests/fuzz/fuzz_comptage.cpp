// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Arbitrary bytes, read in blocks of a size the input picks, must be read in the encoding that
// the reference picks (UTF-8, or Windows-1252 where they are not UTF-8) and count exactly as the
// whole text decoded at once by the reference decoder and counted by the plain reference scan;
// counted on as many threads, in ranges of the size, that the input picks, they must give the same
// tables, byte for byte.
#include "coeur/comptage.h"
#include "lecture/chargement.h"
#include "lecture/chargementparallele.h"
#include "reference.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

static void exiger(bool condition, const char *quoi, const QString &detail = QString())
{
    if (condition)
        return;
    std::fprintf(stderr, "mismatch: %s\n%s\n", quoi, qPrintable(detail));
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    if (taille < 2)
        return 0;
    // The first byte picks the block size: 1 to 64 bytes, or a large block; the second the
    // number of threads, 1 to 16, and the size of the ranges, from 16 to 240 bytes, or the
    // default (smaller ranges, a counter each, would slow every run down for little: the
    // differential test tries every size from one byte up).
    const qint64 tailleBloc =
        donnees[0] == 0xFF ? ChargeurTexte::kTailleBlocParDefaut : 1 + donnees[0] % 64;
    const int fils = 1 + (donnees[1] & 0x0F);
    const qint64 tailleRange = (donnees[1] >> 4) * 16;
    QByteArray octets(reinterpret_cast<const char *>(donnees + 2), qsizetype(taille - 2));

    const QString minuscules = decoderReference(octets).toLower();
    const Reference r = compterReference(minuscules);
    const QString motsAttendus = decrire(r.mots, r.ordreMots);
    const QString lettresAttendues = decrire(r.lettres, r.ordreLettres);

    QBuffer source(&octets);
    source.open(QIODevice::ReadOnly);
    CompteurFrequences blocs;
    Encodage encodageBlocs = Encodage::Utf8;
    exiger(ChargeurTexte(tailleBloc).charger(source, blocs, {}, -1, &encodageBlocs) ==
               ChargeurTexte::Issue::Lu,
           "load");
    exiger((encodageBlocs == Encodage::Windows1252) == referenceHorsUtf8(octets),
           "the encoding read in blocks");
    const QString motsBlocs = decrire(blocs.mots());
    exiger(motsBlocs == motsAttendus, "words read in blocks",
           motsBlocs + QStringLiteral("---\n") + motsAttendus);
    exiger(decrire(blocs.lettres()) == lettresAttendues, "letters read in blocks");

    qint64 somme = 0;
    for (const qint64 n : blocs.lettres().comptes)
        somme += n;
    exiger(somme == blocs.nombreCaracteresMots(), "letters against word characters");
    exiger(somme == r.caracteresMots, "word characters against the reference");

    ChargeurParallele chargeur(fils);
    chargeur.setTailleRange(tailleRange);
    chargeur.setTailleBloc(tailleBloc);
    CompteurFrequences parallele;
    Encodage encodageParallele = Encodage::Utf8;
    exiger(chargeur.charger(ChargeurParallele::lectureMemoire(octets), octets.size(), parallele, {},
                            &encodageParallele) == ChargeurTexte::Issue::Lu,
           "load on several threads");
    exiger(encodageParallele == encodageBlocs, "the encoding on several threads");
    // The same keys with the same counts in the same order of first occurrence make the same
    // tables.
    exiger(decrire(parallele.mots()) == motsBlocs, "words on several threads");
    exiger(decrire(parallele.lettres()) == lettresAttendues, "letters on several threads");
    exiger(parallele.nombreCaracteresMots() == blocs.nombreCaracteresMots(),
           "word characters on several threads");

    // The text already in lower case, given whole, as calculeFq counts it.
    CompteurFrequences texte;
    texte.ajouter(minuscules);
    texte.terminer();
    exiger(decrire(texte.mots()) == motsAttendus, "words of the lower-case text");
    exiger(decrire(texte.lettres()) == lettresAttendues, "letters of the lower-case text");
    return 0;
}
