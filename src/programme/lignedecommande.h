// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// What the program is asked to do by its command line: start, with or without a file to
// analyse at once, or only tell its usage or its version.
#ifndef MOTS_LIGNEDECOMMANDE_H
#define MOTS_LIGNEDECOMMANDE_H

#include <QString>
#include <QStringList>

class LigneDeCommande
{
public:
    enum class Action {
        Demarrer,
        Aide,    // print texte() on the standard output, and end
        Version, // the same
        Erreur,  // print texte() on the error output, and end with a failure
    };

    // The arguments as the program received them, its own name first.
    explicit LigneDeCommande(const QStringList &arguments);

    Action action() const { return m_action; }
    // The file to analyse at start, as an absolute path (a relative one is taken from the
    // current folder); the last one named, when there are several; empty for none.
    QString fichier() const { return m_fichier; }
    QString texte() const { return m_texte; }
    // With Demarrer, what to say on the error output as the program starts: one line naming
    // the files left out, when several were named; empty otherwise.
    QString avertissement() const { return m_avertissement; }
    // Options that this program does not know were given. They may be those that Qt's
    // application takes for itself (-platform, -style...): only the application tells, once
    // it has taken them out. With --help or --version among them, the answer is given all the
    // same (Aide, Version); otherwise the action is Erreur.
    bool optionsInconnues() const { return m_optionsInconnues; }

private:
    Action m_action = Action::Demarrer;
    QString m_fichier;
    QString m_texte;
    QString m_avertissement;
    bool m_optionsInconnues = false;
};

#endif
