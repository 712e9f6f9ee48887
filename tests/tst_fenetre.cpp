// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The real window: its form, loading a text through the real file dialog, the error boxes, the
// two tables and the export texts.
#include "base/annulation.h"
#include "coeur/comptage.h"
#include "coeur/ordrecles.h"
#include "dossier.h"
#include "echantillons.h"
#include "fenetre/itemcle.h"
#include "fenetre/lignestable.h"
#include "fenetre/mots.h"
#include "pilote.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

class TstFenetre : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formeConstruite_data();
    void formeConstruite();
    void fenetreAuDepart();
    void champLectureSeuleSelectionnable();
    void changementDeLangue();
    void chargementParLeDialogue();
    void dialogueAnnule();
    void erreursDeChargement_data();
    void erreursDeChargement();
    void fichierSupprimeApresLeDialogue();
    void erreurDeLecture();
    void nomDeBase_data();
    void nomDeBase();
    void textesExportDeLExemple();
    void ordreNumeriqueDesComptes();
    void secondeAnalyse();
    void texteWindows1252();
    void triCommeLaTable_data();
    void triCommeLaTable();
    void triApresLaTable_data();
    void triApresLaTable();
    void triSuiviParLeClavier();
    void fenetreQuiRepondPendantLeRemplissage();
    void infobullesEtNomsAccessibles();
    void raccourcis();
    void copierDesLignes();
    void triParLUtilisateur();
    void grandeTable_data();
    void grandeTable();
    void clesComparees_data();
    void clesComparees();
    void ordreDesCles();
    void ordreSurPlusieursFils_data();
    void ordreSurPlusieursFils();
    void ordreAnnule();
    void cellulesEnLectureSeule();
    void annulationPendantLaProgression();
    void chargementCourtSansProgression();
    void clavierSeul();
    void formeALaPolice_data();
    void formeALaPolice();
    void colonnesEnVue_data();
    void colonnesEnVue();
    void trierParLeMenu();
    void descriptionsQuiSuiventLesInfobulles();
    void triParMotAvantLOrdrePret();

private:
    // Rows of a table as "key count" lines, top row first.
    static QString lignes(const QTableWidget *table);
    // The same texts in plain cells, sorted by the table's own sort, by count as the window is.
    static std::unique_ptr<QTableWidget> copieTriee(const QTableWidget *table);

    std::unique_ptr<DossierEssai> m_dossier;
};

template <typename T> static T *enfant(QWidget &fenetre, const char *nom)
{
    return fenetre.findChild<T *>(QString::fromLatin1(nom));
}

void TstFenetre::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

QString TstFenetre::lignes(const QTableWidget *table)
{
    QString s;
    for (int r = 0; r < table->rowCount(); ++r)
        s += table->item(r, 0)->text() + u' ' + table->item(r, 1)->text() + u'\n';
    return s;
}

std::unique_ptr<QTableWidget> TstFenetre::copieTriee(const QTableWidget *table)
{
    auto modele = std::make_unique<QTableWidget>(table->rowCount(), 2);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            modele->setItem(r, c, new QTableWidgetItem(table->item(r, c)->text()));
    // Turned on, its sorting sorts at once by the indicator: the count column, as the window's.
    modele->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    modele->setSortingEnabled(true);
    return modele;
}

// The geometry of each widget of the form, as drawn.
static const struct {
    const char *nom;
    QRect geometrie;
} kGeometries[] = {
    {"b_Ouvrir", QRect(20, 40, 91, 23)},   {"le_nomFichier", QRect(120, 40, 461, 20)},
    {"tw_frq", QRect(30, 80, 241, 231)},   {"b_Sauver", QRect(60, 319, 161, 31)},
    {"tw_frqL", QRect(330, 80, 241, 231)}, {"b_Sauver_2", QRect(370, 320, 161, 31)},
    {"label", QRect(80, 0, 491, 21)},
};

void TstFenetre::formeConstruite_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometrie");

    const QString central = QStringLiteral("centralWidget");
    QTest::newRow("b_Ouvrir") << "b_Ouvrir"
                              << "QPushButton" << central << QRect(20, 40, 91, 23);
    QTest::newRow("le_nomFichier") << "le_nomFichier"
                                   << "QLineEdit" << central << QRect(120, 40, 461, 20);
    QTest::newRow("tw_frq") << "tw_frq"
                            << "QTableWidget" << central << QRect(30, 80, 241, 231);
    QTest::newRow("b_Sauver") << "b_Sauver"
                              << "QPushButton" << central << QRect(60, 319, 161, 31);
    QTest::newRow("tw_frqL") << "tw_frqL"
                             << "QTableWidget" << central << QRect(330, 80, 241, 231);
    QTest::newRow("b_Sauver_2") << "b_Sauver_2"
                                << "QPushButton" << central << QRect(370, 320, 161, 31);
    QTest::newRow("label") << "label"
                           << "QLabel" << central << QRect(80, 0, 491, 21);
    QTest::newRow("centralWidget") << "centralWidget"
                                   << "QWidget"
                                   << "mots" << QRect();
    QTest::newRow("menuBar") << "menuBar"
                             << "QMenuBar"
                             << "mots" << QRect();
    QTest::newRow("mainToolBar") << "mainToolBar"
                                 << "QToolBar"
                                 << "mots" << QRect();
    QTest::newRow("statusBar") << "statusBar"
                               << "QStatusBar"
                               << "mots" << QRect();
}

// Names, classes, parents and exact geometry; a larger window moves nothing.
void TstFenetre::formeConstruite()
{
    QFETCH(QString, nom);
    QFETCH(QString, classe);
    QFETCH(QString, parent);
    QFETCH(QRect, geometrie);

    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *widget = w.findChild<QWidget *>(nom);
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), classe);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (!geometrie.isNull()) {
        QCOMPARE(widget->geometry(), geometrie);
        w.resize(900, 700);
        QApplication::processEvents();
        QCOMPARE(widget->geometry(), geometrie);
        w.showMaximized();
        QApplication::processEvents();
        QCOMPARE(widget->geometry(), geometrie);
    }
}

void TstFenetre::fenetreAuDepart()
{
    mots w;
    QCOMPARE(w.objectName(), QStringLiteral("mots"));
    QCOMPARE(w.windowTitle(), QStringLiteral("mots"));
    QCOMPARE(w.size(), QSize(600, 400));
    QCOMPARE(enfant<QPushButton>(w, "b_Ouvrir")->text(), QStringLiteral("Ouvrir Fichier"));
    QCOMPARE(enfant<QPushButton>(w, "b_Sauver")->text(), QStringLiteral("Sauvegarder Mots/Frq"));
    QCOMPARE(enfant<QPushButton>(w, "b_Sauver_2")->text(),
             QStringLiteral("Sauvegarder Lettres/Frq"));
    auto *label = enfant<QLabel>(w, "label");
    QCOMPARE(label->text(), QStringLiteral("Calcul frequences des mots et des lettres d'un texte"));
    QCOMPARE(label->font().pointSize(), 12);
    QVERIFY(label->font().bold());

    QVERIFY(w.m_nomFic.isEmpty() && w.m_sortieMots.isEmpty() && w.m_sortieLettres.isEmpty());
    QVERIFY(enfant<QLineEdit>(w, "le_nomFichier")->text().isEmpty());
    for (const char *nom : {"tw_frq", "tw_frqL"}) {
        auto *table = enfant<QTableWidget>(w, nom);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 0);
        QVERIFY(table->isSortingEnabled());
    }
    QVERIFY(!enfant<QPushButton>(w, "b_Sauver")->isEnabled());
    QVERIFY(!enfant<QPushButton>(w, "b_Sauver_2")->isEnabled());
    QVERIFY(enfant<QPushButton>(w, "b_Ouvrir")->isEnabled());
    QVERIFY(enfant<QMenuBar>(w, "menuBar")->actions().isEmpty());
    QVERIFY(enfant<QToolBar>(w, "mainToolBar")->actions().isEmpty());
    QVERIFY(enfant<QStatusBar>(w, "statusBar")->currentMessage().isEmpty());

    // Keyboard focus follows the order of creation.
    QStringList chaine;
    for (QWidget *x = enfant<QWidget>(w, "b_Ouvrir"); chaine.size() < 6; x = x->nextInFocusChain())
        if (x->focusPolicy() & Qt::TabFocus)
            chaine << x->objectName();
    QCOMPARE(chaine, (QStringList{"b_Ouvrir", "le_nomFichier", "tw_frq", "b_Sauver", "tw_frqL",
                                  "b_Sauver_2"}));

    // The three slots, in order, are what the buttons run.
    const QMetaObject *mo = w.metaObject();
    QCOMPARE(mo->className(), "mots");
    QCOMPARE(mo->superClass(), &QMainWindow::staticMetaObject);
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 3);
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod m = mo->method(mo->methodOffset() + i);
        QCOMPARE(m.methodSignature(),
                 (QByteArrayList{"f_ouvrir()", "f_sauver()", "f_sauverL()"}[i]));
        QCOMPARE(m.methodType(), QMetaMethod::Slot);
        QCOMPARE(m.access(), QMetaMethod::Public);
    }
    QCOMPARE(w.qt_metacast("mots"), static_cast<void *>(&w));
    QCOMPARE(w.qt_metacast(nullptr), nullptr);
}

void TstFenetre::champLectureSeuleSelectionnable()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("texte.txt"), "un mot")));
    auto *champ = enfant<QLineEdit>(w, "le_nomFichier");
    const QString base = m_dossier->filePath(QStringLiteral("texte"));
    QCOMPARE(champ->text(), base);
    QVERIFY(champ->isReadOnly());
    champ->setFocus();
    QTest::keyClicks(champ, QStringLiteral("xyz"));
    QTest::keyClick(champ, Qt::Key_Backspace);
    QCOMPARE(champ->text(), base);
    QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(champ->selectedText(), base);
}

// A language change sets the five texts again and touches nothing else.
void TstFenetre::changementDeLangue()
{
    mots w;
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("t.txt"), "b a b")));
    const QString mots = w.m_sortieMots, lettres = w.m_sortieLettres, nom = w.m_nomFic;
    const QString tableMots = lignes(enfant<QTableWidget>(w, "tw_frq"));
    w.setWindowTitle(QStringLiteral("x"));
    for (const char *b : {"b_Ouvrir", "b_Sauver", "b_Sauver_2"})
        enfant<QPushButton>(w, b)->setText(QStringLiteral("x"));
    enfant<QLabel>(w, "label")->setText(QStringLiteral("x"));

    QEvent langue(QEvent::LanguageChange);
    QApplication::sendEvent(&w, &langue);

    QCOMPARE(w.windowTitle(), QStringLiteral("mots"));
    QCOMPARE(enfant<QPushButton>(w, "b_Ouvrir")->text(), QStringLiteral("Ouvrir Fichier"));
    QCOMPARE(enfant<QPushButton>(w, "b_Sauver")->text(), QStringLiteral("Sauvegarder Mots/Frq"));
    QCOMPARE(enfant<QPushButton>(w, "b_Sauver_2")->text(),
             QStringLiteral("Sauvegarder Lettres/Frq"));
    QCOMPARE(enfant<QLabel>(w, "label")->text(),
             QStringLiteral("Calcul frequences des mots et des lettres d'un texte"));
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), nom);
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")), tableMots);
    QCOMPARE(w.m_sortieMots, mots);
    QCOMPARE(w.m_sortieLettres, lettres);
    QCOMPARE(w.m_nomFic, nom);

    // Any other change goes to the base class alone: the texts are not set again.
    w.setWindowTitle(QStringLiteral("x"));
    enfant<QPushButton>(w, "b_Ouvrir")->setText(QStringLiteral("x"));
    QEvent autre(QEvent::FontChange);
    QApplication::sendEvent(&w, &autre);
    QCOMPARE(w.windowTitle(), QStringLiteral("x"));
    QCOMPARE(enfant<QPushButton>(w, "b_Ouvrir")->text(), QStringLiteral("x"));
}

void TstFenetre::chargementParLeDialogue()
{
    const QString chemin =
        m_dossier->ecrire(QStringLiteral("Texte Été.txt"), "Été été, ÉTÉ! Un un deux");
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PiloteDialogues pilote;
    pilote.choisirFichier(chemin);
    QTest::mouseClick(enfant<QPushButton>(w, "b_Ouvrir"), Qt::LeftButton);
    QVERIFY(pilote.termine());
    QCOMPARE(pilote.inattendus, QStringList());

    const QString base = m_dossier->filePath(QStringLiteral("Texte Été"));
    QCOMPARE(w.m_nomFic, base);
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), base);
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")),
             QStringLiteral("été 0003\nun 0002\ndeux 0001\n"));
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\nété\t0003\r\nun\t0002\r\n"
                                            "deux\t0001\r\n"));
    QVERIFY(enfant<QPushButton>(w, "b_Sauver")->isEnabled());
    QVERIFY(enfant<QPushButton>(w, "b_Sauver_2")->isEnabled());
}

// A cancelled dialog shows nothing and changes nothing.
void TstFenetre::dialogueAnnule()
{
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("a.txt"), "alpha beta")));
    const QString mots = w.m_sortieMots, nom = w.m_nomFic;
    PiloteDialogues pilote;
    pilote.annulerDialogue();
    QTest::mouseClick(enfant<QPushButton>(w, "b_Ouvrir"), Qt::LeftButton);
    QVERIFY(pilote.termine());
    QTest::qWait(50);
    QCOMPARE(pilote.inattendus, QStringList());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(w.m_nomFic, nom);
    QCOMPARE(w.m_sortieMots, mots);
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), nom);
    QCOMPARE(enfant<QTableWidget>(w, "tw_frq")->rowCount(), 2);
}

void TstFenetre::erreursDeChargement_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<bool>("dossier");
    QTest::addColumn<QString>("debut");
    QTest::addColumn<QString>("fin");
    QTest::newRow("absent") << "absent.txt" << false << "le fichier "
                            << " n'existe pas.";
    QTest::newRow("dossier") << "dossier.txt" << true << "Impossible d'ouvrir le fichier "
                             << "";
}

// A failed load shows its box and keeps the previous analysis whole.
void TstFenetre::erreursDeChargement()
{
    QFETCH(QString, nom);
    QFETCH(bool, dossier);
    QFETCH(QString, debut);
    QFETCH(QString, fin);

    mots w;
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("bon.txt"), "un deux deux")));
    const QString mots = w.m_sortieMots, lettres = w.m_sortieLettres, base = w.m_nomFic;
    const QString chemin = m_dossier->filePath(nom);
    if (dossier)
        QVERIFY(QDir().mkdir(chemin));

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(chemin));
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, debut + chemin + fin);
    QVERIFY(message.seulBoutonOk);
    QVERIFY(message.sansParent);

    QCOMPARE(w.m_nomFic, base);
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), base);
    QCOMPARE(w.m_sortieMots, mots);
    QCOMPARE(w.m_sortieLettres, lettres);
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")), QStringLiteral("deux 0002\nun 0001\n"));
    QVERIFY(enfant<QPushButton>(w, "b_Sauver")->isEnabled());
}

// The file goes away between the dialog and the read.
void TstFenetre::fichierSupprimeApresLeDialogue()
{
    const QString chemin = m_dossier->ecrire(QStringLiteral("fugace.txt"), "ici");
    mots w;
    w.show();
    PiloteDialogues pilote;
    pilote.attendre("QFileDialog", [chemin](QWidget *d) {
        connect(static_cast<QFileDialog *>(d), &QFileDialog::fileSelected, d,
                [chemin] { QFile::remove(chemin); });
    });
    pilote.choisirFichier(chemin);
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QTest::mouseClick(enfant<QPushButton>(w, "b_Ouvrir"), Qt::LeftButton);
    QVERIFY(pilote.termine());
    QCOMPARE(message.texte,
             QStringLiteral("le fichier ") + chemin + QStringLiteral(" n'existe pas."));
    QVERIFY(w.m_nomFic.isEmpty());
    QCOMPARE(enfant<QTableWidget>(w, "tw_frq")->rowCount(), 0);
}

// The file opens but reading it fails (a process's memory, from its first page on): the
// failure is reported, never a partial analysis.
void TstFenetre::erreurDeLecture()
{
    mots w;
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("bon.txt"), "un")));
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(QStringLiteral("/proc/self/mem")));
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible de lire le fichier /proc/self/mem"));
    QCOMPARE(w.m_nomFic, m_dossier->filePath(QStringLiteral("bon")));
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\nun\t0001\r\n"));
}

void TstFenetre::nomDeBase_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("base");
    const std::pair<const char *, const char *> cas[] = {
        {"/data/texte.txt", "/data/texte"},
        {"/data/notes.md", "/data/notes"},
        {"/data/LISEZMOI", "/data/LISEZMOI"},
        {"/data/a.z", "/data/a"},
        {"/data/.profil", "/data/.profil"},
        {"/data/archive.tar.gz", "/data/archive.tar"},
        {"/data.d/fichier", "/data.d/fichier"},
        {"/data/x.", "/data/x"},
        {"/d/été.texte", "/d/été"},
        {"relatif.txt", "relatif"},
    };
    for (const auto &[chemin, base] : cas)
        QTest::newRow(chemin) << QString::fromUtf8(chemin) << QString::fromUtf8(base);
}

void TstFenetre::nomDeBase()
{
    QFETCH(QString, chemin);
    QFETCH(QString, base);
    QCOMPARE(mots::nomDeBase(chemin), base);
}

void TstFenetre::textesExportDeLExemple()
{
    mots w;
    w.calculeFq(QStringLiteral("a ab abc ab a a"));
    QCOMPARE(w.m_sortieMots.toUtf8(),
             QByteArray("Mots\tFrequence\r\na\t0003\r\nab\t0002\r\nabc\t0001\r\n"));
    QCOMPARE(w.m_sortieLettres.toUtf8(),
             QByteArray("Lettres\tFrequence\r\na\t0006\r\nb\t0003\r\nc\t0001\r\n"));
    for (const auto &[nom, entete] :
         {std::pair{"tw_frq", "Mots"}, std::pair{"tw_frqL", "Lettres"}}) {
        auto *table = enfant<QTableWidget>(w, nom);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString::fromLatin1(entete));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Frequences"));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
}

// Counts sort as numbers, across the change from four to five digits; equal counts keep the
// order of first occurrence, and then the order they had.
void TstFenetre::ordreNumeriqueDesComptes()
{
    QString texte;
    const std::pair<const char *, int> cas[] = {{"cent", 1100},   {"douze", 12000}, {"neuf", 9999},
                                                {"quinze", 1500}, {"z", 1500},      {"y", 7}};
    for (const auto &[mot, n] : cas)
        texte += (QString::fromLatin1(mot) + u' ').repeated(n);
    mots w;
    w.calculeFq(texte);
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")),
             QStringLiteral("douze 12000\nneuf 9999\nquinze 1500\nz 1500\ncent 1100\ny 0007\n"));
    QVERIFY(w.m_sortieMots.startsWith(
        QStringLiteral("Mots\tFrequence\r\ndouze\t12000\r\nneuf\t9999\r\nquinze\t1500\r\n")));

    // A click on the count header turns the order round; equal counts keep their order.
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    table->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(lignes(table),
             QStringLiteral("y 0007\ncent 1100\nquinze 1500\nz 1500\nneuf 9999\ndouze 12000\n"));
}

// Each analysis replaces both tables whole, whatever the previous one held.
void TstFenetre::secondeAnalyse()
{
    mots w;
    auto *motsT = enfant<QTableWidget>(w, "tw_frq");
    auto *lettresT = enfant<QTableWidget>(w, "tw_frqL");
    w.calculeFq(QStringLiteral(", ;"));
    QCOMPARE(motsT->columnCount(), 2);
    QCOMPARE(motsT->rowCount(), 0);
    QCOMPARE(lettresT->rowCount(), 0);
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\n"));

    w.calculeFq(QStringLiteral("a b c d e f a"));
    QCOMPARE(motsT->rowCount(), 6);
    w.calculeFq(QStringLiteral("x y x"));
    QCOMPARE(lignes(motsT), QStringLiteral("x 0002\ny 0001\n"));
    QCOMPARE(lignes(lettresT), QStringLiteral("x 0002\ny 0001\n"));
    w.calculeFq(QStringLiteral("p q r s t u v w p"));
    QCOMPARE(motsT->rowCount(), 8);
    QCOMPARE(motsT->item(0, 0)->text(), QStringLiteral("p"));
    // Sorted by key after tables that never were: the keys of this one.
    motsT->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(motsT->item(0, 0)->text(), QStringLiteral("p"));
    QCOMPARE(motsT->item(7, 0)->text(), QStringLiteral("w"));

    w.calculeFq(QStringLiteral("  -- \r\n"));
    QCOMPARE(motsT->rowCount(), 0);
    QCOMPARE(lettresT->rowCount(), 0);
    QCOMPARE(motsT->horizontalHeaderItem(0)->text(), QStringLiteral("Mots"));
    QCOMPARE(lettresT->horizontalHeaderItem(0)->text(), QStringLiteral("Lettres"));
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\n"));
    QCOMPARE(w.m_sortieLettres, QStringLiteral("Lettres\tFrequence\r\n"));
}

// A text that is not UTF-8 is read as Windows-1252, and the file field's tooltip says so until
// a UTF-8 text replaces it; the status bar stays empty. The saved words are its own, in UTF-8.
void TstFenetre::texteWindows1252()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *champ = enfant<QLineEdit>(w, "le_nomFichier");
    QVERIFY(champ->toolTip().isEmpty());
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("ancien.txt"),
                                               "Le th\xE9\xE2tre, le \x93"
                                               "c\x9Cur\x94 \x96 TH\xC9\xC2TRE.\n")));
    QCOMPARE(champ->toolTip(), m_dossier->filePath(QStringLiteral("ancien.txt")) +
                                   QStringLiteral("\nTexte lu en Windows-1252, car il n'est "
                                                  "pas en UTF-8"));
    QVERIFY(enfant<QStatusBar>(w, "statusBar")->currentMessage().isEmpty());
    w.f_sauver();
    QCOMPARE(m_dossier->lire(QStringLiteral("ancien_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nle\t0002\r\nth\xC3\xA9\xC3\xA2tre\t0002\r\n"
                        "c\xC5\x93ur\t0001\r\n"));

    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("neuf.txt"), "l'\xC3\xA9t\xC3\xA9")));
    QCOMPARE(champ->toolTip(), m_dossier->filePath(QStringLiteral("neuf.txt")));
}

// Clicks on the headers, in sequence, give the rows that QTableWidget's own sort gives on the
// same rows held in plain cells: keys by QString comparison, counts as numbers (as text, for
// four digits), equal counts in the order they had. The indicator follows each click.
void TstFenetre::triCommeLaTable_data()
{
    QTest::addColumn<QList<int>>("clics"); // column, then 0 ascending or 1 descending, in turn
    QTest::newRow("par mot, puis par compte") << QList<int>{0, 0, 1, 1, 1, 0, 0, 1};
    QTest::newRow("compte croissant d'abord") << QList<int>{1, 0, 1, 1, 0, 1, 1, 0};
    QTest::newRow("mots décroissants, comptes") << QList<int>{0, 1, 1, 0, 0, 0, 1, 1, 0, 1};
    QTest::newRow("le même deux fois") << QList<int>{1, 0, 1, 0, 0, 1, 0, 1};
}

void TstFenetre::triCommeLaTable()
{
    QFETCH(QList<int>, clics);
    // Many equal counts, met in an order of their own.
    QString texte;
    for (int i = 0; i < 3000; ++i) {
        const QString mot = QStringLiteral("m%1").arg(i * 7919 % 3001);
        texte += (mot + u' ').repeated(1 + i % 7 + (i % 101 == 0 ? 40 : 0));
    }
    mots w;
    w.setFils(4);
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    const std::unique_ptr<QTableWidget> copie = copieTriee(table);
    QTableWidget &modele = *copie;
    QCOMPARE(lignes(table), lignes(&modele));
    for (qsizetype i = 0; i + 1 < clics.size(); i += 2) {
        const int colonne = clics[i];
        const auto ordre = clics[i + 1] ? Qt::DescendingOrder : Qt::AscendingOrder;
        // As a click on the header: the header sets its indicator, the table hears of it.
        table->horizontalHeader()->setSortIndicator(colonne, ordre);
        modele.sortByColumn(colonne, ordre);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), colonne);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), ordre);
        QVERIFY2(lignes(table) == lignes(&modele),
                 qPrintable(QStringLiteral("click %1").arg(i / 2)));
    }
    // A new analysis leaves the table sorted by count, and the next click sorts it again.
    w.calculeFq(QStringLiteral("b a b c c c"));
    QCOMPARE(lignes(table), QStringLiteral("c 0003\nb 0002\na 0001\n"));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(lignes(table), QStringLiteral("a 0001\nb 0002\nc 0003\n"));
    // The table's own sort, which QTableView::sortByColumn() runs too, gives the same rows.
    table->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(lignes(table), QStringLiteral("a 0001\nb 0002\nc 0003\n"));
}

// Where the table moves its cells itself (its own sort, a row taken out and put back by another
// hand), the rows still follow QTableWidget's own sort, click after click, and a cell taken out
// of the table still shows what it showed.
void TstFenetre::triApresLaTable_data()
{
    // A click: column, then 0 ascending or 1 descending. 2: the table's own sort by key,
    // descending (QTableWidget::sortItems()); 3: row 5 taken out and put back; 4: a click and
    // the table's own sort, by count, ascending (QTableView::sortByColumn()).
    QTest::addColumn<QList<int>>("pas");
    QTest::newRow("tri de la table, puis clics") << QList<int>{0, 0, 2, 0, 1, 1, 1, 0, 0};
    QTest::newRow("ligne reprise, puis clics") << QList<int>{1, 0, 3, 0, 0, 1, 1, 3, 0, 1};
    QTest::newRow("l'un puis l'autre") << QList<int>{3, 2, 4, 0, 1, 3, 1, 0, 2, 4};
}

void TstFenetre::triApresLaTable()
{
    QFETCH(QList<int>, pas);
    QString texte;
    for (int i = 0; i < 400; ++i)
        texte += (QStringLiteral("m%1 ").arg(i * 7 % 401)).repeated(1 + i % 5);
    mots w;
    w.setFils(3);
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    const std::unique_ptr<QTableWidget> copie = copieTriee(table);
    QTableWidget &modele = *copie;
    const auto reprendreLigne = [](QTableWidget *t, int r) {
        QTableWidgetItem *const cle = t->takeItem(r, 0);
        QTableWidgetItem *const compte = t->takeItem(r, 1);
        const QString montre = cle->text() + u' ' + compte->text();
        t->removeRow(r);
        t->insertRow(r);
        t->setItem(r, 0, cle);
        t->setItem(r, 1, compte);
        return montre;
    };
    for (qsizetype i = 0; i < pas.size();) {
        if (pas[i] == 2) {
            table->sortItems(0, Qt::DescendingOrder);
            modele.sortItems(0, Qt::DescendingOrder);
            i += 1;
        } else if (pas[i] == 4) {
            table->sortByColumn(1, Qt::AscendingOrder);
            modele.sortByColumn(1, Qt::AscendingOrder);
            i += 1;
        } else if (pas[i] == 3) {
            const QString attendu = modele.item(5, 0)->text() + u' ' + modele.item(5, 1)->text();
            QCOMPARE(reprendreLigne(table, 5), attendu);
            reprendreLigne(&modele, 5);
            i += 1;
        } else {
            const auto ordre = pas[i + 1] ? Qt::DescendingOrder : Qt::AscendingOrder;
            table->horizontalHeader()->setSortIndicator(pas[i], ordre);
            modele.sortByColumn(pas[i], ordre);
            i += 2;
        }
        QVERIFY2(lignes(table) == lignes(&modele), qPrintable(QStringLiteral("step %1").arg(i)));
    }
}

// A real click on a header sorts; the current cell and the selection follow their rows, and
// typing a word's first letters still finds it.
void TstFenetre::triSuiviParLeClavier()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QString texte;
    for (int i = 0; i < 500; ++i)
        texte += (QStringLiteral("mot%1 ").arg(i)).repeated(1 + i % 9);
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    const auto ligneDe = [table](const QString &mot) {
        const QList<QTableWidgetItem *> trouves = table->findItems(mot, Qt::MatchExactly);
        return trouves.size() == 1 ? trouves.first()->row() : -1;
    };
    table->setCurrentCell(ligneDe(QStringLiteral("mot250")), 0);
    table->item(ligneDe(QStringLiteral("mot7")), 1)->setSelected(true);
    QHeaderView *entete = table->horizontalHeader();
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {},
                      QPoint(entete->sectionViewportPosition(0) + 5, entete->height() / 2));
    QCOMPARE(entete->sortIndicatorSection(), 0);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("mot0"));
    QCOMPARE(table->currentItem()->text(), QStringLiteral("mot250"));
    QCOMPARE(table->currentRow(), ligneDe(QStringLiteral("mot250")));
    QCOMPARE(table->selectedItems().size(), 2); // the current cell's, and mot7's count
    QVERIFY(table->item(ligneDe(QStringLiteral("mot7")), 1)->isSelected());

    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClicks(table, QStringLiteral("mot49"));
    QCOMPARE(table->currentItem()->text(), QStringLiteral("mot49"));
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {},
                      QPoint(entete->sectionViewportPosition(0) + 5, entete->height() / 2));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("mot99"));
    QCOMPARE(table->currentItem()->text(), QStringLiteral("mot49"));
}

// After an analysis, each table's tooltip tells its occurrences and distinct keys, each save
// button's the file it writes, the field's the analysed file; before one, and once the window
// holds none, there are none. Each part of the window has a French name and description for a
// screen reader.
void TstFenetre::infobullesEtNomsAccessibles()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QWidget *> parties = {
        enfant<QTableWidget>(w, "tw_frq"),     enfant<QTableWidget>(w, "tw_frqL"),
        enfant<QLineEdit>(w, "le_nomFichier"), enfant<QPushButton>(w, "b_Ouvrir"),
        enfant<QPushButton>(w, "b_Sauver"),    enfant<QPushButton>(w, "b_Sauver_2")};
    for (QWidget *partie : parties)
        QVERIFY2(partie->toolTip().isEmpty(), qPrintable(partie->objectName()));
    const QString chemin = m_dossier->ecrire(QStringLiteral("texte.txt"), "Un mot, un autre mot.");
    QVERIFY(w.chargerFichier(chemin));
    const QStringList infobulles = {QStringLiteral("5 mots, 3 mots differents"),
                                    QStringLiteral("15 lettres, 8 lettres differentes"),
                                    chemin,
                                    QString(),
                                    m_dossier->filePath(QStringLiteral("texte_Talvoro.txt")),
                                    m_dossier->filePath(QStringLiteral("texte_FqLettres.txt"))};
    for (int i = 0; i < parties.size(); ++i)
        QCOMPARE(parties[i]->toolTip(), infobulles[i]);
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("b.txt"), "x")));
    QCOMPARE(parties[0]->toolTip(), QStringLiteral("1 mot, 1 mot different"));
    QCOMPARE(parties[1]->toolTip(), QStringLiteral("1 lettre, 1 lettre differente"));

    const QStringList noms = {
        QStringLiteral("Table des mots"),       QStringLiteral("Table des lettres"),
        QStringLiteral("Fichier analyse"),      QStringLiteral("Ouvrir un fichier"),
        QStringLiteral("Enregistrer les mots"), QStringLiteral("Enregistrer les lettres")};
    for (int i = 0; i < parties.size(); ++i) {
        QAccessibleInterface *acces = QAccessible::queryAccessibleInterface(parties[i]);
        QVERIFY(acces);
        QCOMPARE(acces->text(QAccessible::Name), noms[i]);
        QVERIFY(!acces->text(QAccessible::Description).isEmpty());
    }
}

// Ctrl+S and Ctrl+Shift+S save as their buttons do, and not where their button is disabled;
// Ctrl+O opens the file dialog; Ctrl+Q closes the window.
void TstFenetre::raccourcis()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("texte.txt"), "b a b")));
    auto *sauverMots = enfant<QPushButton>(w, "b_Sauver");
    sauverMots->setEnabled(false);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!QFile::exists(m_dossier->filePath(QStringLiteral("texte_Talvoro.txt"))));
    sauverMots->setEnabled(true);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nb\t0002\r\na\t0001\r\n"));
    QVERIFY(!QFile::exists(m_dossier->filePath(QStringLiteral("texte_FqLettres.txt"))));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\nb\t0002\r\na\t0001\r\n"));

    PiloteDialogues pilote;
    pilote.choisirFichier(m_dossier->ecrire(QStringLiteral("autre.txt"), "c c c"));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(pilote.termine());
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")), QStringLiteral("c 0003\n"));

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
}

// Ctrl+A then Ctrl+C in a table puts its rows on the clipboard as the saved file holds them;
// after a sort, in the table's order; a few single cells copy their rows. A right click offers
// both in a passing menu.
void TstFenetre::copierDesLignes()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString longue(1200, u'é');
    QVERIFY(w.chargerFichier(m_dossier->ecrire(
        QStringLiteral("texte.txt"), (QStringLiteral("b a b c c c ") + longue).toUtf8())));
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    w.f_sauver();
    const QByteArray sauve = m_dossier->lire(QStringLiteral("texte_Talvoro.txt"));
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), sauve.mid(sauve.indexOf('\n') + 1));

    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("a\t0001\r\nb\t0002\r\nc\t0003\r\n") + longue +
                 QStringLiteral("\t0001\r\n"));

    table->clearSelection();
    table->item(2, 1)->setSelected(true);
    table->item(0, 0)->setSelected(true);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\t0001\r\nc\t0003\r\n"));

    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList menu;
    for (const QAction *action : table->actions())
        menu << action->text();
    QCOMPARE(menu,
             (QStringList{QStringLiteral("Copier"), QStringLiteral("Tout selectionner"), QString(),
                          QStringLiteral("Trier par mot"), QStringLiteral("Trier par frequence")}));
}

// While a table fills, the window's events are seen between stretches of rows: a timer's ticks
// come with the table filled in part. The table is whole in the end.
void TstFenetre::fenetreQuiRepondPendantLeRemplissage()
{
    mots w;
    w.setFils(2);
    w.setRespiration(0);
    constexpr int kLignes = 60000;
    QString texte;
    for (int i = 0; i < kLignes; ++i)
        texte += QStringLiteral("m%1 ").arg(i);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    int enCours = 0; // ticks seen while the table was filled in part
    QTimer veille;
    veille.setInterval(0);
    connect(&veille, &QTimer::timeout, &w, [&] {
        if (table->rowCount() > 0 && !table->item(table->rowCount() - 1, 1))
            ++enCours;
    });
    veille.start();
    w.calculeFq(texte);
    veille.stop();
    QVERIFY(enCours > 0);
    QCOMPARE(table->rowCount(), kLignes);
    QString attendu = w.m_sortieMots.section(QStringLiteral("\r\n"), 1);
    attendu.replace(u'\t', u' ').replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(lignes(table), attendu);
}

// The user sorts by the key column with a click on its header; the next analysis still pairs
// each key with its own count and ends sorted by count. The export text keeps the count order.
void TstFenetre::triParLUtilisateur()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calculeFq(QStringLiteral("b b b a a c"));
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    QHeaderView *entete = table->horizontalHeader();
    const QPoint colonneCles(entete->sectionViewportPosition(0) + 5, entete->height() / 2);
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, colonneCles);
    QCOMPARE(entete->sortIndicatorSection(), 0);
    QCOMPARE(table->item(0, 0)->text().isEmpty(), false);
    const QString trie = lignes(table);
    QVERIFY(trie == QStringLiteral("a 0002\nb 0003\nc 0001\n") ||
            trie == QStringLiteral("c 0001\nb 0003\na 0002\n"));
    QCOMPARE(w.m_sortieMots,
             QStringLiteral("Mots\tFrequence\r\nb\t0003\r\na\t0002\r\nc\t0001\r\n"));

    w.calculeFq(QStringLiteral("z y y x x x y"));
    QCOMPARE(lignes(table), QStringLiteral("y 0003\nx 0003\nz 0001\n"));
    QCOMPARE(entete->sortIndicatorSection(), 1);
    QCOMPARE(entete->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A table of 30,000 rows, whose cells are made in slices on several threads: every row shows
// the key and count of its line in the export text, a sort by key follows QString::compare(), a
// sort by count then keeps equal counts in key order; and the next analysis replaces them all.
void TstFenetre::grandeTable_data()
{
    QTest::addColumn<int>("fils");
    QTest::newRow("1 thread") << 1;
    QTest::newRow("7 threads") << 7;
}

void TstFenetre::grandeTable()
{
    QFETCH(int, fils);
    QString texte;
    QStringList cles;
    for (int i = 0; i < 30000; ++i) {
        const QString mot = QStringLiteral("m%1é").arg(i * 7919 % 30011);
        cles << mot;
        for (int fois = 0; fois <= i % 5; ++fois)
            texte += mot + u' ';
    }
    mots w;
    w.setFils(fils);
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    QCOMPARE(table->rowCount(), 30000);
    QString attendu = w.m_sortieMots.section(QStringLiteral("\r\n"), 1);
    attendu.replace(u'\t', u' ').replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(lignes(table), attendu);

    table->sortByColumn(0, Qt::AscendingOrder);
    std::sort(cles.begin(), cles.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QStringList parCle;
    for (int r = 0; r < table->rowCount(); ++r)
        parCle << table->item(r, 0)->text();
    QCOMPARE(parCle, cles);
    // By count, equal counts in the order of their keys, which they had.
    QStringList parCompte = attendu.split(u'\n', Qt::SkipEmptyParts);
    std::sort(parCompte.begin(), parCompte.end(), [](const QString &a, const QString &b) {
        const QString ca = a.section(u' ', -1);
        const QString cb = b.section(u' ', -1);
        return ca != cb ? cb < ca : a.section(u' ', 0, 0).compare(b.section(u' ', 0, 0)) < 0;
    });
    table->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(lignes(table), parCompte.join(u'\n') + u'\n');

    w.calculeFq(QStringLiteral("fin"));
    QCOMPARE(lignes(table), QStringLiteral("fin 0001\n"));
}

// Key cells, where the table sorts them itself, compare their keys in the order of
// QString::compare().
void TstFenetre::clesComparees_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("capitale avant minuscule") << QStringLiteral("Z") << QStringLiteral("a");
    QTest::newRow("debut d'une autre") << QStringLiteral("ab") << QStringLiteral("abc");
    QTest::newRow("derniere unite") << QStringLiteral("abc") << QStringLiteral("abd");
    QTest::newRow("hors ASCII") << QStringLiteral("z") << QStringLiteral("é");
}

void TstFenetre::clesComparees()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // b first, by its count, so that the rows' order is not the keys'.
    ClesComptees cles;
    cles.push_back({a.constData(), a.size(), 1});
    cles.push_back({b.constData(), b.size(), 2});
    const LignesTable lignes(nullptr, composerTable(QLatin1StringView("Mots\tFrequence\r\n"), cles),
                             1);
    const ItemCle celluleB(&lignes, 0);
    const ItemCle celluleA(&lignes, 1);
    QCOMPARE(celluleA.cle(), a);
    QCOMPARE(celluleB.cle(), b);
    QVERIFY(celluleA < celluleB);
    QVERIFY(!(celluleB < celluleA));
    QVERIFY(!(celluleA < celluleA));
}

// The places by key follow QString::compare(): keys that share their first four units, or
// eight, a key that starts another, accents and scripts past ASCII.
void TstFenetre::ordreDesCles()
{
    const QStringList cles = {QStringLiteral("abcdefghij"),
                              QStringLiteral("abcd"),
                              QStringLiteral("abcdefgh"),
                              QStringLiteral("abcdefghia"),
                              QStringLiteral("abc"),
                              QStringLiteral("abcdefghiz"),
                              QStringLiteral("b"),
                              QStringLiteral("abcdefgha"),
                              QStringLiteral("été"),
                              QStringLiteral("ete"),
                              QStringLiteral("λόγος"),
                              QStringLiteral("abcdz"),
                              QStringLiteral("a_b"),
                              QStringLiteral("a0"),
                              QStringLiteral("abcdefghijklmnopq"),
                              QStringLiteral("abcdefghijklmnop")};
    ClesComptees entrees;
    for (qsizetype i = 0; i < cles.size(); ++i)
        entrees.push_back({cles[i].constData(), cles[i].size(), 1});
    const std::vector<int> ordre = ordreParCle(entrees);
    QStringList parRang(cles.size());
    for (qsizetype i = 0; i < cles.size(); ++i)
        parRang[i] = cles[ordre[size_t(i)]];
    QStringList attendu = cles;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QCOMPARE(parRang, attendu);
}

// The order worked out on several threads is that of one thread, and right: the keys of a table
// composed from words whose letters come in one by one, with runs of keys that share their
// first four and eight units.
void TstFenetre::ordreSurPlusieursFils_data()
{
    QTest::addColumn<int>("fils");
    for (const int fils : {2, 3, 7, 16})
        QTest::addRow("%d threads", fils) << fils;
}

void TstFenetre::ordreSurPlusieursFils()
{
    QFETCH(int, fils);
    const QStringList mots = motsAuxLettresCroissantes();
    CompteurFrequences compteur;
    compteur.ajouter(texteDesMots(mots));
    compteur.terminer();
    const TableFrequences motsEnTranches = compteur.tableMots(fils);
    ClesComptees lignes;
    motsEnTranches.parcourirLignes([&](const QChar *cle, const QChar *) {
        lignes.push_back({cle, std::find(cle, cle + 100, u'\t') - cle, 1});
    });
    const std::vector<int> ordre = ordreParCle(lignes, fils);
    QVERIFY(ordre == ordreParCle(lignes, 1));
    QStringList parRang(mots.size());
    for (size_t rang = 0; rang < lignes.size(); ++rang) {
        const CleComptee &ligne = lignes[size_t(ordre[rang])];
        parRang[qsizetype(rang)] = QString(ligne.debut, ligne.longueur);
    }
    QStringList attendu = mots;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QCOMPARE(parRang, attendu);
}

// A raised flag stops the sort by key with Annulation.
void TstFenetre::ordreAnnule()
{
    std::vector<QString> textes;
    ClesComptees cles;
    for (int i = 0; i < 100000; ++i)
        textes.push_back(QString::number(i));
    for (const QString &t : textes)
        cles.push_back({t.constData(), t.size(), 1});
    DrapeauAnnulation drapeau;
    const std::vector<int> ordre = ordreParCle(cles, 0, &drapeau);
    std::vector<QString> parRang(textes.size());
    for (size_t i = 0; i < cles.size(); ++i)
        parRang[i] = textes[size_t(ordre[i])];
    std::vector<QString> attendu = textes;
    std::sort(attendu.begin(), attendu.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QVERIFY(parRang == attendu);
    drapeau.annuler();
    QVERIFY_THROWS_EXCEPTION(Annulation, ordreParCle(cles, 0, &drapeau));
}

void TstFenetre::cellulesEnLectureSeule()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calculeFq(QStringLiteral("mot"));
    for (const char *nom : {"tw_frq", "tw_frqL"}) {
        auto *table = enfant<QTableWidget>(w, nom);
        table->setFocus();
        table->setCurrentCell(0, 0);
        const QRect cellule = table->visualItemRect(table->item(0, 0));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellule.center());
        QTest::keyClick(table, Qt::Key_F2);
        QTest::keyClicks(table, QStringLiteral("xyz"));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(table->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(table->item(0, 0)->text(), QString::fromLatin1(nom) == "tw_frq" ? "mot" : "m");
    }
}

// "Annuler" in the progress dialog leaves the window as it was before the load.
void TstFenetre::annulationPendantLaProgression()
{
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("avant.txt"), "avant avant")));
    const QString mots = w.m_sortieMots, lettres = w.m_sortieLettres, nom = w.m_nomFic;
    const QString long_ =
        m_dossier->ecrire(QStringLiteral("long.txt"), QByteArray("autre mot ").repeated(2000000));

    w.setTailleBloc(64);
    w.setDelaiProgression(0);
    PiloteDialogues pilote;
    QString titre;
    pilote.attendre("QProgressDialog", [&titre](QWidget *d) { titre = d->windowTitle(); });
    pilote.annulerProgression();
    QVERIFY(!w.chargerFichier(long_));
    QVERIFY(pilote.termine());
    QCOMPARE(titre, QStringLiteral("mots"));
    QCOMPARE(pilote.inattendus, QStringList());
    QCOMPARE(w.m_nomFic, nom);
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), nom);
    QCOMPARE(w.m_sortieMots, mots);
    QCOMPARE(w.m_sortieLettres, lettres);
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")), QStringLiteral("avant 0002\n"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TstFenetre::chargementCourtSansProgression()
{
    mots w;
    w.show();
    bool vu = false;
    QTimer guet;
    connect(&guet, &QTimer::timeout, [&vu, &w] {
        for (const QProgressDialog *boite : w.findChildren<QProgressDialog *>())
            vu = vu || boite->isVisible();
    });
    guet.start(1);
    QVERIFY(w.chargerFichier(
        m_dossier->ecrire(QStringLiteral("court.txt"), QByteArray("mot ").repeated(1000))));
    QApplication::processEvents();
    QVERIFY(!vu);
    QVERIFY(w.findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(enfant<QTableWidget>(w, "tw_frq")->item(0, 1)->text(), QStringLiteral("1000"));
}

// Tab walks the window in order and Space presses the focused button.
void TstFenetre::clavierSeul()
{
    const QString chemin = m_dossier->ecrire(QStringLiteral("clavier.txt"), "clavier seul");
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *ouvrir = enfant<QPushButton>(w, "b_Ouvrir");
    ouvrir->setFocus();
    PiloteDialogues pilote;
    pilote.choisirFichier(chemin);
    QTest::keyClick(ouvrir, Qt::Key_Space);
    QVERIFY(pilote.termine());
    QCOMPARE(w.m_nomFic, m_dossier->filePath(QStringLiteral("clavier")));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    ouvrir->setFocus();
    QStringList parcours;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(QApplication::focusWidget());
        parcours << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(parcours, (QStringList{"b_Ouvrir", "le_nomFichier", "tw_frq", "b_Sauver", "tw_frqL",
                                    "b_Sauver_2"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("b_Ouvrir"));

    // Arrows move through the rows of a table.
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
}

// The application's font, at this size, until the end of the test.
static auto policeDeLApplication(int points)
{
    const QFont avant = QApplication::font();
    QFont police = avant;
    police.setPointSize(points);
    QApplication::setFont(police);
    return qScopeGuard([avant] { QApplication::setFont(avant); });
}

// Whether the text shows whole in the widget at its font: its width and height against the
// rectangle that the style leaves it.
static bool texteEntier(QWidget *w, const QString &texte)
{
    const QFontMetrics fm(w->font());
    QRect contenu = w->contentsRect();
    if (auto *bouton = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(bouton);
        option.text = texte;
        contenu = bouton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, bouton);
    } else if (qobject_cast<QLineEdit *>(w)) {
        const int cadre = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        contenu = w->rect().adjusted(cadre, cadre, -cadre, -cadre);
    }
    return fm.horizontalAdvance(texte) <= contenu.width() && fm.height() <= contenu.height();
}

// Whether both columns of the table show whole, header texts and sort indicator too, with no
// scroll bar across.
static bool colonnesEntieres(const QTableWidget *table)
{
    const QHeaderView *entete = table->horizontalHeader();
    return entete->count() == 2 && !table->horizontalScrollBar()->isVisible() &&
           entete->sectionSize(0) >= entete->sectionSizeHint(0) &&
           entete->sectionSize(1) >= entete->sectionSizeHint(1) &&
           entete->sectionViewportPosition(1) + entete->sectionSize(1) <=
               table->viewport()->width() &&
           entete->height() >= entete->sizeHint().height();
}

// Words of ten thousand rows, which widen the row numbers.
static QString dixMilleMots()
{
    QString texte;
    for (int i = 0; i < 10000; ++i)
        texte += QStringLiteral("mot%1 ").arg(i).repeated(1 + i % 3);
    return texte;
}

void TstFenetre::formeALaPolice_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("apresLaFenetre"); // the font changes while the window is up
    QTest::newRow("8 pt") << 8 << false;
    QTest::newRow("9 pt, the form's own") << 9 << false;
    QTest::newRow("11 pt, as GNOME's") << 11 << false;
    QTest::newRow("14 pt") << 14 << false;
    QTest::newRow("16 pt") << 16 << false;
    QTest::newRow("14 pt, once the window is up") << 14 << true;
}

// At the font that the form was drawn for and below, every widget has the form's geometry; at
// any font, every text of the window shows whole, its tables' headers too.
void TstFenetre::formeALaPolice()
{
    QFETCH(int, points);
    QFETCH(bool, apresLaFenetre);
    const auto avant = policeDeLApplication(apresLaFenetre ? 9 : points);
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calculeFq(dixMilleMots());
    if (apresLaFenetre) {
        QFont police = QApplication::font();
        police.setPointSize(points);
        QApplication::setFont(police);
    }
    QApplication::processEvents();
    const QFontMetrics fm(w.font());
    for (const auto &g : kGeometries) {
        auto *widget = w.findChild<QWidget *>(QString::fromLatin1(g.nom));
        if (fm.height() <= 14)
            QCOMPARE(widget->geometry(), g.geometrie);
        else
            QVERIFY2(widget->width() > g.geometrie.width(), g.nom);
        QVERIFY(w.centralWidget()->rect().contains(widget->geometry()));
    }
    if (fm.height() <= 14)
        QCOMPARE(w.size(), QSize(600, 400));
    for (const char *nom : {"b_Ouvrir", "b_Sauver", "b_Sauver_2", "label"}) {
        auto *widget = w.findChild<QWidget *>(QString::fromLatin1(nom));
        const QString texte = widget->property("text").toString();
        QVERIFY2(texteEntier(widget, texte), qPrintable(texte));
    }
    QVERIFY(texteEntier(enfant<QLineEdit>(w, "le_nomFichier"), QStringLiteral("Xg")));
    for (const char *nom : {"tw_frq", "tw_frqL"})
        QVERIFY2(colonnesEntieres(enfant<QTableWidget>(w, nom)), nom);
}

void TstFenetre::colonnesEnVue_data()
{
    QTest::addColumn<int>("lignes");
    QTest::newRow("10,000 rows") << 10000;
    QTest::newRow("a million rows") << 1000000;
}

// However many rows the row numbers count, both columns stay in sight, with no scroll bar
// across, and so after a sort.
void TstFenetre::colonnesEnVue()
{
    QFETCH(int, lignes);
    QString texte;
    texte.reserve(qsizetype(lignes) * 9);
    for (int i = 0; i < lignes; ++i)
        (texte += QString::number(i, 36)) += QStringLiteral("x ");
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    QCOMPARE(table->rowCount(), lignes);
    table->scrollToBottom();
    QApplication::processEvents();
    QVERIFY(colonnesEntieres(table));
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QApplication::processEvents();
    QVERIFY(colonnesEntieres(table));
}

// Opens the table's menu from the keyboard, then walks down to the entry and presses Return, as
// a user does; says whether the entry was there and enabled.
static bool choisirAuClavier(QTableWidget *table, const QKeyCombination &touches,
                             const QString &entree)
{
    bool choisie = false;
    QTimer minuterie;
    minuterie.setSingleShot(true);
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (qsizetype i = 0; i < menu->actions().size(); ++i) {
            if (menu->activeAction() && menu->activeAction()->text() == entree)
                break;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        choisie = menu->activeAction() && menu->activeAction()->text() == entree;
        QTest::keyClick(menu, choisie ? Qt::Key_Return : Qt::Key_Escape);
    });
    minuterie.start(0);
    QTest::keyClick(table, touches.key(), touches.keyboardModifiers());
    QApplication::processEvents();
    return choisie;
}

// The menu's two sorts give, one after the other, the rows and the indicator that clicks on the
// headers give, on a table of many equal counts.
void TstFenetre::trierParLeMenu()
{
    QString texte;
    for (int i = 0; i < 500; ++i)
        texte += (QStringLiteral("m%1 ").arg(i * 37 % 501)).repeated(1 + i % 4);
    mots souris;
    mots clavier;
    for (mots *w : {&souris, &clavier}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->calculeFq(texte);
    }
    auto *cliquee = enfant<QTableWidget>(souris, "tw_frq");
    auto *menu = enfant<QTableWidget>(clavier, "tw_frq");
    clavier.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&clavier));
    menu->setFocus();
    const QString entrees[] = {QStringLiteral("Trier par mot"),
                               QStringLiteral("Trier par frequence")};
    const QKeyCombination touches[] = {QKeyCombination(Qt::Key_Menu),
                                       QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)};
    int etape = 0;
    for (const int colonne : {0, 0, 1, 1, 1, 0, 1, 0, 0}) {
        QHeaderView *entete = cliquee->horizontalHeader();
        QTest::mouseClick(
            entete->viewport(), Qt::LeftButton, {},
            QPoint(entete->sectionViewportPosition(colonne) + 5, entete->height() / 2));
        QVERIFY(choisirAuClavier(menu, touches[etape % 2], entrees[colonne]));
        const QString ou = QStringLiteral("step %1").arg(etape++);
        QCOMPARE(menu->horizontalHeader()->sortIndicatorSection(), colonne);
        QCOMPARE(menu->horizontalHeader()->sortIndicatorOrder(), entete->sortIndicatorOrder());
        QVERIFY2(lignes(menu) == lignes(cliquee), qPrintable(ou));
    }
    // With no rows, the sorts are not offered.
    mots vide;
    vide.show();
    QVERIFY(QTest::qWaitForWindowActive(&vide));
    auto *sansLignes = enfant<QTableWidget>(vide, "tw_frqL");
    sansLignes->setFocus();
    QVERIFY(!choisirAuClavier(sansLignes, QKeyCombination(Qt::Key_Menu), entrees[1]));
}

// What a screen reader says of each table and of the field carries what their tooltips show,
// the numbers grouped by thousands; each count's tooltip tells its share of the whole.
void TstFenetre::descriptionsQuiSuiventLesInfobulles()
{
    mots w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    auto *lettres = enfant<QTableWidget>(w, "tw_frqL");
    auto *champ = enfant<QLineEdit>(w, "le_nomFichier");
    const auto description = [](QWidget *partie) {
        return QAccessible::queryAccessibleInterface(partie)->text(QAccessible::Description);
    };
    const QString sansTexte = description(table);
    const QByteArray texte = QByteArray("le ").repeated(1000) + QByteArray("la ").repeated(234);
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("mille.txt"), texte)));
    QCOMPARE(table->toolTip(), QStringLiteral("1 234 mots, 2 mots differents"));
    QCOMPARE(lettres->toolTip(), QStringLiteral("2 468 lettres, 3 lettres differentes"));
    QCOMPARE(table->item(0, 1)->toolTip(),
             QStringLiteral("1 000 sur 1 234 mots : 81,04 %, 810 373 par million"));
    QCOMPARE(lettres->item(0, 1)->toolTip(),
             QStringLiteral("1 234 sur 2 468 lettres : 50,00 %, 500 000 par million"));
    for (QWidget *partie : std::initializer_list<QWidget *>{table, lettres, champ})
        QVERIFY2(description(partie).contains(partie->toolTip()), qPrintable(partie->objectName()));
    QVERIFY(description(table).startsWith(sansTexte));

    // A text read as Windows-1252 says so, to the mouse and to the screen reader.
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("ancien.txt"), "caf\xe9 \xe9t\xe9")));
    const QString notice = QStringLiteral("Texte lu en Windows-1252, car il n'est pas en UTF-8");
    QVERIFY(champ->toolTip().endsWith(notice));
    QVERIFY(description(champ).endsWith(notice));
    QCOMPARE(table->toolTip(), QStringLiteral("2 mots, 2 mots differents"));
    QVERIFY(description(table).endsWith(table->toolTip()));
    QVERIFY(!description(table).contains(QStringLiteral("1 234")));
}

// The rows sorted by key are worked out once the table is shown, on a thread of their own: a
// sort by key that comes at once waits for them and gives the table's own order; a table
// replaced, or a window closed, before they are ready stops them.
void TstFenetre::triParMotAvantLOrdrePret()
{
    QString texte;
    texte.reserve(300000 * 5);
    for (int i = 0; i < 300000; ++i)
        (texte += QString::number(qint64(i) * 7919 % 300007, 36)) += u' ';
    mots w;
    w.calculeFq(texte);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    const std::unique_ptr<QTableWidget> modele = copieTriee(table);
    modele->sortByColumn(0, Qt::AscendingOrder);
    QVERIFY(lignes(table) == lignes(modele.get()));
    w.calculeFq(texte);
    w.calculeFq(QStringLiteral("b a"));
    table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    QCOMPARE(lignes(table), QStringLiteral("b 0001\na 0001\n"));
    mots fermee;
    fermee.calculeFq(texte);
}

QTEST_MAIN(TstFenetre)
#include "tst_fenetre.moc"
