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
#include <cstdlib>

namespace
{

// Prints what the command line asks for, when it asks only that; returns the exit status then,
// or -1 when the program is to start, having said which files it leaves out.
int repondre(const LigneDeCommande &ligne)
{
    switch (ligne.action()) {
    case LigneDeCommande::Action::Demarrer:
        std::fputs(ligne.avertissement().toLocal8Bit().constData(), stderr);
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

// What the command line was found to be wrong for, before the application took out its own
// options: said, and the program ended with a failure, where the application cannot start (no
// display) to tell whether those options were Qt's.
// What Qt says meanwhile is kept, and said once the application is up.
QByteArray g_erreurAvantQt;
QByteArray g_messagesDeQt;

// Where the application cannot start (no display, no platform plugin), Qt's last word would
// abort the program, with a core dump where they are kept: what Qt said is told, then what was
// wrong with the command line, and the program ends with a failure.
void sansDisplay(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    g_messagesDeQt += (message + u'\n').toLocal8Bit();
    if (type == QtFatalMsg) {
        std::fputs(g_messagesDeQt.constData(), stderr);
        std::fputs(g_erreurAvantQt.constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    reglerTas();
    QCoreApplication::setApplicationName(QStringLiteral("mots"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTS_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("mots.github.io"));

    // --help, --version and a wrong option answer without a display, whatever Qt options come
    // with them. Options unknown here may be Qt's own (-platform, -style...): the
    // application takes those out first, and where it cannot start, they are told as wrong.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const LigneDeCommande avant(arguments);
    const bool peutEtreQt =
        avant.action() == LigneDeCommande::Action::Erreur && avant.optionsInconnues();
    if (avant.action() != LigneDeCommande::Action::Demarrer && !peutEtreQt)
        return repondre(avant);
    if (peutEtreQt)
        g_erreurAvantQt = avant.texte().toLocal8Bit();
    qInstallMessageHandler(sansDisplay);
    QApplication a(argc, argv);
    qInstallMessageHandler(nullptr);
    std::fputs(g_messagesDeQt.constData(), stderr);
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
