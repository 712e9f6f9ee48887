// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/suivianalyse.h"

#include "base/parallele.h"
#include "lecture/analyse.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace
{

// How long a cancelled analysis is waited for before it is left to end on its own: a read can
// block in the system (a network share that stopped answering), and nothing can cut it short.
constexpr int kAttenteApresAnnulation = 2000;

} // namespace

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
