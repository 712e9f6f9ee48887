// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// A fresh temporary folder for a test, with small files written and read in it.
#ifndef MOTS_TESTS_DOSSIER_H
#define MOTS_TESTS_DOSSIER_H

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DossierEssai : public QTemporaryDir
{
public:
    // Writes the file and returns its full path; a fixture that cannot be written ends the run.
    QString ecrire(const QString &nom, const QByteArray &octets) const
    {
        const QString chemin = filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size())
            qFatal("cannot write the fixture %s", qPrintable(chemin));
        return chemin;
    }

    QByteArray lire(const QString &nom) const
    {
        QFile f(filePath(nom));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    // Every entry of the folder, hidden ones too, sorted by name.
    QStringList contenu() const
    {
        return QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

#endif
