// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "fenetre/echelleforme.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMainWindow>

#include <algorithm>
#include <cmath>

namespace
{

// Keeps the form as drawn and works out each scaling from that record, not from the current sizes,
// so that rounding does not build up over font changes. One factor, found from the window's font
// and the buttons' texts, applies to the widgets, their own fonts and the window.
int echelle(int pixels, double facteur)
{
    return int(std::lround(pixels * facteur));
}

QRect echelle(const QRect &r, double facteur)
{
    return {echelle(r.x(), facteur), echelle(r.y(), facteur), echelle(r.width(), facteur),
            echelle(r.height(), facteur)};
}

} // namespace

EchelleForme::EchelleForme(QMainWindow *fenetre) : m_fenetre(fenetre), m_taille(fenetre->size())
{
    QWidget *central = fenetre->centralWidget();
    for (QWidget *w : central->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        m_parties.push_back(
            {w, w->geometry(), w->testAttribute(Qt::WA_SetFont) ? w->font().pointSizeF() : 0.0});
}

double EchelleForme::facteurPour() const
{
    const int hauteur = QFontMetrics(m_fenetre->font()).height();
    // A height of 21 pixels gives 21 / 14 = 1.5; 14 or less gives 1, so the form never shrinks
    // below its drawing.
    double facteur = std::max(1.0, double(hauteur) / kHauteurDessinee);
    // A font wider than its height tells (a family other than the one drawn for) still
    // leaves each button's text whole.
    for (const Partie &p : m_parties)
        if (auto *bouton = qobject_cast<QAbstractButton *>(p.widget.data()))
            facteur = std::max(facteur, double(bouton->sizeHint().width()) / p.geometrie.width());
    return facteur;
}

void EchelleForme::appliquer()
{
    const double facteur = facteurPour();
    for (const Partie &p : m_parties) {
        if (!p.widget)
            continue;
        // A size of 0 marks a widget that had no font of its own; setting one here would stop it
        // following the window's.
        if (p.taillePolice > 0) {
            // Its own size (the title's) grows with the rest.
            QFont police = p.widget->font();
            police.setPointSizeF(p.taillePolice * facteur);
            p.widget->setFont(police);
        }
        p.widget->setGeometry(echelle(p.geometrie, facteur));
    }
    const QSize taille(echelle(m_taille.width(), facteur), echelle(m_taille.height(), facteur));
    // Later calls resize only when the factor grows, and expandedTo() keeps a side that is already
    // larger.
    if (!m_dimensionnee)
        m_fenetre->resize(taille);
    else if (facteur > m_facteur)
        m_fenetre->resize(m_fenetre->size().expandedTo(taille));
    m_dimensionnee = true;
    m_facteur = facteur;
}
