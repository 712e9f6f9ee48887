// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The window among the others on a desktop: a file dropped on it, its icon, the file named on
// the command line.
#include "dossier.h"
#include "fenetre/mots.h"
#include "pilote.h"
#include "programme/lignedecommande.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>

#include <QUrl>
#include <algorithm>

class TstBureau : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void depot_data();
    void depot();
    void icone();
    void ligneDeCommande_data();
    void ligneDeCommande();

private:
    std::unique_ptr<DossierEssai> m_dossier;
};

void TstBureau::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

void TstBureau::depot_data()
{
    QTest::addColumn<QStringList>("adresses"); // names in the folder, or whole addresses
    QTest::addColumn<bool>("texteSeul");
    QTest::addColumn<bool>("accepte");
    QTest::addColumn<QString>("message"); // the box that follows the drop, if any

    QTest::newRow("un fichier") << QStringList{"texte.txt"} << false << true << "";
    QTest::newRow("un fichier absent")
        << QStringList{"absent.txt"} << false << true << "le fichier %1/absent.txt n'existe pas.";
    QTest::newRow("un dossier") << QStringList{"dossier"} << false << false << "";
    QTest::newRow("deux fichiers") << QStringList{"texte.txt", "autre.txt"} << false << false << "";
    QTest::newRow("une adresse distante")
        << QStringList{"https://example.org/texte.txt"} << false << false << "";
    QTest::newRow("du texte") << QStringList() << true << false << "";
}

// A real drag enters the window and drops: one local file is analysed as the dialog would do;
// anything else is refused by the cursor, and dropped all the same, changes nothing.
void TstBureau::depot()
{
    QFETCH(QStringList, adresses);
    QFETCH(bool, texteSeul);
    QFETCH(bool, accepte);
    QFETCH(QString, message);
    m_dossier->ecrire(QStringLiteral("texte.txt"), "Un texte, un seul");
    m_dossier->ecrire(QStringLiteral("autre.txt"), "autre");
    QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("dossier")));

    QMimeData donnees;
    QList<QUrl> urls;
    for (const QString &a : adresses)
        urls << (a.contains(u':') ? QUrl(a) : QUrl::fromLocalFile(m_dossier->filePath(a)));
    if (!urls.isEmpty())
        donnees.setUrls(urls);
    if (texteSeul)
        donnees.setText(m_dossier->filePath(QStringLiteral("texte.txt")));

    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("tw_frq"));
    auto *champ = w.findChild<QLineEdit *>(QStringLiteral("le_nomFichier"));
    const QPoint ici = w.rect().center();
    QDragEnterEvent entree(ici, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &entree);
    QCOMPARE(entree.isAccepted(), accepte);
    QDragMoveEvent mouvement(ici, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &mouvement);
    QCOMPARE(mouvement.isAccepted(), accepte);

    PiloteDialogues pilote;
    PiloteDialogues::Message boite;
    if (!message.isEmpty())
        pilote.lireMessage(&boite);
    QDropEvent depot(QPointF(ici), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &depot);
    QCOMPARE(depot.isAccepted(), accepte);
    if (!message.isEmpty()) {
        QTRY_VERIFY(pilote.termine());
        QCOMPARE(boite.titre, QStringLiteral("L11"));
        QCOMPARE(boite.texte, message.arg(m_dossier->path()));
    } else if (accepte) {
        QTRY_COMPARE(table->rowCount(), 3);
        QCOMPARE(champ->text(), m_dossier->filePath(QStringLiteral("texte")));
        QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\nun\t0002\r\ntexte\t0001\r\n"
                                                "seul\t0001\r\n"));
        return;
    }
    QTest::qWait(50);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(champ->text(), QString());
    QCOMPARE(pilote.inattendus, QStringList());
}

// The window carries the program's icon, drawn from the copy built into the program where the
// desktop has none installed.
void TstBureau::icone()
{
    mots w;
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.windowIcon().pixmap(32, 32).isNull());
}

void TstBureau::ligneDeCommande_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LigneDeCommande::Action>("action");
    QTest::addColumn<QString>("fichier"); // from the current folder, when relative
    // The files left out, as the line on the error output ends with them; none, no line.
    QTest::addColumn<QStringList>("laisses");

    using A = LigneDeCommande::Action;
    QTest::newRow("rien") << QStringList() << A::Demarrer << "" << QStringList();
    QTest::newRow("un fichier") << QStringList{"texte.txt"} << A::Demarrer << "texte.txt"
                                << QStringList();
    QTest::newRow("un chemin absolu") << QStringList{"/donnees/texte.txt"} << A::Demarrer
                                      << "/donnees/texte.txt" << QStringList();
    QTest::newRow("plusieurs: le dernier")
        << QStringList{"/a/premier.txt", "sous/dernier.md"} << A::Demarrer << "sous/dernier.md"
        << QStringList{"/a/premier.txt"};
    QTest::newRow("trois fichiers") << QStringList{"un.txt", "deux.txt", "trois.txt"} << A::Demarrer
                                    << "trois.txt" << QStringList{"un.txt", "deux.txt"};
    // Each name as a shell takes it back, and all on one line.
    QTest::newRow("des noms entre apostrophes")
        << QStringList{"mon texte.txt", "l'ete.txt", "~/a.txt", "$HOME", "dernier.txt"}
        << A::Demarrer << "dernier.txt"
        << QStringList{"'mon texte.txt'", "'l'\\''ete.txt'", "'~/a.txt'", "'$HOME'"};
    QTest::newRow("des lettres hors d'ASCII")
        << QStringList{"été.txt", "\U0001D11E.txt", "dernier.txt"} << A::Demarrer << "dernier.txt"
        << QStringList{"été.txt", "\U0001D11E.txt"};
    QTest::newRow("un nom sur deux lignes")
        << QStringList{"a\nb\t.txt", "dernier.txt"} << A::Demarrer << "dernier.txt"
        << QStringList{"'a?b?.txt'"};
    QTest::newRow("un nom vide au milieu") << QStringList{"a.txt", "", "dernier.txt"} << A::Demarrer
                                           << "dernier.txt" << QStringList{"a.txt", "''"};
    QTest::newRow("le dernier nom vide")
        << QStringList{"a.txt", ""} << A::Demarrer << "" << QStringList{"a.txt"};
    QTest::newRow("un nom qui commence par un tiret")
        << QStringList{"--", "-t.txt"} << A::Demarrer << "-t.txt" << QStringList();
    QTest::newRow("des noms qui commencent par un tiret")
        << QStringList{"--", "-a.txt", "-t.txt"} << A::Demarrer << "-t.txt"
        << QStringList{"-a.txt"};
    QTest::newRow("--help") << QStringList{"--help"} << A::Aide << "" << QStringList();
    QTest::newRow("-h") << QStringList{"-h", "texte.txt"} << A::Aide << "" << QStringList();
    QTest::newRow("-h et deux fichiers")
        << QStringList{"-h", "a.txt", "b.txt"} << A::Aide << "" << QStringList();
    QTest::newRow("--version") << QStringList{"--version"} << A::Version << "" << QStringList();
    QTest::newRow("une option inconnue")
        << QStringList{"--taille"} << A::Erreur << "" << QStringList();
    // Options this program does not know, which may be Qt's, beside its own: usage and version
    // are told all the same; alone, they wait for the application to take out its own.
    QTest::newRow("--version et -style")
        << QStringList{"--version", "-style", "Fusion"} << A::Version << "" << QStringList();
    QTest::newRow("-platform et --help")
        << QStringList{"-platform", "offscreen", "--help"} << A::Aide << "" << QStringList();
    QTest::newRow("-style et un fichier")
        << QStringList{"-style", "Fusion", "texte.txt"} << A::Erreur << "" << QStringList();
    QTest::newRow("-style et deux fichiers")
        << QStringList{"-style", "Fusion", "a.txt", "b.txt"} << A::Erreur << "" << QStringList();
    QTest::newRow("-v et une option inconnue")
        << QStringList{"-v", "--taille"} << A::Version << "" << QStringList();
}

void TstBureau::ligneDeCommande()
{
    QFETCH(QStringList, arguments);
    QFETCH(LigneDeCommande::Action, action);
    QFETCH(QString, fichier);
    QFETCH(QStringList, laisses);
    const LigneDeCommande ligne(QStringList{QStringLiteral("/usr/bin/mots")} + arguments);
    QCOMPARE(ligne.action(), action);
    QCOMPARE(ligne.fichier(),
             fichier.isEmpty() ? QString() : QDir::current().absoluteFilePath(fichier));
    if (action == LigneDeCommande::Action::Aide)
        QVERIFY(ligne.texte().contains(QStringLiteral("[options] [fichier...]")));
    if (action == LigneDeCommande::Action::Erreur)
        QVERIFY(
            ligne.texte().contains(arguments.first().mid(arguments.first().lastIndexOf(u'-') + 1)));
    const QStringList inconnues = {"-style", "-platform", "--taille"};
    QCOMPARE(ligne.optionsInconnues(),
             std::any_of(arguments.begin(), arguments.end(),
                         [&](const QString &a) { return inconnues.contains(a); }));

    // One line, the program's own, that names every file left out and not the one analysed.
    const QString avertissement = ligne.avertissement();
    if (laisses.isEmpty()) {
        QCOMPARE(avertissement, QString());
        return;
    }
    QVERIFY2(avertissement.startsWith(QCoreApplication::applicationName() + u':'),
             qPrintable(avertissement));
    QVERIFY2(avertissement.endsWith(QStringLiteral(" : ") + laisses.join(u' ') + u'\n'),
             qPrintable(avertissement));
    QCOMPARE(avertissement.count(u'\n'), 1);
    if (!fichier.isEmpty())
        QVERIFY2(!avertissement.contains(fichier), qPrintable(avertissement));
}

QTEST_MAIN(TstBureau)
#include "tst_bureau.moc"
