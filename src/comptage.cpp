#include "comptage.h"

#include <QHash>

#include <memory>

namespace {

constexpr quint64 kEmpreinteInitiale = 0xcbf29ce484222325ULL;

enum Drapeau : quint8 {
    Mot = 1,               // the unit itself is a word character
    MotApresMinuscule = 2, // its lower-case form is one unit, and a word character
    Expansion = 4,         // its lower-case form is longer than one unit
};

bool classerUnite(char16_t unite)
{
    if (QChar::isSurrogate(unite))
        return false;
    const QChar c(unite);
    return c.isLetterOrNumber() || c.isMark() || unite == u'_';
}

// Per-unit lookup tables: QString::toLower() maps each code point on its own, with no context,
// so a table over the 65536 units reproduces it exactly for the basic plane. Surrogates are
// never word characters and their case never turns them into one, so they need no mapping.
struct Tables {
    char16_t asciiMot[128];        // the unit when it is a word character, else 0
    char16_t asciiMinuscule[128];  // its lower-case form when that is a word character, else 0
    char16_t minuscule[0x10000];   // lower-case form of a unit that maps to a single unit
    quint8 drapeaux[0x10000];      // Drapeau bits
    QHash<char16_t, QString> expansions;

    Tables()
    {
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto unite = char16_t(u);
            minuscule[u] = unite;
            drapeaux[u] = classerUnite(unite) ? Mot : 0;
            if (QChar::isSurrogate(unite))
                continue;
            const QString bas = QString(QChar(unite)).toLower();
            if (bas.size() == 1) {
                minuscule[u] = bas.at(0).unicode();
                if (classerUnite(minuscule[u]))
                    drapeaux[u] |= MotApresMinuscule;
            } else {
                drapeaux[u] |= Expansion;
                expansions.insert(unite, bas);
            }
        }
        for (char16_t u = 0; u < 128; ++u) {
            asciiMot[u] = (drapeaux[u] & Mot) ? u : 0;
            asciiMinuscule[u] = (drapeaux[u] & MotApresMinuscule) ? minuscule[u] : 0;
        }
    }
};

const Tables &tables()
{
    static const std::unique_ptr<const Tables> t = std::make_unique<const Tables>();
    return *t;
}

quint64 melanger(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

QString texteCompte(qint64 compte)
{
    return QString::number(compte).rightJustified(4, u'0');
}

bool estCaractereMot(char16_t unite)
{
    return tables().drapeaux[unite] & Mot;
}

CompteurFrequences::CompteurFrequences()
    : m_empreinte(kEmpreinteInitiale), m_table(1024, Case{0, -1})
{
    m_mot.reserve(256);
}

void CompteurFrequences::ajouter(QStringView texte)
{
    const Tables &t = tables();
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 128 ? t.asciiMot[u] != 0 : (t.drapeaux[u] & Mot) != 0)
            ajouterCaractere(u);
        else if (!m_mot.empty())
            finirMot();
    }
}

void CompteurFrequences::ajouterEnMinuscules(QStringView texte)
{
    const Tables &t = tables();
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 128) {
            if (const char16_t bas = t.asciiMinuscule[u])
                ajouterCaractere(bas);
            else if (!m_mot.empty())
                finirMot();
            continue;
        }
        const quint8 d = t.drapeaux[u];
        if (d & MotApresMinuscule) {
            ajouterCaractere(t.minuscule[u]);
        } else if (d & Expansion) {
            for (const QChar e : t.expansions.value(u)) {
                if (t.drapeaux[e.unicode()] & Mot)
                    ajouterCaractere(e.unicode());
                else if (!m_mot.empty())
                    finirMot();
            }
        } else if (!m_mot.empty()) {
            finirMot();
        }
    }
}

void CompteurFrequences::terminer()
{
    if (!m_mot.empty())
        finirMot();
}

void CompteurFrequences::finirMot()
{
    const quint64 h = melanger(m_empreinte);
    const QStringView mot(m_mot.data(), qsizetype(m_mot.size()));
    const size_t masque = m_table.size() - 1;
    for (size_t i = h & masque;; i = (i + 1) & masque) {
        Case &c = m_table[i];
        if (c.index < 0) {
            c = Case{h, qint32(m_cles.size())};
            m_cles.append(mot.toString());
            m_comptes.append(1);
            if (size_t(m_cles.size()) * 2 > m_table.size())
                agrandirTable();
            break;
        }
        if (c.empreinte == h && QStringView(m_cles.at(c.index)) == mot) {
            ++m_comptes[c.index];
            break;
        }
    }
    m_caracteresMots += qint64(m_mot.size());
    m_mot.clear();
    m_empreinte = kEmpreinteInitiale;
}

void CompteurFrequences::agrandirTable()
{
    std::vector<Case> ancienne(m_table.size() * 2, Case{0, -1});
    ancienne.swap(m_table);
    const size_t masque = m_table.size() - 1;
    for (const Case &c : ancienne) {
        if (c.index < 0)
            continue;
        size_t i = c.empreinte & masque;
        while (m_table[i].index >= 0)
            i = (i + 1) & masque;
        m_table[i] = c;
    }
}

PaireComptage CompteurFrequences::mots() const
{
    return PaireComptage{m_cles, m_comptes};
}

PaireComptage CompteurFrequences::lettres() const
{
    // The first occurrence of a letter lies in the first occurrence of some word, so walking the
    // distinct words in their order gives the letters in the order of the text.
    std::vector<qint64> comptes(0x10000, 0);
    QList<char16_t> ordre;
    for (qsizetype i = 0; i < m_cles.size(); ++i) {
        const qint64 n = m_comptes.at(i);
        for (const QChar c : m_cles.at(i)) {
            qint64 &compte = comptes[c.unicode()];
            if (compte == 0)
                ordre.append(c.unicode());
            compte += n;
        }
    }
    PaireComptage resultat;
    resultat.cles.reserve(ordre.size());
    resultat.comptes.reserve(ordre.size());
    for (const char16_t u : ordre) {
        resultat.cles.append(QString(QChar(u)));
        resultat.comptes.append(comptes[u]);
    }
    return resultat;
}
