// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A frequency table as the window shows it and a saved file holds it.
#ifndef MOTS_FREQUENCES_H
#define MOTS_FREQUENCES_H

#include "base/tableaux.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <vector>

class DrapeauAnnulation;

// One row per key, by count, highest first; equal counts keep the order of first occurrence.
struct TableFrequences {
    // The text of the saved file: the header line, then "key TAB count CR LF" for each row. It
    // is all that the table holds of its keys and counts; the window's cells show it in place.
    QString texte;
    qsizetype nombreLignes = 0; // the rows after the header line
    qint64 occurrences = 0;     // the sum of the rows' counts

    // Where rows 0, kPasReperes, 2 * kPasReperes... start in the text: a walk through some of
    // the rows starts at the last of these before them.
    static constexpr qsizetype kPasReperes = 1 << 12;
    std::vector<qsizetype> reperes;
    // Where each row starts in the text, for the window's cells, which read any row at once:
    // the low 32 bits of the place, the rest given by the mark of the row's stretch, for a
    // stretch holds fewer than 2^32 characters; where one holds more (keys of billions of
    // characters), the whole places, in debutsLongs.
    std::vector<quint32> debutsCourts;
    std::vector<qsizetype> debutsLongs;
    // Where each run of rows of equal counts starts.
    std::vector<int> debutsComptes;
    // The rows sorted by their keys, as QString::compare() orders them (ordrecles.h), where
    // that was worked out; empty otherwise.
    std::vector<int> ordreCles;

    qsizetype lignes() const { return nombreLignes; }

    // Where a row starts in the text; for the row past the last, where the text ends.
    qsizetype debutLigne(qsizetype ligne) const
    {
        if (ligne >= nombreLignes)
            return texte.size();
        if (!debutsLongs.empty())
            return debutsLongs[size_t(ligne)];
        return depuisRepere(reperes[size_t(ligne / kPasReperes)], debutsCourts[size_t(ligne)]);
    }
    // The place whose low 32 bits are `bas`, at or after `repere` and less than 2^32 past it.
    static qsizetype depuisRepere(qsizetype repere, quint32 bas)
    {
        return repere + qsizetype(quint32(bas - quint32(repere)));
    }
    // A row's key (it ends at a TAB) and its count's digits (they end at a CR).
    QStringView cle(qsizetype ligne) const
    {
        const QStringView c = compte(ligne);
        const QChar *const debut = texte.constData() + debutLigne(ligne);
        return QStringView(debut, c.data() - 1);
    }
    QStringView compte(qsizetype ligne) const
    {
        const QChar *const fin = texte.constData() + debutLigne(ligne + 1) - 2;
        const QChar *debut = fin;
        while (debut[-1] != u'\t')
            --debut;
        return QStringView(debut, fin);
    }

    // Calls f(cle, compte) for each row, top first, with where the row's key starts (it ends at
    // a TAB, for no key holds one) and where its count's digits start (they end at a CR).
    template <typename F> void parcourirLignes(F f) const { parcourirLignes(0, lignes(), f); }
    // The same for the rows from `debut` up to `fin`, excluded.
    template <typename F> void parcourirLignes(qsizetype debut, qsizetype fin, F f) const
    {
        if (debut >= fin)
            return;
        qsizetype ligne = debut / kPasReperes * kPasReperes;
        const QChar *p = texte.constData() + reperes[size_t(debut / kPasReperes)];
        for (; ligne < fin; ++ligne) {
            const QChar *const cle = p;
            while (*p != u'\t')
                ++p;
            const QChar *const compte = ++p;
            while (*p != u'\n')
                ++p;
            ++p;
            if (ligne >= debut)
                f(cle, compte);
        }
    }
};

// The two tables of an analysis.
struct TablesFrequences {
    TableFrequences mots;
    TableFrequences lettres;
};

// A key and its count, among keys given in the order of their first occurrence.
struct CleComptee {
    const QChar *debut;
    qsizetype longueur;
    qint64 compte;
};
// Keys and their counts, which are all written as the vector is made.
using ClesComptees = VecteurSansValeurInitiale<CleComptee>;

// Sorts the keys by count and writes the table, on up to `fils` threads (0: as many as the
// machine runs at once). A raised flag stops it with Annulation.
TableFrequences composerTable(QLatin1StringView entete, const ClesComptees &cles,
                              const DrapeauAnnulation *annulation = nullptr, int fils = 0);

// The text as QString::toUtf8() gives it, encoded in slices on up to `fils` threads (0: as many
// as the machine runs at once), each slice ending after a line feed: what a save writes.
QByteArray enUtf8(QStringView texte, int fils = 0);

// The places of the counts sorted highest first; equal counts keep their order. A raised flag
// stops it with Annulation.
std::vector<qsizetype> ordreParCompte(const qint64 *comptes, qsizetype nombre,
                                      const DrapeauAnnulation *annulation = nullptr);

// A count written with leading zeros to at least four digits: 7 gives "0007", 12345 "12345".
QString texteCompte(qint64 compte);

#endif
