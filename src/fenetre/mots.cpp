// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/mots.h"
#include "ui_mots.h"

#include "base/budget.h"
#include "base/memoire.h"
#include "coeur/comptage.h"
#include "fenetre/echelleforme.h"
#include "fenetre/libelles.h"
#include "fenetre/suivianalyse.h"
#include "fenetre/tableaffichee.h"
#include "sauvegarde/sauvegarde.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>

#include <array>
#include <iterator>
#include <new>
#include <utility>

namespace
{

struct Description {
    QWidget *partie;
    const char *nom;
    const char *description;
};

// What a screen reader says of the parts of the window other than its tables; the first three
// tell more in their tooltips once a text is analysed.
std::array<Description, 4> descriptions(const Ui::mots &ui)
{
    return {{
        {ui.le_nomFichier, "Fichier analyse", "Le nom du texte analyse, sans son extension"},
        {ui.b_Sauver, "Enregistrer les mots", "Enregistre la table des mots a cote du texte"},
        {ui.b_Sauver_2, "Enregistrer les lettres",
         "Enregistre la table des lettres a cote du texte"},
        {ui.b_Ouvrir, "Ouvrir un fichier", "Choisit un texte et compte ses mots et ses lettres"},
    }};
}

void afficherErreur(const QString &texte)
{
    QMessageBox::critical(nullptr, QStringLiteral("L11"), texte, QMessageBox::Ok);
}

// The names of the saved files, after the text's base name.
const QLatin1String kSuffixeMots("_Talvoro.txt");
const QLatin1String kSuffixeLettres("_FqLettres.txt");

// The box that tells why an analysis of `nomFichier` gave no tables, if it failed.
void signalerEchec(AnalyseFichier::Issue issue, const QString &nomFichier)
{
    switch (issue) {
    case AnalyseFichier::Issue::Lue:
        break;
    case AnalyseFichier::Issue::Absent:
        afficherErreur(QStringLiteral("le fichier ") + nomFichier +
                       QStringLiteral(" n'existe pas."));
        break;
    case AnalyseFichier::Issue::OuvertureImpossible:
        afficherErreur(QStringLiteral("Impossible d'ouvrir le fichier ") + nomFichier);
        break;
    case AnalyseFichier::Issue::LectureImpossible:
        afficherErreur(QStringLiteral("Impossible de lire le fichier ") + nomFichier);
        break;
    case AnalyseFichier::Issue::MemoireInsuffisante:
        afficherErreur(QStringLiteral("Memoire insuffisante pour afficher les resultats de ") +
                       nomFichier);
        break;
    case AnalyseFichier::Issue::EnCours:
    case AnalyseFichier::Issue::Annulee:
        break;
    }
}

} // namespace

mots::mots(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::mots), m_tailleBloc(ChargeurTexte::kTailleBlocParDefaut)
{
    ui->setupUi(this);
    m_echelle = std::make_unique<EchelleForme>(this);
    m_echelle->appliquer();
    // Each table with its rows, its sorts, its copy and its menu.
    m_tableMots = std::make_unique<TableAffichee>(ui->tw_frq, kNomsMots);
    m_tableLettres = std::make_unique<TableAffichee>(ui->tw_frqL, kNomsLettres);

    // What a screen reader says of the other parts of the window.
    for (const auto &[partie, nom, description] : descriptions(*ui)) {
        partie->setAccessibleName(QString::fromLatin1(nom));
        partie->setAccessibleDescription(QString::fromLatin1(description));
    }

    // Keyboard shortcuts, as actions of the window: each does what its button does, and
    // nothing where the button is disabled (during a load, say).
    const auto raccourci = [this](const QKeySequence &touches, const auto &faire) {
        auto *action = new QAction(this);
        action->setShortcut(touches);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, faire);
        addAction(action);
    };
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { ui->b_Ouvrir->click(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { ui->b_Sauver->click(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { ui->b_Sauver_2->click(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (!m_analyse)
            close();
    });
    setWindowIcon(QIcon::fromTheme(QStringLiteral("mots"), QIcon(QStringLiteral(":/mots.svg"))));
    setAcceptDrops(true);
}

mots::~mots()
{
    // The tables' rows and cells go first, before the form's widgets.
    m_tableMots.reset();
    m_tableLettres.reset();
    delete ui;
}

void mots::setFils(int fils)
{
    m_fils = fils;
    for (TableAffichee *t : tables())
        t->setFils(fils);
}

void mots::setRespiration(int millisecondes)
{
    for (TableAffichee *t : tables())
        t->setRespiration(millisecondes);
}

void mots::calculeFq(QString texte)
{
    CompteurFrequences compteur;
    compteur.ajouter(texte);
    compteur.terminer();
    afficherFrequences(compteur.tableMots(), compteur.tableLettres());
}

void mots::afficherFrequences(TableFrequences motsComptes, TableFrequences lettres)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto curseur = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const GrandsBlocsEnCartes listes;
    m_tableMots->remplir(std::move(motsComptes));
    m_tableLettres->remplir(std::move(lettres));
    m_sortieMots = m_tableMots->frequences()->texte;
    m_sortieLettres = m_tableLettres->frequences()->texte;
}

QString mots::nomDeBase(const QString &chemin)
{
    const qsizetype debutNom = chemin.lastIndexOf(u'/') + 1;
    const qsizetype point = chemin.lastIndexOf(u'.');
    return point > debutNom ? chemin.left(point) : chemin;
}

QString mots::fichierDepose(const QMimeData *donnees)
{
    if (!donnees || !donnees->hasUrls())
        return {};
    const QList<QUrl> adresses = donnees->urls();
    if (adresses.size() != 1 || !adresses.first().isLocalFile())
        return {};
    const QString chemin = adresses.first().toLocalFile();
    if (chemin.isEmpty() || QFileInfo(chemin).isDir())
        return {};
    return chemin;
}

void mots::dragEnterEvent(QDragEnterEvent *e)
{
    if (!m_analyse && !fichierDepose(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void mots::dragMoveEvent(QDragMoveEvent *e)
{
    if (!m_analyse && !fichierDepose(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void mots::dropEvent(QDropEvent *e)
{
    const QString chemin = fichierDepose(e->mimeData());
    if (m_analyse || chemin.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The load runs once the drop is over, so that the program the file came from hears at
    // once that it was taken.
    QTimer::singleShot(0, this, [this, chemin] { chargerFichier(chemin); });
}

void mots::f_ouvrir()
{
    if (m_analyse)
        return;
    const QString nomFichier = QFileDialog::getOpenFileName();
    if (nomFichier.isEmpty())
        return; // cancelled: nothing changes
    chargerFichier(nomFichier);
}

bool mots::chargerFichier(const QString &nomFichier)
{
    if (m_analyse)
        return false;
    const auto analyse = std::make_shared<AnalyseFichier>(nomFichier, m_tailleBloc);
    analyse->setFils(m_fils);
    m_analyse = analyse.get();
    m_fermee = false;
    // The window may be deleted while the load runs (a close that deletes it, say): then
    // nothing of it is touched once the load is over.
    const QPointer<mots> moi(this);
    // No other load or save starts while this one runs.
    bool sauvegardePossible = ui->b_Sauver->isEnabled();
    for (QPushButton *b : {ui->b_Ouvrir, ui->b_Sauver, ui->b_Sauver_2})
        b->setEnabled(false);
    const auto retablir = qScopeGuard([&] {
        if (!moi)
            return;
        m_analyse = nullptr;
        ui->b_Ouvrir->setEnabled(true);
        ui->b_Sauver->setEnabled(sauvegardePossible);
        ui->b_Sauver_2->setEnabled(sauvegardePossible);
    });

    QPointer<QProgressDialog> progression = nouvelleProgression(this, m_delaiProgression);
    const auto fermerProgression = qScopeGuard([&progression] { delete progression; });
    QTimer suivi;
    suivi.setInterval(50);
    connect(&suivi, &QTimer::timeout, progression,
            [&progression, &analyse] { montrerAvancement(*progression, *analyse); });
    suivi.start();
    suivreAnalyse(analyse, progression);
    suivi.stop();
    if (!moi)
        return false;

    AnalyseFichier::Issue issue = analyse->issue();
    if (m_fermee || progression->wasCanceled())
        issue = AnalyseFichier::Issue::Annulee;
    if (issue == AnalyseFichier::Issue::Lue)
        issue = montrerAnalyse(*analyse, nomFichier, *progression, sauvegardePossible);
    delete progression;
    signalerEchec(issue, nomFichier);
    return issue == AnalyseFichier::Issue::Lue;
}

AnalyseFichier::Issue mots::montrerAnalyse(AnalyseFichier &analyse, const QString &nomFichier,
                                           QProgressDialog &progression, bool &sauvegardePossible)
{
    // What showing the tables takes is weighed now, just before they are filled, and the fill
    // is held to what was weighed.
    const BudgetMemoire budget(BudgetMemoire::pourUneAnalyse());
    if ((analyse.mots().lignes() + analyse.lettres().lignes()) * AnalyseFichier::kOctetsParLigne >
        budget.reste())
        return AnalyseFichier::Issue::MemoireInsuffisante;
    // The fill cannot be cancelled: the tables are replaced whole.
    if (progression.isVisible()) {
        progression.setLabelText(QStringLiteral("Affichage des resultats..."));
        for (QPushButton *b : progression.findChildren<QPushButton *>())
            b->setEnabled(false);
        progression.setValue(999);
        progression.repaint();
    }
    try {
        afficherFrequences(std::move(analyse.mots()), std::move(analyse.lettres()));
        m_nomFic = nomDeBase(nomFichier);
        m_cheminAnalyse = nomFichier;
        m_identiteAnalyse = analyse.identite();
        ui->le_nomFichier->setText(m_nomFic);
        // The field tells the whole path of the text, and that it was read as Windows-1252
        // where it is not UTF-8; each save button the file that it writes.
        const QString chemin = QFileInfo(nomFichier).absoluteFilePath();
        montrerInfobulles(
            analyse.encodage() == Encodage::Windows1252
                ? chemin + QStringLiteral("\nTexte lu en Windows-1252, car il n'est pas en UTF-8")
                : chemin,
            QFileInfo(m_nomFic + kSuffixeMots).absoluteFilePath(),
            QFileInfo(m_nomFic + kSuffixeLettres).absoluteFilePath());
        sauvegardePossible = true;
        return AnalyseFichier::Issue::Lue;
    } catch (const std::bad_alloc &) {
        // The previous tables are gone already: the window is left with no analysis.
        viderAffichage();
        sauvegardePossible = false;
        return AnalyseFichier::Issue::MemoireInsuffisante;
    }
}

void mots::viderAffichage()
{
    for (TableAffichee *t : tables())
        t->vider();
    m_sortieMots.clear();
    m_sortieLettres.clear();
    m_nomFic.clear();
    ui->le_nomFichier->clear();
    montrerInfobulles(QString(), QString(), QString());
}

void mots::montrerInfobulles(const QString &fichier, const QString &fichierMots,
                             const QString &fichierLettres)
{
    const QString infobulles[] = {fichier, fichierMots, fichierLettres};
    const auto parties = descriptions(*ui);
    for (size_t i = 0; i < std::size(infobulles); ++i)
        montrerInfobulle(parties[i].partie, QString::fromLatin1(parties[i].description),
                         infobulles[i]);
}

void mots::f_sauver()
{
    sauverTexte(m_nomFic + kSuffixeMots, m_sortieMots);
}

void mots::f_sauverL()
{
    sauverTexte(m_nomFic + kSuffixeLettres, m_sortieLettres);
}

void mots::sauverTexte(const QString &nomFichier, const QString &texte)
{
    if (m_nomFic.isEmpty())
        return; // nothing analysed yet: there is nothing to save, and no place beside a text

    Sauvegarde::Issue issue;
    try {
        issue = Sauvegarde(m_cheminAnalyse, m_identiteAnalyse)
                    .ecrire(nomFichier, enUtf8(texte, m_fils));
    } catch (const std::bad_alloc &) {
        // No memory for the bytes to write: the file is left as it was, and the save fails.
        issue = Sauvegarde::Issue::EcritureImpossible;
    }
    switch (issue) {
    case Sauvegarde::Issue::Ecrite:
        break;
    case Sauvegarde::Issue::OuvertureImpossible:
        afficherErreur(QStringLiteral("Impossible d'ouvrir le fichier ") + nomFichier);
        break;
    case Sauvegarde::Issue::EcritureImpossible:
        afficherErreur(QStringLiteral("Impossible d'ecrire le fichier ") + nomFichier);
        break;
    }
}

void mots::closeEvent(QCloseEvent *e)
{
    if (m_analyse) {
        m_fermee = true;
        m_analyse->annuler();
    }
    QMainWindow::closeEvent(e);
}

void mots::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    // The widgets have their new font already.
    if (e->type() == QEvent::FontChange && m_echelle)
        m_echelle->appliquer();
}
