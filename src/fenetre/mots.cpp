// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/mots.h"
#include "ui_mots.h"

#include "base/budget.h"
#include "base/memoire.h"
#include "base/parallele.h"
#include "coeur/comptage.h"
#include "fenetre/cellules.h"
#include "fenetre/itemcle.h"
#include "fenetre/itemcompte.h"
#include "fenetre/lignestable.h"
#include "fenetre/tritable.h"
#include "sauvegarde/sauvegarde.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace
{

// "104616 mots, 9745 mots differents": the occurrences and the distinct keys of a table, the
// noun singular for 0 and 1, as French has it.
QString resume(const TableFrequences &table, const char *un, const char *plusieurs,
               const char *unDistinct, const char *plusieursDistincts)
{
    const auto nombre = [](qint64 n, const char *singulier, const char *pluriel) {
        return QString::number(n) + u' ' + QLatin1String(n <= 1 ? singulier : pluriel);
    };
    return nombre(table.occurrences, un, plusieurs) + QStringLiteral(", ") +
           nombre(table.lignes(), unDistinct, plusieursDistincts);
}

// The rows that hold a selected cell, in the table's order, one "key TAB count CR LF" line
// each, as the saved files write them: whole keys, the counts as the table shows them. The
// lines are measured, then written in place, in slices on up to `fils` threads; what each row
// shows comes from the table's rows, or, where the table moved its cells, from its cells, a
// row at a time.
QString lignesChoisies(QTableWidget *table, TriTable &tri, int fils)
{
    std::vector<std::pair<int, int>> plages; // first and last row
    for (const QItemSelectionRange &r : table->selectionModel()->selection())
        plages.emplace_back(r.top(), r.bottom());
    std::sort(plages.begin(), plages.end());
    std::vector<std::pair<int, int>> fusionnees;
    for (const auto &p : plages) {
        if (!fusionnees.empty() && p.first <= fusionnees.back().second + 1)
            fusionnees.back().second = std::max(fusionnees.back().second, p.second);
        else
            fusionnees.push_back(p);
    }
    // The i-th row copied, through the runs of rows: where each run starts among them.
    std::vector<size_t> avant(fusionnees.size() + 1, 0);
    for (size_t k = 0; k < fusionnees.size(); ++k)
        avant[k + 1] = avant[k] + size_t(fusionnees[k].second - fusionnees[k].first + 1);
    const size_t n = avant.back();
    // Calls f(i, row) for the copied rows from the i-th on, up to the fin-th.
    const auto parcourir = [&](size_t debut, size_t fin, const auto &f) {
        size_t k = size_t(std::upper_bound(avant.begin(), avant.end(), debut) - avant.begin()) - 1;
        for (size_t i = debut; i < fin; ++k)
            for (int ligne = fusionnees[k].first + int(i - avant[k]);
                 ligne <= fusionnees[k].second && i < fin; ++ligne, ++i)
                f(i, ligne);
    };
    // The analysis's row that each copied row shows, -1 for cells of other hands.
    LignesTable *const lignes = tri.lignes();
    const bool enPlace = tri.enPlace();
    std::vector<int> autres;
    if (!enPlace) {
        autres.assign(n, -1);
        parcourir(0, n, [&](size_t i, int ligne) {
            QTableWidgetItem *const cle = table->item(ligne, 0);
            QTableWidgetItem *const compte = table->item(ligne, 1);
            if (cle && cle->type() == ItemCle::kType && compte &&
                compte->type() == ItemCompte::kType) {
                const auto *const c = static_cast<const ItemCle *>(cle);
                const auto *const d = static_cast<const ItemCompte *>(compte);
                if (c->lignes() == lignes && d->lignes() == lignes && c->ligne() == d->ligne())
                    autres[i] = c->ligne();
            }
        });
    }
    const auto ligneDe = [&](size_t i, int rangee) {
        return enPlace ? lignes->montree(rangee) : autres[i];
    };
    const int tranches = tranchesPour(qint64(n), 1 << 14, fils);
    std::vector<qsizetype> debuts(size_t(tranches) + 1, 0);
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        qsizetype taille = 0;
        parcourir(debut, fin, [&](size_t i, int rangee) {
            if (const int ligne = ligneDe(i, rangee); ligne >= 0)
                taille += lignes->frequences().debutLigne(ligne + 1) -
                          lignes->frequences().debutLigne(ligne);
        });
        debuts[size_t(t) + 1] = taille;
    });
    for (size_t t = 1; t < debuts.size(); ++t)
        debuts[t] += debuts[t - 1];
    QString texte(debuts.back(), Qt::Uninitialized);
    QChar *const base = texte.data();
    enParallele(tranches, fils, [&](int t) {
        const auto [debut, fin] = bornesTranche(n, t, tranches);
        QChar *p = base + debuts[size_t(t)];
        const auto ecrire = [&p](QStringView v) {
            std::copy(v.begin(), v.end(), p);
            p += v.size();
        };
        // The row's line in the table's text is the line copied.
        parcourir(debut, fin, [&](size_t i, int rangee) {
            if (const int ligne = ligneDe(i, rangee); ligne >= 0) {
                const TableFrequences &f = lignes->frequences();
                ecrire(QStringView(f.texte.constData() + f.debutLigne(ligne),
                                   f.texte.constData() + f.debutLigne(ligne + 1)));
            }
        });
    });
    return texte;
}

// Ctrl+C copies the rows of the selected cells, which a spreadsheet takes as rows; a right
// click offers that and selecting every row, in a passing menu.
void permettreLaCopie(QTableWidget *table, TriTable &tri, const int &fils)
{
    auto *copier = new QAction(QStringLiteral("Copier"), table);
    copier->setShortcut(QKeySequence::Copy);
    copier->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copier, &QAction::triggered, table, [table, &tri, &fils] {
        if (table->selectionModel()->hasSelection())
            QGuiApplication::clipboard()->setText(lignesChoisies(table, tri, fils));
    });
    auto *toutChoisir = new QAction(QStringLiteral("Tout selectionner"), table);
    toutChoisir->setShortcut(QKeySequence::SelectAll);
    toutChoisir->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(toutChoisir, &QAction::triggered, table, &QTableWidget::selectAll);
    table->addAction(copier);
    table->addAction(toutChoisir);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void afficherErreur(const QString &texte)
{
    QMessageBox::critical(nullptr, QStringLiteral("L11"), texte, QMessageBox::Ok);
}

// A large table is emptied and filled a stretch of rows at a time, and the window answers the
// system and repaints between stretches, at least every kRespiration milliseconds (by
// default: mots::setRespiration()), as far as a stretch allows; what the user does waits for
// the end of the fill. The rows are added or removed this many at a time: adding five million at
// once took the window's thread 0.29 s, and a stretch of 2^16 rows takes about 6 ms on two cores,
// more where the table's lists of rows grow (up to 60 ms at two million rows).
constexpr qint64 kRespiration = 25;
constexpr int kLignesParAjout = 1 << 16;

class Respiration
{
public:
    explicit Respiration(qint64 millisecondes) : m_millisecondes(millisecondes)
    {
        m_depuis.start();
        m_troncon.start();
    }
    // Between two stretches: the events are seen now where the next stretch, as long as the last
    // one, would end past the time allowed.
    void operator()()
    {
        const qint64 troncon = m_troncon.restart();
        if (m_depuis.elapsed() + troncon >= m_millisecondes) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_depuis.start();
            m_troncon.start();
        }
    }

private:
    const qint64 m_millisecondes;
    QElapsedTimer m_depuis;  // since the events were last seen
    QElapsedTimer m_troncon; // since the last stretch started
};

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

// Replaces the whole content of a table with the rows of `frequences`, already in count order,
// which `lignes` takes once the old cells are gone.
void remplirTable(QTableWidget *table, TriTable &tri, const QStringList &entetes,
                  TableFrequences frequences, std::unique_ptr<LignesTable> &lignes, int fils,
                  int respiration)
{
    // The indicator goes to no column while the rows go in, so that each row is entered once,
    // in place, and the view hears of the rows once, at the end; then to the count column,
    // unheard, for the rows are in that order already. A click on a header still sorts.
    QHeaderView *entete = table->horizontalHeader();
    Respiration respirer(respiration);
    tri.setLignes(nullptr);
    changerLignes(table, 0, respirer);
    if (!table->isSortingEnabled()) {
        table->setSortingEnabled(true); // the form turns it on; an empty table sorts at no cost
        tri.reprendre();
    }
    tri.setFils(fils);
    {
        const QSignalBlocker silence(entete);
        entete->setSortIndicator(-1, Qt::DescendingOrder);
    }
    lignes = std::make_unique<LignesTable>(table, std::move(frequences), fils);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(entetes);
    changerLignes(table, lignes->lignes(), respirer);
    try {
        // The cells are made on other threads, a slice of rows at a time, while this one sets
        // those already made.
        const QSignalBlocker silence(table->model());
        CellulesTable cellules(*lignes);
        cellules.faire(fils, [&](int debut, int fin) {
            for (int ligne = debut; ligne < fin; ++ligne) {
                table->setItem(ligne, 0, cellules.prendreCle(ligne));
                table->setItem(ligne, 1, cellules.prendreCompte(ligne));
            }
            respirer();
        });
    } catch (...) {
        // A table filled in part is no table: it is left empty.
        table->setRowCount(0);
        lignes.reset();
        throw;
    }
    tri.setLignes(lignes.get());
    {
        const QSignalBlocker silence(entete);
        entete->setSortIndicator(1, Qt::DescendingOrder);
    }
    table->viewport()->update();
}

// The names of the saved files, after the text's base name.
const QLatin1String kSuffixeMots("_Talvoro.txt");
const QLatin1String kSuffixeLettres("_FqLettres.txt");

// How long a cancelled analysis is waited for before it is left to end on its own: a read can
// block in the system (a network share that stopped answering), and nothing can cut it short.
constexpr int kAttenteApresAnnulation = 2000;

// Runs the analysis on a thread of its own until it ends, while the window's events go on: the
// wait ends with the thread, or when the program quits (the window closed), or a moment after
// Annuler. A cancelled analysis that has not ended within kAttenteApresAnnulation is left to end
// on its own, holding what it needs; its issue then stays EnCours.
void suivreAnalyse(const std::shared_ptr<AnalyseFichier> &analyse, QProgressDialog *progression)
{
    auto *fil = QThread::create([analyse] { analyse->executer(); });
    fil->setStackSize(kPileFil);
    QEventLoop boucle;
    QObject::connect(fil, &QThread::finished, &boucle, &QEventLoop::quit);
    QObject::connect(progression, &QProgressDialog::canceled, &boucle, [&analyse, &boucle] {
        analyse->annuler();
        QTimer::singleShot(kAttenteApresAnnulation, &boucle, &QEventLoop::quit);
    });
    fil->start();
    if (!fil->isRunning() && !fil->isFinished()) {
        // No thread could be made: the work is done here, the window waiting.
        delete fil;
        analyse->executer();
        return;
    }
    boucle.exec();
    if (!fil->isFinished())
        analyse->annuler();
    if (fil->wait(QDeadlineTimer(kAttenteApresAnnulation))) {
        delete fil;
        return;
    }
    QObject::connect(fil, &QThread::finished, fil, &QObject::deleteLater);
}

// Shown only when the load lasts; gone before anything else is shown. It is not modal, so that
// the window can still be closed, which cancels the load.
QProgressDialog *nouvelleProgression(QWidget *parent, int delai)
{
    auto *progression = new QProgressDialog(QStringLiteral("Lecture du fichier..."),
                                            QStringLiteral("Annuler"), 0, 1000, parent);
    progression->setWindowTitle(QStringLiteral("mots"));
    progression->setWindowModality(Qt::NonModal);
    progression->setMinimumDuration(delai);
    progression->setAutoReset(false);
    progression->setAutoClose(false);
    progression->setValue(0);
    return progression;
}

// The share of the file read so far, on the bar.
void montrerAvancement(QProgressDialog &progression, const AnalyseFichier &analyse)
{
    if (progression.wasCanceled())
        return;
    const qint64 taille = analyse.taille();
    if (taille > 0)
        progression.setValue(int(qMin<qint64>(999, analyse.octetsLus() * 1000 / taille)));
    else if (taille == 0 && progression.maximum() != 0)
        progression.setRange(0, 0); // no size known: the bar only says it works
}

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
    // A click on a header sorts the table without moving its cells.
    m_triMots = new TriTable(ui->tw_frq, m_fils);
    m_triLettres = new TriTable(ui->tw_frqL, m_fils);

    permettreLaCopie(ui->tw_frq, *m_triMots, m_fils);
    permettreLaCopie(ui->tw_frqL, *m_triLettres, m_fils);

    // What a screen reader says of each part of the window.
    const struct {
        QWidget *partie;
        const char *nom;
        const char *description;
    } acces[] = {
        {ui->tw_frq, "Table des mots", "Chaque mot du texte et le nombre de fois qu'il y figure"},
        {ui->tw_frqL, "Table des lettres",
         "Chaque lettre des mots du texte et le nombre de fois qu'elle y figure"},
        {ui->le_nomFichier, "Fichier analyse", "Le nom du texte analyse, sans son extension"},
        {ui->b_Ouvrir, "Ouvrir un fichier", "Choisit un texte et compte ses mots et ses lettres"},
        {ui->b_Sauver, "Enregistrer les mots", "Enregistre la table des mots a cote du texte"},
        {ui->b_Sauver_2, "Enregistrer les lettres",
         "Enregistre la table des lettres a cote du texte"},
    };
    for (const auto &a : acces) {
        a.partie->setAccessibleName(QString::fromLatin1(a.nom));
        a.partie->setAccessibleDescription(QString::fromLatin1(a.description));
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
    // The cells show the tables' rows, which go with the window's members: the cells go first.
    m_triMots->setLignes(nullptr);
    m_triLettres->setLignes(nullptr);
    for (QTableWidget *table : {ui->tw_frq, ui->tw_frqL})
        table->setRowCount(0);
    delete ui;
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
    remplirTable(ui->tw_frq, *m_triMots, {QStringLiteral("Mots"), QStringLiteral("Frequences")},
                 std::move(motsComptes), m_lignesMots, m_fils, m_respiration);
    remplirTable(ui->tw_frqL, *m_triLettres,
                 {QStringLiteral("Lettres"), QStringLiteral("Frequences")}, std::move(lettres),
                 m_lignesLettres, m_fils, m_respiration);
    m_sortieMots = m_lignesMots->frequences().texte;
    m_sortieLettres = m_lignesLettres->frequences().texte;
    ui->tw_frq->setToolTip(
        resume(m_lignesMots->frequences(), "mot", "mots", "mot different", "mots differents"));
    ui->tw_frqL->setToolTip(resume(m_lignesLettres->frequences(), "lettre", "lettres",
                                   "lettre differente", "lettres differentes"));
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
        ui->le_nomFichier->setToolTip(
            analyse.luEnWindows1252()
                ? chemin + QStringLiteral("\nTexte lu en Windows-1252, car il n'est pas en UTF-8")
                : chemin);
        ui->b_Sauver->setToolTip(QFileInfo(m_nomFic + kSuffixeMots).absoluteFilePath());
        ui->b_Sauver_2->setToolTip(QFileInfo(m_nomFic + kSuffixeLettres).absoluteFilePath());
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
    m_triMots->setLignes(nullptr);
    m_triLettres->setLignes(nullptr);
    for (QTableWidget *table : {ui->tw_frq, ui->tw_frqL})
        table->setRowCount(0);
    m_lignesMots.reset();
    m_lignesLettres.reset();
    m_sortieMots.clear();
    m_sortieLettres.clear();
    m_nomFic.clear();
    ui->le_nomFichier->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->le_nomFichier, ui->tw_frq, ui->tw_frqL,
                                                       ui->b_Sauver, ui->b_Sauver_2})
        w->setToolTip(QString());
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
}
