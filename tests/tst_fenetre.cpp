// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The real window: its form at every font, loading a text through the real file dialog, the
// error boxes, the export texts, its tooltips and what a screen reader says of it.
#include "dossier.h"
#include "fenetre/mots.h"
#include "fenetres.h"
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
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

// Drives a real `mots` window through its child widgets, slots, shortcuts and dialogs, and
// compares the tables, export strings, base name and tooltips with expected text. Most tests write
// a small file and load it with chargerFichier, while those about counting alone hand a string to
// calculeFq. A modal dialog holds up the call that opens it, so a PiloteDialogues gets its
// instructions before the action, and termine() is checked once the action returns. init()
// supplies a new folder each time, and a test that needs a window builds its own, so tests do not
// depend on their order.
class TstFenetre : public QObject
{
    Q_OBJECT

private slots:
    void init();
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
    void fenetreQuiRepondPendantLeRemplissage();
    void infobullesEtNomsAccessibles();
    void raccourcis();
    void annulationPendantLaProgression();
    void chargementCourtSansProgression();
    void clavierSeul();
    void descriptionsQuiSuiventLesInfobulles();

private:
    // Replaced by init(), so names such as texte.txt recur from test to test without clashing.
    // raccourcis counts on this when it asserts that no saved file exists yet.
    std::unique_ptr<DossierEssai> m_dossier;
};

// Qt Test calls this before each test function and again before each data row. The _data functions
// run earlier, so they must not build paths from m_dossier.
void TstFenetre::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

void TstFenetre::fenetreAuDepart()
{
    // The window is never shown here, so 600 by 400 is the size its construction gives it, before
    // any window manager can alter it.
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
    // Before the first analysis a table has no column at all. That differs from the analysis of a
    // text without words, after which secondeAnalyse expects two columns, their headers and no
    // row.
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
    // The focus chain is a ring that also holds widgets Tab never stops at, so those without the
    // TabFocus bit are skipped. The walk ends at six names; with fewer stops it would come round
    // again, and the repeated names would fail the comparison.
    for (QWidget *x = enfant<QWidget>(w, "b_Ouvrir"); chaine.size() < 6; x = x->nextInFocusChain())
        if (x->focusPolicy() & Qt::TabFocus)
            chaine << x->objectName();
    QCOMPARE(chaine, (QStringList{"b_Ouvrir", "le_nomFichier", "tw_frq", "b_Sauver", "tw_frqL",
                                  "b_Sauver_2"}));

    // The three slots, in order, are what the buttons run.
    const QMetaObject *mo = w.metaObject();
    QCOMPARE(mo->className(), "mots");
    QCOMPARE(mo->superClass(), &QMainWindow::staticMetaObject);
    // methodCount() includes the inherited methods and methodOffset() is the index of the first
    // one declared by the class itself. The difference counts signals and invokable methods as
    // well as slots, so adding any of these to `mots` fails here, as does a new order.
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 3);
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod m = mo->method(mo->methodOffset() + i);
        QCOMPARE(m.methodSignature(),
                 (QByteArrayList{"f_ouvrir()", "f_sauver()", "f_sauverL()"}[i]));
        QCOMPARE(m.methodType(), QMetaMethod::Slot);
        QCOMPARE(m.access(), QMetaMethod::Public);
    }
    // The cast goes by class name: the window's own name gives back its address, and a null name
    // gives null.
    QCOMPARE(w.qt_metacast("mots"), static_cast<void *>(&w));
    QCOMPARE(w.qt_metacast(nullptr), nullptr);
}

void TstFenetre::champLectureSeuleSelectionnable()
{
    mots w;
    w.show();
    // Focus and key events depend on the window being active, so the test waits for that before it
    // types.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("texte.txt"), "un mot")));
    auto *champ = enfant<QLineEdit>(w, "le_nomFichier");
    const QString base = m_dossier->filePath(QStringLiteral("texte"));
    // The field shows the path without its last suffix: texte.txt appears as texte.
    QCOMPARE(champ->text(), base);
    QVERIFY(champ->isReadOnly());
    champ->setFocus();
    // Typing and erasing must both leave the field alone. Ctrl+A must still select everything,
    // which tells a read-only field from a disabled one: the path stays available for copying.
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
    // From here on the local `mots` hides the class of that name, so the window has to be declared
    // above it. Other tests below do the same.
    const QString mots = w.m_sortieMots, lettres = w.m_sortieLettres, nom = w.m_nomFic;
    const QString tableMots = lignes(enfant<QTableWidget>(w, "tw_frq"));
    // Placeholders overwrite the texts first, so finding the right ones afterwards proves that the
    // event set them and not that they were merely still there.
    w.setWindowTitle(QStringLiteral("x"));
    for (const char *b : {"b_Ouvrir", "b_Sauver", "b_Sauver_2"})
        enfant<QPushButton>(w, b)->setText(QStringLiteral("x"));
    enfant<QLabel>(w, "label")->setText(QStringLiteral("x"));

    QEvent langue(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the results can be checked at once and
    // the event can live on the stack.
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
    // The click below returns only when the dialog has closed and the load has ended, so the
    // choice has to be prepared first.
    pilote.choisirFichier(chemin);
    QTest::mouseClick(enfant<QPushButton>(w, "b_Ouvrir"), Qt::LeftButton);
    QVERIFY(pilote.termine());
    QCOMPARE(pilote.inattendus, QStringList());

    const QString base = m_dossier->filePath(QStringLiteral("Texte Été"));
    QCOMPARE(w.m_nomFic, base);
    QCOMPARE(enfant<QLineEdit>(w, "le_nomFichier")->text(), base);
    // Case is folded before counting, accents included: Été, été and ÉTÉ make one word counted 3
    // times, Un and un another counted twice. Counts are padded to four digits. lignes() separates
    // with a space and a line feed where the export text uses a tab and CR LF.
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
    // Runs the event loop for 50 ms, so that a box opened late would be there for the checks below
    // to find.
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
    // A row holds a bare name and the message's text on either side of the path, because the
    // folder that completes the path is made only after the rows are. The test joins them as debut
    // + chemin + fin.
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
    // A directory under the requested name does exist, so the load gets past the missing-file
    // message and fails at opening instead. In the other row nothing is created.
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

    // Everything visible and everything to be saved must still come from bon.txt, and saving must
    // remain possible. A load that cleared its results before it was sure of the new file would
    // fail here.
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
    // The removal hangs on the signal sent when the choice is accepted: the dialog can still find
    // the file, and the window no longer can. This step comes before choisirFichier because the
    // connection must exist by the time the file is chosen. The cast relies on the class name
    // asked for.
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
    // Nothing had been loaded before, so the window must still be in its starting state, with no
    // base name and no row.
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
    // This path exists only on Linux. Reading at offset 0 means reading address 0 of the process,
    // which is normally unmapped, so the first read gives an error and not an end of file. Taking
    // the two for the same would replace the good analysis with that of an empty text.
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
    // Only the last suffix goes, so archive.tar.gz keeps .tar, and a lone final dot goes too. A
    // dot counts only in the last part of the path, which leaves /data.d/fichier whole, and a
    // leading dot begins a hidden file's name and not a suffix, which leaves .profil whole.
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
    // The words are a 3 times, ab twice and abc once. Letters are counted over all occurrences: a
    // is 3 + 2 + 1 = 6, b is 2 + 1 = 3, and c is 1.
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
        // The table's header is the plural "Frequences" while the export text says "Frequence".
        // Both spellings are checked, so one cannot be reused for the other.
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
    // Padding to four digits makes text order agree with numeric order up to 9999. The pair 9999
    // and 12000 tells them apart: compared as text, "9999" would come before "12000" in a
    // descending sort.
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
    // Equal counts are not reversed along with the rest: quinze still precedes z at 1500. Reading
    // the descending table backwards would put z first.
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
    // Punctuation and spaces alone give no word, yet this is still an analysis: the columns appear
    // and the export text holds its header line.
    w.calculeFq(QStringLiteral(", ;"));
    QCOMPARE(motsT->columnCount(), 2);
    QCOMPARE(motsT->rowCount(), 0);
    QCOMPARE(lettresT->rowCount(), 0);
    QCOMPARE(w.m_sortieMots, QStringLiteral("Mots\tFrequence\r\n"));

    // The row count now goes from 6 to 2 and then to 8, so a table that kept old rows when
    // shrinking, or old cells when growing, would be found out.
    w.calculeFq(QStringLiteral("a b c d e f a"));
    QCOMPARE(motsT->rowCount(), 6);
    w.calculeFq(QStringLiteral("x y x"));
    QCOMPARE(lignes(motsT), QStringLiteral("x 0002\ny 0001\n"));
    QCOMPARE(lignes(lettresT), QStringLiteral("x 0002\ny 0001\n"));
    // Eight distinct words, with p counted twice and therefore first by count. Sorting by key next
    // must give p to w, the words of this analysis and none left from x y x.
    w.calculeFq(QStringLiteral("p q r s t u v w p"));
    QCOMPARE(motsT->rowCount(), 8);
    QCOMPARE(motsT->item(0, 0)->text(), QStringLiteral("p"));
    // Sorted by key after tables that never were: the keys of this one.
    motsT->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(motsT->item(0, 0)->text(), QStringLiteral("p"));
    QCOMPARE(motsT->item(7, 0)->text(), QStringLiteral("w"));

    // The tables were just sorted by key. An analysis without words must still empty them and
    // leave the headers in place.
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
    // The literal is split after \x93 because a hexadecimal escape takes in every hexadecimal
    // digit that follows, and the c of the next word is one. The bytes 0x93, 0x94 and 0x96 are
    // quotes and a dash, characters that Windows-1252 has and Latin-1 lacks.
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("ancien.txt"),
                                               "Le th\xE9\xE2tre, le \x93"
                                               "c\x9Cur\x94 \x96 TH\xC9\xC2TRE.\n")));
    QCOMPARE(champ->toolTip(), m_dossier->filePath(QStringLiteral("ancien.txt")) +
                                   QStringLiteral("\nTexte lu en Windows-1252, car il n'est "
                                                  "pas en UTF-8"));
    QVERIFY(enfant<QStatusBar>(w, "statusBar")->currentMessage().isEmpty());
    w.f_sauver();
    // The capitals of THÉÂTRE fold onto théâtre, which gives 2, and the quotes and the dash belong
    // to no word. The single byte 0x9C comes out as the two UTF-8 bytes C5 93.
    QCOMPARE(m_dossier->lire(QStringLiteral("ancien_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nle\t0002\r\nth\xC3\xA9\xC3\xA2tre\t0002\r\n"
                        "c\xC5\x93ur\t0001\r\n"));

    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("neuf.txt"), "l'\xC3\xA9t\xC3\xA9")));
    QCOMPARE(champ->toolTip(), m_dossier->filePath(QStringLiteral("neuf.txt")));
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
    // The order matters: infobulles and noms below are matched to these widgets by index, so a
    // change to one list must be made in all three.
    const QList<QWidget *> parties = {
        enfant<QTableWidget>(w, "tw_frq"),     enfant<QTableWidget>(w, "tw_frqL"),
        enfant<QLineEdit>(w, "le_nomFichier"), enfant<QPushButton>(w, "b_Ouvrir"),
        enfant<QPushButton>(w, "b_Sauver"),    enfant<QPushButton>(w, "b_Sauver_2")};
    for (QWidget *partie : parties)
        QVERIFY2(partie->toolTip().isEmpty(), qPrintable(partie->objectName()));
    const QString chemin = m_dossier->ecrire(QStringLiteral("texte.txt"), "Un mot, un autre mot.");
    QVERIFY(w.chargerFichier(chemin));
    // The five words are un, mot, un, autre and mot, hence 3 distinct ones. Their letters number 2
    // + 3 + 2 + 5 + 3 = 15, drawn from u, n, m, o, t, a, r and e, hence 8 distinct. The open
    // button, fourth in the list, has no tooltip even after an analysis.
    const QStringList infobulles = {QStringLiteral("5 mots, 3 mots differents"),
                                    QStringLiteral("15 lettres, 8 lettres differentes"),
                                    chemin,
                                    QString(),
                                    m_dossier->filePath(QStringLiteral("texte_Talvoro.txt")),
                                    m_dossier->filePath(QStringLiteral("texte_FqLettres.txt"))};
    for (int i = 0; i < parties.size(); ++i)
        QCOMPARE(parties[i]->toolTip(), infobulles[i]);
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("b.txt"), "x")));
    // With a total of 1 both nouns and the adjective turn singular, and the adjective follows the
    // gender: different for mot, differente for lettre.
    QCOMPARE(parties[0]->toolTip(), QStringLiteral("1 mot, 1 mot different"));
    QCOMPARE(parties[1]->toolTip(), QStringLiteral("1 lettre, 1 lettre differente"));

    const QStringList noms = {
        QStringLiteral("Table des mots"),       QStringLiteral("Table des lettres"),
        QStringLiteral("Fichier analyse"),      QStringLiteral("Ouvrir un fichier"),
        QStringLiteral("Enregistrer les mots"), QStringLiteral("Enregistrer les lettres")};
    for (int i = 0; i < parties.size(); ++i) {
        // Qt keeps ownership of the interface it returns, so nothing is deleted here. The result
        // is null for an object without one, hence the check before use.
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
    // The button is disabled by hand while a text is loaded, so only its state can stop the
    // shortcut, not a lack of words to save.
    sauverMots->setEnabled(false);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!QFile::exists(m_dossier->filePath(QStringLiteral("texte_Talvoro.txt"))));
    sauverMots->setEnabled(true);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nb\t0002\r\na\t0001\r\n"));
    // Ctrl+S must have written the words alone. This check has to come before Ctrl+Shift+S, which
    // creates the letters file.
    QVERIFY(!QFile::exists(m_dossier->filePath(QStringLiteral("texte_FqLettres.txt"))));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\nb\t0002\r\na\t0001\r\n"));

    PiloteDialogues pilote;
    pilote.choisirFichier(m_dossier->ecrire(QStringLiteral("autre.txt"), "c c c"));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(pilote.termine());
    QCOMPARE(lignes(enfant<QTableWidget>(w, "tw_frq")), QStringLiteral("c 0003\n"));

    // The file dialog took the activation, and a shortcut works only in the active window, so it
    // is claimed back before Ctrl+Q.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    // The window is read after it has closed, and it lives on the stack: closing may hide it but
    // must not delete it.
    QVERIFY(!w.isVisible());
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
    // Each number makes a different word, m0 to m59999, so the table gets one row per word and
    // each count is 1.
    for (int i = 0; i < kLignes; ++i)
        texte += QStringLiteral("m%1 ").arg(i);
    auto *table = enfant<QTableWidget>(w, "tw_frq");
    int enCours = 0; // ticks seen while the table was filled in part
    QTimer veille;
    // An interval of 0 fires whenever the event loop has dealt with what was waiting. calculeFq
    // does not return in between, so a tick can come only if it processes events itself while it
    // works.
    veille.setInterval(0);
    connect(&veille, &QTimer::timeout, &w, [&] {
        // Rows without a count item in the last place mean that the table has its final size but
        // not yet all its cells. An empty table and a finished one are both left out of the tally.
        if (table->rowCount() > 0 && !table->item(table->rowCount() - 1, 1))
            ++enCours;
    });
    veille.start();
    w.calculeFq(texte);
    veille.stop();
    QVERIFY(enCours > 0);
    QCOMPARE(table->rowCount(), kLignes);
    // Section 1 onward drops the header line, and the replacements turn the export's tabs and CR
    // LF into the form that lignes() gives. Every row of the table is thus compared with the text
    // that would be saved.
    QString attendu = w.m_sortieMots.section(QStringLiteral("\r\n"), 1);
    attendu.replace(u'\t', u' ').replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(lignes(table), attendu);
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

    // A load that ended before the cancel would return true and fail the test. The file has 10 ×
    // 2,000,000 = 20,000,000 bytes, and a block size of 64 with no delay before the progress
    // dialog keeps the load running long enough to be cancelled.
    w.setTailleBloc(64);
    w.setDelaiProgression(0);
    PiloteDialogues pilote;
    QString titre;
    // The title has to be noted first, because the next instruction ends the dialog.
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
    // The lambda refers to the window and to the flag. The timer is declared after both, so it is
    // destroyed first and cannot fire on either once they are gone.
    connect(&guet, &QTimer::timeout, [&vu, &w] {
        for (const QProgressDialog *boite : w.findChildren<QProgressDialog *>())
            vu = vu || boite->isVisible();
    });
    guet.start(1);
    QVERIFY(w.chargerFichier(
        m_dossier->ecrire(QStringLiteral("court.txt"), QByteArray("mot ").repeated(1000))));
    // Lets a tick that is already due run before the flag is read. The search below is stricter
    // than the flag, since it also rules out a dialog that was created but never shown.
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
    // With no active window focusWidget() is null, so the window has to be active again after the
    // dialog before focus can be followed.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    ouvrir->setFocus();
    QStringList parcours;
    // Tab passes over disabled widgets, so the save buttons are met only because a text was loaded
    // above. It must also leave a table at once: a QTableWidget by default uses Tab to go from
    // cell to cell, which would repeat tw_frq here. The sixth Tab closes the ring at b_Ouvrir.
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
    // The widget must have an accessible interface, which infobullesEtNomsAccessibles checks for
    // the three used here.
    const auto description = [](QWidget *partie) {
        return QAccessible::queryAccessibleInterface(partie)->text(QAccessible::Description);
    };
    // Taken before any load, this is the fixed part of the description, which must still begin the
    // longer one once there are numbers to tell.
    const QString sansTexte = description(table);
    // 1000 + 234 = 1234 words of two letters make 2468 letters. The letter l occurs in each word,
    // so 1234 times, which is exactly half. For le the share is 1000 / 1234 = 0.810373, shown as
    // 81,04 % and as 810 373 per million.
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
    // The new numbers must replace those of mille.txt and not be added after them, or the
    // description would grow with each load.
    QVERIFY(!description(table).contains(QStringLiteral("1 234")));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TstFenetre)
#include "tst_fenetre.moc"
