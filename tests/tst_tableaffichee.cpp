// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// One of the window's tables (TableAffichee): its sorts, held to the toolkit's own, from the
// header and from its menu; the rows sorted by key; its cells; the copy; its columns in sight.
#include "coeur/comptage.h"
#include "dossier.h"
#include "fenetre/itemcle.h"
#include "fenetre/lignestable.h"
#include "fenetre/mots.h"
#include "fenetres.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

class TstTableAffichee : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void triCommeLaTable_data();
    void triCommeLaTable();
    void triApresLaTable_data();
    void triApresLaTable();
    void triSuiviParLeClavier();
    void copierDesLignes();
    void triParLUtilisateur();
    void grandeTable_data();
    void grandeTable();
    void clesComparees_data();
    void clesComparees();
    void cellulesEnLectureSeule();
    void colonnesEnVue_data();
    void colonnesEnVue();
    void trierParLeMenu();
    void triParMotAvantLOrdrePret();

private:
    std::unique_ptr<DossierEssai> m_dossier;
};

void TstTableAffichee::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

// Clicks on the headers, in sequence, give the rows that QTableWidget's own sort gives on the
// same rows held in plain cells: keys by QString comparison, counts as numbers (as text, for
// four digits), equal counts in the order they had. The indicator follows each click.
void TstTableAffichee::triCommeLaTable_data()
{
    QTest::addColumn<QList<int>>("clics"); // column, then 0 ascending or 1 descending, in turn
    QTest::newRow("par mot, puis par compte") << QList<int>{0, 0, 1, 1, 1, 0, 0, 1};
    QTest::newRow("compte croissant d'abord") << QList<int>{1, 0, 1, 1, 0, 1, 1, 0};
    QTest::newRow("mots décroissants, comptes") << QList<int>{0, 1, 1, 0, 0, 0, 1, 1, 0, 1};
    QTest::newRow("le même deux fois") << QList<int>{1, 0, 1, 0, 0, 1, 0, 1};
}

void TstTableAffichee::triCommeLaTable()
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
void TstTableAffichee::triApresLaTable_data()
{
    // A click: column, then 0 ascending or 1 descending. 2: the table's own sort by key,
    // descending (QTableWidget::sortItems()); 3: row 5 taken out and put back; 4: a click and
    // the table's own sort, by count, ascending (QTableView::sortByColumn()).
    QTest::addColumn<QList<int>>("pas");
    QTest::newRow("tri de la table, puis clics") << QList<int>{0, 0, 2, 0, 1, 1, 1, 0, 0};
    QTest::newRow("ligne reprise, puis clics") << QList<int>{1, 0, 3, 0, 0, 1, 1, 3, 0, 1};
    QTest::newRow("l'un puis l'autre") << QList<int>{3, 2, 4, 0, 1, 3, 1, 0, 2, 4};
}

void TstTableAffichee::triApresLaTable()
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
void TstTableAffichee::triSuiviParLeClavier()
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

// Ctrl+A then Ctrl+C in a table puts its rows on the clipboard as the saved file holds them;
// after a sort, in the table's order; a few single cells copy their rows. A right click offers
// both in a passing menu.
void TstTableAffichee::copierDesLignes()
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

// The user sorts by the key column with a click on its header; the next analysis still pairs
// each key with its own count and ends sorted by count. The export text keeps the count order.
void TstTableAffichee::triParLUtilisateur()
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
void TstTableAffichee::grandeTable_data()
{
    QTest::addColumn<int>("fils");
    QTest::newRow("1 thread") << 1;
    QTest::newRow("7 threads") << 7;
}

void TstTableAffichee::grandeTable()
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
void TstTableAffichee::clesComparees_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("capitale avant minuscule") << QStringLiteral("Z") << QStringLiteral("a");
    QTest::newRow("debut d'une autre") << QStringLiteral("ab") << QStringLiteral("abc");
    QTest::newRow("derniere unite") << QStringLiteral("abc") << QStringLiteral("abd");
    QTest::newRow("hors ASCII") << QStringLiteral("z") << QStringLiteral("é");
}

void TstTableAffichee::clesComparees()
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

void TstTableAffichee::cellulesEnLectureSeule()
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

void TstTableAffichee::colonnesEnVue_data()
{
    QTest::addColumn<int>("lignes");
    QTest::newRow("10,000 rows") << 10000;
    QTest::newRow("a million rows") << 1000000;
}

// However many rows the row numbers count, both columns stay in sight, with no scroll bar
// across, and so after a sort.
void TstTableAffichee::colonnesEnVue()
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
void TstTableAffichee::trierParLeMenu()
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

// The rows sorted by key are worked out once the table is shown, on a thread of their own: a
// sort by key that comes at once waits for them and gives the table's own order; a table
// replaced, or a window closed, before they are ready stops them.
void TstTableAffichee::triParMotAvantLOrdrePret()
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

QTEST_MAIN(TstTableAffichee)
#include "tst_tableaffichee.moc"
