// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// Composing the tables from the counts: the words in the order of their first occurrence, the
// letters they hold, and both tables' texts.
#include "coeur/moteurcomptage.h"

#include "base/annulation.h"
#include "base/parallele.h"

#include <algorithm>
#include <array>
#include <memory>

PaireComptage MoteurComptage::mots() const
{
    PaireComptage resultat;
    resultat.cles.reserve(m_mots.taille());
    resultat.comptes.reserve(m_mots.taille());
    m_mots.parcourir([&resultat](const char16_t *mot, qsizetype longueur, qint64 compte) {
        resultat.cles.append(QString(reinterpret_cast<const QChar *>(mot), longueur));
        resultat.comptes.append(compte);
    });
    return resultat;
}

namespace
{

// Slices of words worth reading on a thread of their own.
constexpr qint64 kMotsParTranche = 1 << 13;

// Letters with their counts, in the order in which they were first met. The place of each letter
// is kept in pages of 256 units, made as the words touch them.
class LettresVues
{
public:
    void ajouter(char16_t u, qint64 compte)
    {
        std::unique_ptr<qsizetype[]> &page = m_places[u >> 8];
        if (!page) {
            page = std::make_unique<qsizetype[]>(256);
            std::fill_n(page.get(), 256, -1);
        }
        qsizetype &place = page[u & 0xFF];
        if (place < 0) {
            place = qsizetype(m_lettres.size());
            m_lettres.push_back(u);
            m_comptes.push_back(0);
        }
        m_comptes[size_t(place)] += compte;
    }
    const std::vector<char16_t> &lettres() const { return m_lettres; }
    const std::vector<qint64> &comptes() const { return m_comptes; }

private:
    std::array<std::unique_ptr<qsizetype[]>, 256> m_places;
    std::vector<char16_t> m_lettres;
    std::vector<qint64> m_comptes;
};

// The letters of the words given in the order of their first occurrence, in the order of the
// text: the first occurrence of a letter lies in the first occurrence of some word. The words are
// read in slices, each on a thread, and the slices' letters are then taken in the slices' order.
LettresVues compterLettres(const ClesComptees &mots, int fils, const DrapeauAnnulation *annulation)
{
    const int tranches = tranchesPour(qint64(mots.size()), kMotsParTranche, fils);
    std::vector<LettresVues> parTranche(static_cast<size_t>(tranches));
    enParallele(tranches, fils, [&](int t) {
        Guetteur guetter(annulation, 1 << 12);
        LettresVues &vues = parTranche[size_t(t)];
        const auto [debut, fin] = bornesTranche(mots.size(), t, tranches);
        for (size_t i = debut; i < fin; ++i) {
            guetter();
            const CleComptee &mot = mots[i];
            for (qsizetype k = 0; k < mot.longueur; ++k)
                vues.ajouter(mot.debut[k].unicode(), mot.compte);
        }
    });
    if (tranches == 1)
        return std::move(parTranche.front());
    LettresVues toutes;
    for (const LettresVues &vues : parTranche)
        for (size_t k = 0; k < vues.lettres().size(); ++k)
            toutes.ajouter(vues.lettres()[k], vues.comptes()[k]);
    return toutes;
}

} // namespace

ClesComptees MoteurComptage::clesEnOrdre(int fils) const
{
    // The keys are read where the table of words keeps them.
    const VecteurSansValeurInitiale<qint64> comptes = m_mots.comptes(fils);
    ClesComptees cles(comptes.size());
    const int tranches = tranchesPour(qint64(cles.size()), kMotsParTranche, fils);
    enParallele(tranches, fils, [&](int t) {
        Guetteur guetter(m_annulation);
        const auto [debut, fin] = bornesTranche(cles.size(), t, tranches);
        for (size_t n = debut; n < fin; ++n) {
            guetter();
            cles[n] = CleComptee{reinterpret_cast<const QChar *>(m_mots.cle(qsizetype(n))),
                                 m_mots.longueur(qsizetype(n)), comptes[n]};
        }
    });
    return cles;
}

TableFrequences MoteurComptage::tableMots(int fils) const
{
    return composerMots(clesEnOrdre(fils), fils);
}

TableFrequences MoteurComptage::tableLettres(int fils) const
{
    return composerLettres(clesEnOrdre(fils), fils);
}

TablesFrequences MoteurComptage::tables(int fils) const
{
    const ClesComptees cles = clesEnOrdre(fils);
    TablesFrequences tables;
    tables.lettres = composerLettres(cles, fils);
    tables.mots = composerMots(cles, fils);
    return tables;
}

TableFrequences MoteurComptage::composerMots(const ClesComptees &cles, int fils) const
{
    return composerTable(QLatin1StringView("Mots\tFrequence\r\n"), cles, m_annulation, fils);
}

TableFrequences MoteurComptage::composerLettres(const ClesComptees &mots, int fils) const
{
    const LettresVues vues = compterLettres(mots, fils, m_annulation);
    ClesComptees cles(vues.lettres().size());
    for (size_t i = 0; i < cles.size(); ++i)
        cles[i] =
            CleComptee{reinterpret_cast<const QChar *>(&vues.lettres()[i]), 1, vues.comptes()[i]};
    return composerTable(QLatin1StringView("Lettres\tFrequence\r\n"), cles, m_annulation, fils);
}

PaireComptage MoteurComptage::lettres() const
{
    const LettresVues vues = compterLettres(clesEnOrdre(0), 0, m_annulation);
    PaireComptage resultat;
    resultat.cles.reserve(qsizetype(vues.lettres().size()));
    for (const char16_t u : vues.lettres())
        resultat.cles.append(QString(QChar(u)));
    resultat.comptes = QList<qint64>(vues.comptes().begin(), vues.comptes().end());
    return resultat;
}
