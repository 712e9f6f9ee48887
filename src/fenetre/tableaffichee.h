// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// One of the window's frequency tables, whole: its rows (lignestable.h), the fill that gives
// them cells, the sorts at a click on a header or from its menu (tritable.h), Ctrl+C and the
// menu, its columns kept in sight, its tooltip and what a screen reader says of it. The window
// holds one for each QTableWidget of its form and hands it each new analysis's table; the
// QTableWidget stays the form's, and must outlive this.
#ifndef MOTS_TABLEAFFICHEE_H
#define MOTS_TABLEAFFICHEE_H

#include "coeur/frequences.h"

#include <QObject>

#include <memory>

class QAction;
class QTableWidget;
class LignesTable;
class TriTable;
struct NomsTable;

class TableAffichee : public QObject
{
public:
    // Takes over `table` of the form, empty, whose texts speak of `noms`.
    TableAffichee(QTableWidget *table, const NomsTable &noms);
    // The cells go before the rows that they show.
    ~TableAffichee() override;

    // The threads that the fill, the sorts and the copy use (0: as many as the machine runs at
    // once), and how long the fill goes on at most between two looks at the window's events.
    void setFils(int fils);
    void setRespiration(int millisecondes) { m_respiration = millisecondes; }

    // Replaces the rows with those of `frequences`, already in count order, shown so; the
    // window answers the system between stretches of rows. On std::bad_alloc the table is
    // left empty, and the exception goes on.
    void remplir(TableFrequences frequences);
    // No rows, no tooltip.
    void vider();

    // The rows shown and the text of the saved file, where the table holds any.
    const TableFrequences *frequences() const;
    // The rows that hold a selected cell, in the table's order, one "key TAB count CR LF" line
    // each, as the saved file writes them.
    QString lignesChoisies() const;
    // Sorts by the column as a click on its header does: the same rows, the same indicator,
    // the order flipped when it is the column sorted already.
    void trierPar(int colonne);

    QTableWidget *table() const { return m_table; }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ajouterMenu();
    void ouvrirMenu();
    void ajusterColonnes();

    QTableWidget *m_table;
    const NomsTable &m_noms;
    TriTable *m_tri; // a child of the table
    std::unique_ptr<LignesTable> m_lignes;
    QAction *m_trierCles = nullptr;
    QAction *m_trierComptes = nullptr;
    int m_fils = 0;
    int m_respiration = 25;
};

#endif
