// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "pilote.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

// A timer ticking every 10 ms looks at the dialog now on screen and plays the queued steps against
// it, first in, first out. It ticks inside a dialog's own event loop too, so a test queues its
// steps before the call that opens the dialog and blocks. The named helpers only queue an action;
// nothing is pressed until a tick finds a dialog of the class at the front.
PiloteDialogues::PiloteDialogues()
{
    m_minuterie.setInterval(10);
    connect(&m_minuterie, &QTimer::timeout, this, &PiloteDialogues::verifier);
    m_minuterie.start();
}

void PiloteDialogues::attendre(const char *classe, std::function<void(QWidget *)> action)
{
    // Only the pointer to the class name is kept, so the name must outlive the step, as a string
    // literal does.
    m_etapes.push({classe, std::move(action)});
}

// The modal widget on top, or else the window's progress box, which is not modal.
static QWidget *dialogueActif()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QProgressDialog *>(w))
            return w;
    return nullptr;
}

void PiloteDialogues::verifier()
{
    QWidget *modal = dialogueActif();
    if (!modal || !modal->isVisible())
        return;
    // Only the front step is compared: a dialog that a later step awaits counts as unexpected. A
    // subclass of the named class matches too.
    if (!m_etapes.empty() && modal->inherits(m_etapes.front().classe)) {
        Etape etape = std::move(m_etapes.front());
        // Popped before the action runs, so termine() is already true inside the last action.
        m_etapes.pop();
        m_attenteInattendu = 0;
        etape.action(modal);
        return;
    }
    // The progress box answers nothing: it goes away with its load.
    if (qobject_cast<QProgressDialog *>(modal))
        return;
    // Leave a moment for a widget that is on its way out, then close it.
    if (++m_attenteInattendu < 200)
        return;
    // 200 ticks of 10 ms make about two seconds; the next unexpected dialog starts again from
    // zero.
    m_attenteInattendu = 0;
    QString description = QString::fromLatin1(modal->metaObject()->className());
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        description +=
            QStringLiteral(": ") + box->windowTitle() + QStringLiteral(": ") + box->text();
    inattendus << description;
    if (auto *dialogue = qobject_cast<QDialog *>(modal))
        dialogue->reject();
    else
        modal->close();
}

void PiloteDialogues::choisirFichier(const QString &chemin)
{
    // The path is captured by value, since the action runs after this call has returned.
    attendre("QFileDialog", [chemin](QWidget *w) {
        auto *champ = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!champ) {
            qWarning("file dialog without its file name field");
            static_cast<QDialog *>(w)->reject();
            return;
        }
        champ->setFocus();
        champ->setText(chemin);
        QTest::keyClick(champ, Qt::Key_Return);
    });
}

void PiloteDialogues::annulerDialogue()
{
    attendre("QFileDialog", [](QWidget *w) {
        auto *boutons = w->findChild<QDialogButtonBox *>();
        QAbstractButton *annuler = boutons ? boutons->button(QDialogButtonBox::Cancel) : nullptr;
        if (annuler)
            QTest::mouseClick(annuler, Qt::LeftButton);
        else
            static_cast<QDialog *>(w)->reject();
    });
}

void PiloteDialogues::lireMessage(Message *message)
{
    // The caller's Message is filled when the step runs, so it must live until then. The box is
    // read before the click that ends it.
    attendre("QMessageBox", [message](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        message->titre = box->windowTitle();
        message->texte = box->text();
        message->seulBoutonOk = box->standardButtons() == QMessageBox::Ok;
        message->sansParent = box->parentWidget() == nullptr;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

void PiloteDialogues::annulerProgression()
{
    attendre("QProgressDialog", [](QWidget *w) {
        for (auto *bouton : w->findChildren<QPushButton *>()) {
            if (bouton->text() == QLatin1String("Annuler")) {
                QTest::mouseClick(bouton, Qt::LeftButton);
                return;
            }
        }
        qWarning("progress dialog without an \"Annuler\" button");
    });
}
