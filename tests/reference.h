// A deliberately plain count of words and letters, the yardstick of the tests: the whole text
// at once, in ordered maps, with the word rule written out character by character.
#ifndef MOTS_TESTS_REFERENCE_H
#define MOTS_TESTS_REFERENCE_H

#include "comptage.h"

#include <QMap>
#include <QString>
#include <QStringList>

struct Reference {
    QMap<QString, qint64> mots;
    QStringList ordreMots;
    QMap<QString, qint64> lettres;
    QStringList ordreLettres;
    qint64 caracteresMots = 0;
};

inline bool referenceEstMot(QChar c)
{
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'_');
}

inline void referenceCompter(QMap<QString, qint64> &compte, QStringList &ordre, const QString &cle)
{
    if (!compte.contains(cle))
        ordre << cle;
    ++compte[cle];
}

inline Reference compterReference(const QString &texte)
{
    Reference r;
    QString mot;
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && referenceEstMot(texte.at(i))) {
            mot += texte.at(i);
            continue;
        }
        if (mot.isEmpty())
            continue;
        referenceCompter(r.mots, r.ordreMots, mot);
        for (const QChar c : mot)
            referenceCompter(r.lettres, r.ordreLettres, QString(c));
        r.caracteresMots += mot.size();
        mot.clear();
    }
    return r;
}

// "key count" lines, in order, for readable comparisons.
inline QString decrire(const PaireComptage &p)
{
    QString s;
    for (qsizetype i = 0; i < p.taille(); ++i)
        s += p.cles.at(i) + u' ' + QString::number(p.comptes.at(i)) + u'\n';
    return s;
}

inline QString decrire(const QMap<QString, qint64> &compte, const QStringList &ordre)
{
    QString s;
    for (const QString &cle : ordre)
        s += cle + u' ' + QString::number(compte.value(cle)) + u'\n';
    return s;
}

#endif
