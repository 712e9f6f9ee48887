// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The main window: choose a text, show its word and letter frequencies, save either table.
#ifndef MOTS_MOTS_H
#define MOTS_MOTS_H

#include "base/identitefichier.h"
#include "lecture/analyse.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>

class QProgressDialog;
class QMimeData;
class EchelleForme;
class TableAffichee;

namespace Ui
{
class mots;
}

class mots : public QMainWindow
{
    Q_OBJECT

public:
    QString m_sortieLettres;
    QString m_sortieMots;
    QString m_nomFic;

    explicit mots(QWidget *parent = nullptr);
    ~mots() override;

    // Counts a text already in lower case and shows the result in both tables.
    void calculeFq(QString texte);

    // Analyses the file at this path as the open button does once a file is chosen. The file is
    // read and counted on a thread of its own while the window goes on answering, behind a
    // progress box that can cancel it. Only a file read to its end replaces what the window
    // shows; returns whether that happened. One load at a time: another one asked for meanwhile
    // is refused at once.
    bool chargerFichier(const QString &nomFichier);

    // Shows both tables, sorted by count, and keeps their texts as the export texts.
    void afficherFrequences(TableFrequences motsComptes, TableFrequences lettres);

    // The path without the extension of its file name.
    static QString nomDeBase(const QString &chemin);

    // The file that these dropped data name, when they name one local file and nothing else
    // (no folder, no second file, no remote address); empty otherwise.
    static QString fichierDepose(const QMimeData *donnees);

    // Size of the blocks in which files are read, the threads that count them (by default, 0,
    // as many as the machine runs at once), and the time after which a load shows its progress.
    void setTailleBloc(qint64 octets) { m_tailleBloc = octets; }
    void setFils(int fils);
    void setDelaiProgression(int millisecondes) { m_delaiProgression = millisecondes; }
    // How long the fill of the tables goes on at most between two looks at the window's events.
    void setRespiration(int millisecondes);

public slots:
    void f_ouvrir();
    void f_sauver();
    void f_sauverL();

protected:
    void changeEvent(QEvent *e) override;
    // Closing the window during a load cancels the load.
    void closeEvent(QCloseEvent *e) override;
    // One local file dropped on the window is analysed as if chosen in the dialog; anything
    // else, or anything during a load, is refused.
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void sauverTexte(const QString &nomFichier, const QString &texte);
    // Leaves the window with no analysis: empty tables, nothing to save.
    void viderAffichage();
    // The tooltips of the file field and of the save buttons (and so what a screen reader says
    // of them): the analysed file, and the file that each button writes.
    void montrerInfobulles(const QString &fichier, const QString &fichierMots,
                           const QString &fichierLettres);
    std::array<TableAffichee *, 2> tables() const
    {
        return {m_tableMots.get(), m_tableLettres.get()};
    }
    // Fills both tables with a finished analysis of `nomFichier`, unless they would not fit in
    // memory; says whether the window then holds an analysis that can be saved.
    AnalyseFichier::Issue montrerAnalyse(AnalyseFichier &analyse, const QString &nomFichier,
                                         QProgressDialog &progression, bool &sauvegardePossible);

    Ui::mots *ui;
    // The form at the desktop's font.
    std::unique_ptr<EchelleForme> m_echelle;
    // The two tables, each with its rows, its sorts, its copy and its menu.
    std::unique_ptr<TableAffichee> m_tableMots;
    std::unique_ptr<TableAffichee> m_tableLettres;
    // The text that the tables come from: a save never writes over it.
    QString m_cheminAnalyse;
    IdentiteFichier m_identiteAnalyse;
    AnalyseFichier *m_analyse = nullptr; // the load under way, if any
    bool m_fermee = false;               // the window was closed during that load
    qint64 m_tailleBloc;
    int m_fils = 0;
    int m_delaiProgression = 500;
};

#endif
