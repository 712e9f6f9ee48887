// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/memoire.h"
#include "base/parallele.h"
#include "fenetre/mots.h"
#include "programme/lignedecommande.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace
{

// Prints what the command line asks for, when it asks only that; returns the exit status then,
// or -1 when the program is to start.
int repondre(const LigneDeCommande &ligne)
{
    switch (ligne.action()) {
    case LigneDeCommande::Action::Demarrer:
        return -1;
    case LigneDeCommande::Action::Aide:
    case LigneDeCommande::Action::Version:
        std::fputs(ligne.texte().toLocal8Bit().constData(), stdout);
        return 0;
    case LigneDeCommande::Action::Erreur:
        std::fputs(ligne.texte().toLocal8Bit().constData(), stderr);
        return 1;
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    reglerTas();
    QCoreApplication::setApplicationName(QStringLiteral("mots"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTS_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("mots.github.io"));

    // --help, --version and a wrong option answer without a display. Qt's own options
    // (-platform, -style...) wait for the application, which takes them out first.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const LigneDeCommande avant(arguments);
    if (avant.action() != LigneDeCommande::Action::Demarrer && !avant.optionsDeQtSeulement())
        return repondre(avant);

    QApplication a(argc, argv);
    // Under a tight limit on the user's threads, Qt's own pool keeps to part of what the team
    // leaves it: where Qt's painting could start none of its threads, it would wait for ever.
    if (filsPermis() < QThread::idealThreadCount())
        QThreadPool::globalInstance()->setMaxThreadCount(kReserveFilsDeQt / 2);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.mots.Mots"));
    const LigneDeCommande ligne(QCoreApplication::arguments());
    if (const int statut = repondre(ligne); statut >= 0)
        return statut;

    mots w;
    w.show();
    if (!ligne.fichier().isEmpty()) {
        // Once the window is up, as if the file had been chosen in its dialog.
        QTimer::singleShot(0, &w, [&w, fichier = ligne.fichier()] { w.chargerFichier(fichier); });
    }
    return a.exec();
}
