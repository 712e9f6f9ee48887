// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Drives the dialogs that the window opens, as a user would: each step waits for the active
// modal widget (or the progress box, which is not modal) of the expected class, then acts on
// it. A dialog that no step expects is recorded and closed, so that a test never hangs on it.
#ifndef MOTS_TESTS_PILOTE_H
#define MOTS_TESTS_PILOTE_H

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <queue>

class QWidget;

class PiloteDialogues : public QObject
{
public:
    struct Message {
        QString titre;
        QString texte;
        bool seulBoutonOk = false;
        bool sansParent = false;
    };

    PiloteDialogues();

    // Waits for a modal widget that inherits the class, then runs the action on it.
    void attendre(const char *classe, std::function<void(QWidget *)> action);

    // Types the path into the open-file dialog and presses Enter.
    void choisirFichier(const QString &chemin);
    // Presses the dialog's Cancel button.
    void annulerDialogue();
    // Reads the message box, then presses its OK button.
    void lireMessage(Message *message);
    // Presses "Annuler" in the progress dialog.
    void annulerProgression();

    // Every step has run.
    bool termine() const { return m_etapes.empty(); }
    // Modal widgets that no step expected.
    QStringList inattendus;

private:
    struct Etape {
        const char *classe;
        std::function<void(QWidget *)> action;
    };
    void verifier();

    std::queue<Etape> m_etapes;
    QTimer m_minuterie;
    int m_attenteInattendu = 0;
};

#endif
