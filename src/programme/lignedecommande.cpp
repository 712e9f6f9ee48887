// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "programme/lignedecommande.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace
{

// A file's name as a shell would take it back: bare where it holds nothing that a shell reads
// otherwise, between single quotes where it does. A character that prints nothing of its own
// (a line feed, say) shows as '?', so that the names stay on one line.
QString pourLeShell(const QString &nom)
{
    static const QString sansRisque = QStringLiteral("_@%+=:,./-");
    const QList<uint> points = nom.toUcs4();
    const bool nu = !points.isEmpty() && std::all_of(points.begin(), points.end(), [](uint c) {
        if (c > 0x7f)
            return QChar::isPrint(c) && !QChar::isSpace(c);
        return QChar::isLetterOrNumber(c) || sansRisque.contains(QChar(c));
    });
    if (nu)
        return nom;
    QString cite = QStringLiteral("'");
    for (const uint c : points) {
        if (c == u'\'')
            cite += QStringLiteral("'\\''");
        else if (!QChar::isPrint(c))
            cite += u'?';
        else
            cite += QChar::fromUcs4(c);
    }
    return cite + u'\'';
}

} // namespace

LigneDeCommande::LigneDeCommande(const QStringList &arguments)
{
    QCommandLineParser analyseur;
    // -platform is one option, as Qt's own are written, not -p -l -a...
    analyseur.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    analyseur.setApplicationDescription(
        QStringLiteral("Compte les mots et les lettres d'un texte et montre leurs frequences.\n"
                       "Les tables s'enregistrent a cote du texte, dans <nom>_Talvoro.txt et "
                       "<nom>_FqLettres.txt.\n"
                       "Raccourcis : Ctrl+O ouvre un texte, Ctrl+S enregistre les mots, "
                       "Ctrl+Maj+S les lettres, Ctrl+Q quitte."));
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version."));
    analyseur.addOption(aide);
    analyseur.addOption(version);
    analyseur.addPositionalArgument(
        QStringLiteral("fichier"),
        QStringLiteral("Le texte a analyser des le demarrage. De plusieurs, le dernier, et la "
                       "sortie d'erreur nomme les autres."),
        QStringLiteral("[fichier...]"));

    const bool lue = analyseur.parse(arguments);
    // Options that this parser does not know may be Qt's own (-platform, -style...), which
    // only the application knows and takes out: usage and version need none of them.
    m_optionsInconnues = !lue && !analyseur.unknownOptionNames().isEmpty();
    if (!lue && !(m_optionsInconnues && (analyseur.isSet(aide) || analyseur.isSet(version)))) {
        m_action = Action::Erreur;
        m_texte =
            analyseur.errorText() + u'\n' +
            QStringLiteral("Essayez \"%1 --help\".\n").arg(QCoreApplication::applicationName());
    } else if (analyseur.isSet(aide)) {
        m_action = Action::Aide;
        // Without an application yet, Qt cannot name the program in its usage line.
        m_texte = analyseur.helpText().replace(QStringLiteral("<executable_name>"),
                                               QFileInfo(arguments.value(0)).fileName());
    } else if (analyseur.isSet(version)) {
        m_action = Action::Version;
        m_texte = QCoreApplication::applicationName() + u' ' +
                  QCoreApplication::applicationVersion() + u'\n';
    } else {
        const QStringList fichiers = analyseur.positionalArguments();
        if (!fichiers.isEmpty() && !fichiers.last().isEmpty())
            m_fichier = QFileInfo(fichiers.last()).absoluteFilePath();
        // One text is analysed: whoever names several (mots *.txt) learns which are not.
        if (fichiers.size() > 1) {
            QStringList laisses;
            for (qsizetype i = 0; i + 1 < fichiers.size(); ++i)
                laisses << pourLeShell(fichiers[i]);
            m_avertissement =
                (m_fichier.isEmpty()
                     ? QStringLiteral("%1: le dernier nom est vide, aucun fichier n'est analyse")
                     : QStringLiteral("%1: un seul fichier est analyse, le dernier"))
                    .arg(QCoreApplication::applicationName()) +
                QStringLiteral(" ; laisses de cote : ") + laisses.join(u' ') + u'\n';
        }
    }
}
