// The main window: choose a text, show its word and letter frequencies, save either table.
#ifndef MOTS_MOTS_H
#define MOTS_MOTS_H

#include <QMainWindow>
#include <QString>

struct PaireComptage;
class QTableWidget;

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

    // Analyses the file at this path as the open button does once a file is chosen. Only a file
    // read to its end replaces what the window shows; returns whether that happened.
    bool chargerFichier(const QString &nomFichier);

    // Fills both tables with the counts, sorted by count, and composes both export texts.
    void afficherFrequences(const PaireComptage &motsComptes, const PaireComptage &lettres);

    // The path without the extension of its file name.
    static QString nomDeBase(const QString &chemin);

    // Size of the blocks in which files are read, and the time after which a load shows its
    // progress.
    void setTailleBloc(qint64 octets) { m_tailleBloc = octets; }
    void setDelaiProgression(int millisecondes) { m_delaiProgression = millisecondes; }

public slots:
    void f_ouvrir();
    void f_sauver();
    void f_sauverL();

protected:
    void changeEvent(QEvent *e) override;

private:
    void sauverTexte(const QString &nomFichier, const QString &texte);

    Ui::mots *ui;
    qint64 m_tailleBloc;
    int m_delaiProgression = 500;
};

#endif
