#include "mots.h"
#include "ui_mots.h"

#include "chargement.h"
#include "comptage.h"
#include "itemcompte.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSignalBlocker>

namespace
{

void afficherErreur(const QString &texte)
{
    QMessageBox::critical(nullptr, QStringLiteral("L11"), texte, QMessageBox::Ok);
}

// Replaces the whole content of a table with one row per key, sorted by count, highest first,
// and returns the table as the saved files hold it: a header line, then one line per row.
QString remplirTable(QTableWidget *table, const QStringList &entetes, const PaireComptage &paire,
                     QLatin1StringView enteteExport)
{
    const std::vector<qsizetype> ordre = ordreParCompte(paire);

    // Sorting stays off while the rows go in, so that each row is entered once, in place, and
    // the view hears of the rows once, when they are sorted.
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(entetes);
    table->setRowCount(int(ordre.size()));
    {
        const QSignalBlocker silence(table->model());
        for (size_t ligne = 0; ligne < ordre.size(); ++ligne) {
            const qsizetype i = ordre[ligne];
            table->setItem(int(ligne), 0, new QTableWidgetItem(paire.cles.at(i)));
            table->setItem(int(ligne), 1, new ItemCompte(paire.comptes.at(i), i));
        }
    }
    // The rows are in order already; the sort leaves them so and shows its indicator.
    table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->viewport()->update();

    QString texte;
    qsizetype taille = enteteExport.size();
    for (const qsizetype i : ordre)
        taille += paire.cles.at(i).size() + 8; // TAB, four digits or so, CR LF
    texte.reserve(taille);
    texte += enteteExport;
    for (const qsizetype i : ordre) {
        texte += paire.cles.at(i);
        texte += u'\t';
        texte += texteCompte(paire.comptes.at(i));
        texte += u"\r\n";
    }
    return texte;
}

} // namespace

mots::mots(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::mots), m_tailleBloc(ChargeurTexte::kTailleBlocParDefaut)
{
    ui->setupUi(this);
}

mots::~mots()
{
    delete ui;
}

void mots::calculeFq(QString texte)
{
    CompteurFrequences compteur;
    compteur.ajouter(texte);
    compteur.terminer();
    afficherFrequences(compteur.mots(), compteur.lettres());
}

void mots::afficherFrequences(const PaireComptage &motsComptes, const PaireComptage &lettres)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_sortieMots = remplirTable(ui->tw_frq, {QStringLiteral("Mots"), QStringLiteral("Frequences")},
                                motsComptes, QLatin1StringView("Mots\tFrequence\r\n"));
    m_sortieLettres =
        remplirTable(ui->tw_frqL, {QStringLiteral("Lettres"), QStringLiteral("Frequences")},
                     lettres, QLatin1StringView("Lettres\tFrequence\r\n"));
    QGuiApplication::restoreOverrideCursor();
}

QString mots::nomDeBase(const QString &chemin)
{
    const qsizetype debutNom = chemin.lastIndexOf(u'/') + 1;
    const qsizetype point = chemin.lastIndexOf(u'.');
    return point > debutNom ? chemin.left(point) : chemin;
}

void mots::f_ouvrir()
{
    const QString nomFichier = QFileDialog::getOpenFileName();
    if (nomFichier.isEmpty())
        return; // cancelled: nothing changes
    chargerFichier(nomFichier);
}

bool mots::chargerFichier(const QString &nomFichier)
{
    QFile fic(nomFichier);
    if (!fic.exists()) {
        afficherErreur(QStringLiteral("le fichier ") + fic.fileName() +
                       QStringLiteral(" n'existe pas."));
        return false;
    }
    if (!fic.open(QIODevice::ReadOnly)) {
        afficherErreur(QStringLiteral("Impossible d'ouvrir le fichier ") + fic.fileName());
        return false;
    }

    CompteurFrequences compteur;
    ChargeurTexte::Issue issue;
    {
        // Shown only when the load lasts; gone before anything else is shown.
        const qint64 taille = fic.size();
        QProgressDialog progression(QStringLiteral("Lecture du fichier..."),
                                    QStringLiteral("Annuler"), 0, taille > 0 ? 1000 : 0);
        progression.setWindowTitle(QStringLiteral("mots"));
        progression.setWindowModality(Qt::ApplicationModal);
        progression.setMinimumDuration(m_delaiProgression);
        progression.setAutoReset(false);
        progression.setAutoClose(false);
        progression.setValue(0);
        const auto suivre = [&](qint64 lus) {
            progression.setValue(taille > 0 ? int(qMin<qint64>(1000, lus * 1000 / taille)) : 0);
            return !progression.wasCanceled();
        };
        issue = ChargeurTexte(m_tailleBloc).charger(fic, compteur, suivre);
    }
    if (issue == ChargeurTexte::Issue::Annule)
        return false;
    if (issue == ChargeurTexte::Issue::ErreurLecture) {
        afficherErreur(QStringLiteral("Impossible de lire le fichier ") + fic.fileName());
        return false;
    }

    afficherFrequences(compteur.mots(), compteur.lettres());
    m_nomFic = nomDeBase(nomFichier);
    ui->le_nomFichier->setText(m_nomFic);
    ui->b_Sauver->setEnabled(true);
    ui->b_Sauver_2->setEnabled(true);
    return true;
}

void mots::f_sauver()
{
    sauverTexte(m_nomFic + QStringLiteral("_Talvoro.txt"), m_sortieMots);
}

void mots::f_sauverL()
{
    sauverTexte(m_nomFic + QStringLiteral("_FqLettres.txt"), m_sortieLettres);
}

void mots::sauverTexte(const QString &nomFichier, const QString &texte)
{
    if (m_nomFic.isEmpty())
        return; // nothing analysed yet: there is nothing to save, and no place beside a text

    // The file on disk is replaced only once the new text is wholly written.
    QSaveFile fic(nomFichier);
    if (!fic.open(QIODevice::WriteOnly)) {
        afficherErreur(QStringLiteral("Impossible d'ouvrir le fichier ") + fic.fileName());
        return;
    }
    const QByteArray octets = texte.toUtf8();
    if (fic.write(octets) != octets.size() || !fic.commit()) {
        fic.cancelWriting();
        afficherErreur(QStringLiteral("Impossible d'ecrire le fichier ") + fic.fileName());
    }
}

void mots::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
