// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The window's form at the desktop's font. The form places its widgets at fixed pixels, drawn
// for a font of the height of DejaVu Sans at 9 points on a screen of 96 dots an inch (14
// pixels), the toolkit's own on a desktop that sets none. At that font or a smaller one every
// widget keeps the form's geometry to the pixel; at a larger one, which most desktops use (11
// points on GNOME's and Ubuntu's), the form grows in proportion, positions, sizes and the
// title's font scaled by the font's height against that one, so that the layout stays the
// one drawn and no text is cut. Nothing is laid out anew: a larger window still moves nothing.
#ifndef MOTS_ECHELLEFORME_H
#define MOTS_ECHELLEFORME_H

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

class QMainWindow;

class EchelleForme
{
public:
    // The height of the font that the form was drawn for, in pixels.
    static constexpr int kHauteurDessinee = 14;

    // Keeps the geometry and font that the form gave each widget of the window's central widget,
    // and the window's size: the form as drawn.
    explicit EchelleForme(QMainWindow *fenetre);

    // The form scaled for the window's font as it is now: at construction, and at each change
    // of the font. The window takes the scaled size once; later it only grows to it.
    void appliquer();

    // How much larger than drawn the form is: 1 at the drawn font and below.
    double facteur() const { return m_facteur; }

private:
    struct Partie {
        QPointer<QWidget> widget;
        QRect geometrie;
        qreal taillePolice; // in points, where the form gave it a font of its own; else 0
    };
    double facteurPour() const;

    QMainWindow *m_fenetre;
    QSize m_taille;
    std::vector<Partie> m_parties;
    double m_facteur = 1.0;
    bool m_dimensionnee = false;
};

#endif
