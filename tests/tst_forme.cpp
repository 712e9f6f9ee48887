// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The window's form (EchelleForme): its widgets with their names, classes, parents and geometry,
// which a larger window does not move, and every text whole at the fonts people use, the form's
// own pixels kept at the font it was drawn for and below.
#include "fenetre/mots.h"
#include "fenetres.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>

class TstForme : public QObject
{
    Q_OBJECT

private slots:
    void formeConstruite_data();
    void formeConstruite();
    void formeALaPolice_data();
    void formeALaPolice();
};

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

// Words of ten thousand rows, which widen the row numbers.
static QString dixMilleMots()
{
    QString texte;
    for (int i = 0; i < 10000; ++i)
        texte += QStringLiteral("mot%1 ").arg(i).repeated(1 + i % 3);
    return texte;
}

void TstForme::formeConstruite_data()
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
void TstForme::formeConstruite()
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

void TstForme::formeALaPolice_data()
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
void TstForme::formeALaPolice()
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

QTEST_MAIN(TstForme)
#include "tst_forme.moc"
