// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// UTF-16 text (decoded from UTF-16 or UTF-32 files, or given as it is), folded and cut into words
// one unit at a time (moteurcomptage.h tells how a text goes through).
#include "coeur/moteurcomptage_p.h"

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
