// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/tableaffichee.h"

#include "fenetre/cellules.h"
#include "fenetre/copielignes.h"
#include "fenetre/libelles.h"
#include "fenetre/lignestable.h"
#include "fenetre/respiration.h"
#include "fenetre/tritable.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace
{

// The rows are added or removed this many at a time: adding five million at once took the
// window's thread 0.29 s, and a stretch of 2^16 rows takes about 6 ms on two cores, more where
// the table's lists of rows grow (up to 60 ms at two million rows).
constexpr int kLignesParAjout = 1 << 16;

// The count column's header; the key column's is the table's own (NomsTable::entete).
const QLatin1String kEnteteComptes("Frequences");

// The table's rows, brought to `lignes` a stretch at a time.
void changerLignes(QTableWidget *table, int lignes, Respiration &respirer)
{
    for (int n = table->rowCount(); n != lignes;) {
        n = n < lignes ? std::min(lignes, n + kLignesParAjout)
                       : std::max(lignes, n - kLignesParAjout);
        table->setRowCount(n);
        respirer();
    }
}

// Sets the indicator without a sort: the rows are in that order already, or about to be
// replaced.
void poserIndicateur(QHeaderView *entete, int colonne)
{
    const QSignalBlocker silence(entete);
    entete->setSortIndicator(colonne, Qt::DescendingOrder);
}

} // namespace

TableAffichee::TableAffichee(QTableWidget *table, const NomsTable &noms)
    : m_table(table), m_noms(noms), m_tri(new TriTable(table, 0))
{
    ajouterMenu();
    m_table->setAccessibleName(QString::fromLatin1(noms.nomAccessible));
    m_table->setAccessibleDescription(QString::fromLatin1(noms.description));
    // The count column keeps the width of its header at any font.
    m_table->installEventFilter(this);
}

TableAffichee::~TableAffichee()
{
    m_tri->setLignes(nullptr);
    m_table->setRowCount(0);
}

void TableAffichee::setFils(int fils)
{
    m_fils = fils;
    m_tri->setFils(fils);
}

// Ctrl+C copies the rows of the selected cells, Ctrl+A selects them all; the menu (a right
// click, the Menu key, Shift+F10) offers both, then the sorts of the two headers.
void TableAffichee::ajouterMenu()
{
    const auto action = [this](const char *texte, const QKeySequence &touches) {
        auto *a = new QAction(QString::fromLatin1(texte), m_table);
        a->setShortcut(touches);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_table->addAction(a);
        return a;
    };
    connect(action("Copier", QKeySequence::Copy), &QAction::triggered, this, [this] {
        if (m_table->selectionModel()->hasSelection())
            QGuiApplication::clipboard()->setText(lignesChoisies());
    });
    connect(action("Tout selectionner", QKeySequence::SelectAll), &QAction::triggered, m_table,
            &QTableWidget::selectAll);
    auto *separation = new QAction(m_table);
    separation->setSeparator(true);
    m_table->addAction(separation);
    m_trierCles = action(m_noms.trierParCle, {});
    m_trierComptes = action("Trier par frequence", {});
    connect(m_trierCles, &QAction::triggered, this, [this] { trierPar(0); });
    connect(m_trierComptes, &QAction::triggered, this, [this] { trierPar(1); });
    m_trierCles->setEnabled(false);
    m_trierComptes->setEnabled(false);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TableAffichee::remplir(TableFrequences frequences)
{
    // The indicator goes to no column while the rows go in, so that each row is entered once,
    // in place, and the view hears of the rows once, at the end; then to the count column,
    // unheard, for the rows are in that order already. A click on a header still sorts.
    Respiration respirer(m_respiration);
    m_tri->setLignes(nullptr);
    changerLignes(m_table, 0, respirer);
    if (!m_table->isSortingEnabled()) {
        m_table->setSortingEnabled(true); // the form turns it on; an empty table sorts at no cost
        m_tri->reprendre();
    }
    poserIndicateur(m_table->horizontalHeader(), -1);
    m_lignes = std::make_unique<LignesTable>(m_table, std::move(frequences), m_fils, &m_noms);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QString::fromLatin1(m_noms.entete), kEnteteComptes});
    ajusterColonnes();
    changerLignes(m_table, m_lignes->lignes(), respirer);
    try {
        // The cells are made on other threads, a slice of rows at a time, while this one sets
        // those already made.
        const QSignalBlocker silence(m_table->model());
        CellulesTable cellules(*m_lignes);
        cellules.faire(m_fils, [&](int debut, int fin) {
            for (int ligne = debut; ligne < fin; ++ligne) {
                m_table->setItem(ligne, 0, cellules.prendreCle(ligne));
                m_table->setItem(ligne, 1, cellules.prendreCompte(ligne));
            }
            respirer();
        });
    } catch (...) {
        // A table filled in part is no table: it is left empty.
        vider();
        throw;
    }
    m_tri->setLignes(m_lignes.get());
    m_lignes->preparerOrdreCles();
    poserIndicateur(m_table->horizontalHeader(), 1);
    m_table->viewport()->update();
    const TableFrequences &f = m_lignes->frequences();
    montrerInfobulle(m_table, QString::fromLatin1(m_noms.description),
                     resumeTable(m_noms, f.occurrences, f.lignes()));
    m_trierCles->setEnabled(true);
    m_trierComptes->setEnabled(true);
}

void TableAffichee::vider()
{
    m_tri->setLignes(nullptr);
    m_table->setRowCount(0);
    m_lignes.reset();
    montrerInfobulle(m_table, QString::fromLatin1(m_noms.description), QString());
    m_trierCles->setEnabled(false);
    m_trierComptes->setEnabled(false);
}

const TableFrequences *TableAffichee::frequences() const
{
    return m_lignes ? &m_lignes->frequences() : nullptr;
}

QString TableAffichee::lignesChoisies() const
{
    return CopieLignes(m_table, *m_tri).texte(m_fils);
}

void TableAffichee::trierPar(int colonne)
{
    // As the header decides at a click: the column sorted already is sorted the other way;
    // another starts in the order that its header asks for, or else ascending.
    QHeaderView *entete = m_table->horizontalHeader();
    if (!m_table->isSortingEnabled() || colonne < 0 || colonne >= m_table->columnCount())
        return;
    Qt::SortOrder ordre = Qt::AscendingOrder;
    if (entete->sortIndicatorSection() == colonne) {
        if (entete->sortIndicatorOrder() == Qt::AscendingOrder)
            ordre = Qt::DescendingOrder;
    } else if (const QVariant initial =
                   m_table->model()->headerData(colonne, Qt::Horizontal, Qt::InitialSortOrderRole);
               initial.canConvert<int>()) {
        ordre = static_cast<Qt::SortOrder>(initial.toInt());
    }
    entete->setSortIndicator(colonne, ordre);
}

// Both columns in sight, with no scroll bar across: the count column as wide as its header
// with the sort indicator, or as its widest count; the key column takes what that and the row
// numbers leave.
void TableAffichee::ajusterColonnes()
{
    QHeaderView *entete = m_table->horizontalHeader();
    if (entete->count() < 2)
        return;
    int largeur = entete->sectionSizeHint(1);
    if (m_lignes && m_lignes->lignes() > 0) {
        // The first row holds the largest count, of the most digits.
        const int marge =
            2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
        const QString plusGrand = m_lignes->frequences().compte(0).toString();
        largeur = std::max(largeur, m_table->fontMetrics().horizontalAdvance(plusGrand) + marge);
    }
    entete->setSectionResizeMode(0, QHeaderView::Stretch);
    entete->setSectionResizeMode(1, QHeaderView::Interactive);
    entete->resizeSection(1, largeur);
}

// The menu from the keyboard, at the current cell, or at the top of the rows where none is in
// sight.
void TableAffichee::ouvrirMenu()
{
    const QRect cellule = m_table->visualRect(m_table->currentIndex());
    const QPoint dans = m_table->viewport()->rect().intersects(cellule)
                            ? cellule.center()
                            : m_table->viewport()->rect().topLeft() + QPoint(8, 8);
    const QPoint ici = m_table->viewport()->mapTo(m_table, dans);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, ici, m_table->mapToGlobal(ici));
    QCoreApplication::sendEvent(m_table, &menu);
}

bool TableAffichee::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet != m_table)
        return false;
    switch (evenement->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        ajusterColonnes();
        break;
    case QEvent::KeyPress: {
        // The Menu key, which not every platform turns into a menu, and Shift+F10.
        const auto *touche = static_cast<const QKeyEvent *>(evenement);
        const bool menu =
            (touche->key() == Qt::Key_Menu && touche->modifiers() == Qt::NoModifier) ||
            (touche->key() == Qt::Key_F10 && touche->modifiers() == Qt::ShiftModifier);
        if (menu) {
            ouvrirMenu();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
