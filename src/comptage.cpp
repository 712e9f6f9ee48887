#include "comptage.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace
{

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

} // namespace

// Per-unit lookup tables: QString::toLower() maps each code point on its own, with no context,
// so a table over the 65536 units reproduces it exactly for the basic plane. Surrogates are
// never word characters and their case never turns them into one, so they need no mapping.
struct CompteurFrequences::Tables {
    char16_t asciiMot[128];       // the unit when it is a word character, else 0
    char16_t asciiMinuscule[128]; // its lower-case form when that is a word character, else 0
    char16_t minuscule[0x10000];  // lower-case form of a unit that maps to a single unit
    quint8 drapeaux[0x10000];     // Drapeau bits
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

const CompteurFrequences::Tables &CompteurFrequences::tables()
{
    static const std::unique_ptr<const Tables> t = std::make_unique<const Tables>();
    return *t;
}

namespace
{

quint64 melanger(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Most words are short: a plain loop beats a call to memcmp.
bool memeUnites(const char16_t *a, const char16_t *b, qsizetype n)
{
    for (; n >= 4; a += 4, b += 4, n -= 4) {
        quint64 x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x != y)
            return false;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b)
            return false;
    return true;
}

} // namespace

// The first eight units of a word, zero past its end; eight units are readable from `mot`.
CompteurFrequences::Prefixe CompteurFrequences::lirePrefixe(const char16_t *mot, qsizetype longueur)
{
    quint64 a, b;
    std::memcpy(&a, mot, sizeof a);
    std::memcpy(&b, mot + 4, sizeof b);
    const auto garder = [](qsizetype unites) {
        return unites >= 4 ? ~quint64(0) : unites <= 0 ? 0 : (quint64(1) << (16 * unites)) - 1;
    };
    return {a & garder(longueur), b & garder(longueur - 4)};
}

quint64 CompteurFrequences::calculerEmpreinte(const Prefixe &p, const char16_t *mot,
                                              qsizetype longueur)
{
    quint64 h = (p.a * 0x9E3779B97F4A7C15ULL) ^ (p.b * 0xC2B2AE3D27D4EB4FULL) ^ quint64(longueur);
    for (qsizetype k = 8; k < longueur; k += 4) {
        quint64 x = 0;
        std::memcpy(&x, mot + k, size_t(std::min<qsizetype>(4, longueur - k)) * 2);
        h = (h ^ x) * 0x100000001b3ULL + 0x9E3779B97F4A7C15ULL;
    }
    return melanger(h);
}

QString texteCompte(qint64 compte)
{
    return QString::number(compte).rightJustified(4, u'0');
}

std::vector<qsizetype> ordreParCompte(const PaireComptage &paire)
{
    std::vector<qsizetype> ordre(size_t(paire.taille()));
    for (size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = qsizetype(i);
    const qint64 *comptes = paire.comptes.constData();
    std::stable_sort(ordre.begin(), ordre.end(),
                     [comptes](qsizetype a, qsizetype b) { return comptes[a] > comptes[b]; });
    return ordre;
}

// Text is scanned in stretches of at most this many units, for which m_lot has room.
constexpr size_t kEtendue = 1 << 15;
constexpr size_t kJetonsParLot = 4096;

CompteurFrequences::CompteurFrequences() : m_table(1024, Case{0, 0})
{
    m_lot.resize(1024);
    m_jetons.resize(256);
}

CompteurFrequences::Ecriture CompteurFrequences::ouvrir(size_t unitesMax)
{
    // Eight more units, so that the prefix of any word can be read in two loads.
    if (m_lot.size() < m_tailleLot + unitesMax + 8)
        m_lot.resize(std::max(m_tailleLot + unitesMax + 8, 2 * m_lot.size()));
    // No stretch holds more words than units.
    if (m_jetons.size() < m_nombreJetons + unitesMax)
        m_jetons.resize(std::max(m_nombreJetons + unitesMax, 2 * m_jetons.size()));
    char16_t *base = m_lot.data();
    return Ecriture{base, base + m_tailleLot, base + m_debutMot, m_jetons.data() + m_nombreJetons};
}

void CompteurFrequences::fermer(const Ecriture &e)
{
    m_tailleLot = size_t(e.fin - e.base);
    m_debutMot = size_t(e.debutMot - e.base);
    m_nombreJetons = size_t(e.jeton - m_jetons.data());
    if (m_nombreJetons >= kJetonsParLot)
        compterLot();
}

Q_ALWAYS_INLINE void CompteurFrequences::separer(Ecriture &e)
{
    if (e.fin == e.debutMot)
        return;
    *e.jeton++ = Jeton{size_t(e.debutMot - e.base), size_t(e.fin - e.debutMot), 0, {}};
    e.debutMot = e.fin;
}

void CompteurFrequences::ajouter(QStringView texte)
{
    const Tables &t = tables();
    for (qsizetype i = 0; i < texte.size(); i += qsizetype(kEtendue)) {
        const QStringView etendue = texte.mid(i, qsizetype(kEtendue));
        Ecriture e = ouvrir(size_t(etendue.size()));
        for (const QChar c : etendue) {
            const char16_t u = c.unicode();
            if (u < 128 ? t.asciiMot[u] != 0 : (t.drapeaux[u] & Mot) != 0)
                ajouterCaractere(e, u);
            else
                separer(e);
        }
        fermer(e);
    }
}

Q_ALWAYS_INLINE void CompteurFrequences::ajouterUniteEnMinuscule(const Tables &t, Ecriture &e,
                                                                 char16_t u)
{
    if (u < 128) {
        if (const char16_t bas = t.asciiMinuscule[u])
            ajouterCaractere(e, bas);
        else
            separer(e);
        return;
    }
    const quint8 d = t.drapeaux[u];
    if (d & MotApresMinuscule) {
        ajouterCaractere(e, t.minuscule[u]);
    } else if (Q_UNLIKELY(d & Expansion)) {
        for (const QChar x : t.expansions.value(u)) {
            if (t.drapeaux[x.unicode()] & Mot)
                ajouterCaractere(e, x.unicode());
            else
                separer(e);
        }
    } else {
        separer(e);
    }
}

void CompteurFrequences::ajouterEnMinuscules(QStringView texte)
{
    const Tables &t = tables();
    for (qsizetype i = 0; i < texte.size(); i += qsizetype(kEtendue)) {
        const QStringView etendue = texte.mid(i, qsizetype(kEtendue));
        // A unit folds to at most three.
        Ecriture e = ouvrir(3 * size_t(etendue.size()));
        for (const QChar c : etendue)
            ajouterUniteEnMinuscule(t, e, c.unicode());
        fermer(e);
    }
}

qsizetype CompteurFrequences::ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier)
{
    const Tables &t = tables();
    const auto *const debut = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = debut + octets.size();
    const auto suite = [](uchar b) { return (b & 0xC0) == 0x80; };
    const uchar *p = debut;
    while (p < fin) {
        // A sequence that starts before the end of the stretch may run past it by three bytes;
        // no byte gives more than one unit, nor a sequence more than three.
        const uchar *const finEtendue = p + std::min<qsizetype>(fin - p, kEtendue);
        Ecriture e = ouvrir(size_t(finEtendue - p) + 8);
        while (p < finEtendue) {
            const uchar b = *p;
            if (b < 0x80) {
                if (const char16_t bas = t.asciiMinuscule[b])
                    ajouterCaractere(e, bas);
                else
                    separer(e);
                ++p;
                continue;
            }
            if (b >= 0xC2 && b < 0xE0 && fin - p >= 2 && suite(p[1])) { // the common two-byte case
                ajouterUniteEnMinuscule(t, e, char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F)));
                p += 2;
                continue;
            }
            qsizetype longueur;
            char32_t minimum;
            char32_t code;
            if (b < 0xC2) { // a continuation byte, or the start of an overlong form
                separer(e);
                ++p;
                continue;
            } else if (b < 0xE0) {
                longueur = 2, minimum = 0x80, code = b & 0x1F;
            } else if (b < 0xF0) {
                longueur = 3, minimum = 0x800, code = b & 0x0F;
            } else if (b < 0xF5) {
                longueur = 4, minimum = 0x10000, code = b & 0x07;
            } else {
                separer(e);
                ++p;
                continue;
            }
            const qsizetype disponibles = qMin<qsizetype>(fin - p - 1, longueur - 1);
            qsizetype i = 1;
            while (i <= disponibles && suite(p[i]))
                code = (code << 6) | (p[i++] & 0x3F);
            if (i <= disponibles || (i < longueur && dernier)) {
                // Not a sequence: this byte alone stands for one replacement character.
                separer(e);
                ++p;
                continue;
            }
            if (i < longueur) { // cut by the end of the bytes: wait for the rest
                fermer(e);
                return p - debut;
            }
            if (code < minimum || QChar::isSurrogate(code) || code > QChar::LastValidCodePoint) {
                separer(e);
                ++p;
                continue;
            }
            p += longueur;
            if (code < 0x10000)
                ajouterUniteEnMinuscule(t, e, char16_t(code));
            else
                separer(e); // a surrogate pair: never part of a word
        }
        fermer(e);
    }
    return p - debut;
}

void CompteurFrequences::terminer()
{
    Ecriture e = ouvrir(0);
    separer(e);
    fermer(e);
    compterLot();
}

void CompteurFrequences::compterLot()
{
    // Hashes first; then each word's slot is read a few words ahead of use, and its entry a
    // little later, so that the memory fetches overlap instead of following one another.
    for (size_t j = 0; j < m_nombreJetons; ++j) {
        Jeton &jeton = m_jetons[j];
        jeton.prefixe = lirePrefixe(m_lot.data() + jeton.debut, qsizetype(jeton.longueur));
        jeton.empreinte =
            calculerEmpreinte(jeton.prefixe, m_lot.data() + jeton.debut, qsizetype(jeton.longueur));
    }
    constexpr size_t kAvance = 16;
    const size_t n = m_nombreJetons;
    // A small table stays in the cache, where reading ahead only costs.
    const bool lireEnAvance = m_table.size() > (1 << 15);
    for (size_t j = 0; lireEnAvance && j < n; ++j) {
        const size_t masque = m_table.size() - 1;
        if (j + 2 * kAvance < n)
            __builtin_prefetch(&m_table[m_jetons[j + 2 * kAvance].empreinte & masque]);
        if (j + kAvance < n) {
            const Case &c = m_table[m_jetons[j + kAvance].empreinte & masque];
            if (c.numero != 0)
                __builtin_prefetch(&m_entrees[c.numero - 1]);
        }
        compterJeton(m_jetons[j]);
    }
    for (size_t j = 0; !lireEnAvance && j < n; ++j)
        compterJeton(m_jetons[j]);
    m_nombreJetons = 0;
    // Keep the open word, moved to the front.
    std::copy(m_lot.begin() + qsizetype(m_debutMot), m_lot.begin() + qsizetype(m_tailleLot),
              m_lot.begin());
    m_tailleLot -= m_debutMot;
    m_debutMot = 0;
}

void CompteurFrequences::compterJeton(const Jeton &jeton)
{
    const char16_t *const mot = m_lot.data() + jeton.debut;
    const auto longueur = qsizetype(jeton.longueur);
    const auto etiquette = quint32(jeton.empreinte >> 32);
    m_caracteresMots += longueur;

    const size_t masque = m_table.size() - 1;
    for (size_t i = jeton.empreinte & masque;; i = (i + 1) & masque) {
        Case &c = m_table[i];
        if (c.numero == 0) {
            m_entrees.push_back(
                Entree{jeton.empreinte, jeton.prefixe, 1, qsizetype(m_texteCles.size()), longueur});
            m_texteCles.insert(m_texteCles.end(), mot, mot + longueur);
            c = Case{etiquette, quint32(m_entrees.size())};
            if (m_entrees.size() * 4 > m_table.size() * 3)
                agrandirTable();
            return;
        }
        if (c.etiquette != etiquette)
            continue;
        Entree &e = m_entrees[c.numero - 1];
        if (e.longueur == longueur && e.prefixe == jeton.prefixe &&
            (longueur <= 8 ||
             memeUnites(mot + 8, m_texteCles.data() + e.debut + 8, longueur - 8))) {
            ++e.compte;
            return;
        }
    }
}

void CompteurFrequences::agrandirTable()
{
    std::vector<Case> table(m_table.size() * 2, Case{0, 0});
    const size_t masque = table.size() - 1;
    for (size_t n = 0; n < m_entrees.size(); ++n) {
        const quint64 h = m_entrees[n].empreinte;
        size_t i = h & masque;
        while (table[i].numero != 0)
            i = (i + 1) & masque;
        table[i] = Case{quint32(h >> 32), quint32(n + 1)};
    }
    m_table.swap(table);
}

PaireComptage CompteurFrequences::mots() const
{
    PaireComptage resultat;
    resultat.cles.reserve(qsizetype(m_entrees.size()));
    resultat.comptes.reserve(qsizetype(m_entrees.size()));
    for (const Entree &e : m_entrees) {
        resultat.cles.append(
            QString(reinterpret_cast<const QChar *>(m_texteCles.data() + e.debut), e.longueur));
        resultat.comptes.append(e.compte);
    }
    return resultat;
}

PaireComptage CompteurFrequences::lettres() const
{
    // The first occurrence of a letter lies in the first occurrence of some word, so walking the
    // distinct words in their order gives the letters in the order of the text. The place of
    // each letter is kept in pages of 256 units, made as the text touches them.
    std::array<std::unique_ptr<qsizetype[]>, 256> places;
    PaireComptage resultat;
    for (const Entree &e : m_entrees) {
        for (qsizetype k = 0; k < e.longueur; ++k) {
            const char16_t u = m_texteCles[size_t(e.debut + k)];
            std::unique_ptr<qsizetype[]> &page = places[u >> 8];
            if (!page) {
                page = std::make_unique<qsizetype[]>(256);
                std::fill_n(page.get(), 256, -1);
            }
            qsizetype &place = page[u & 0xFF];
            if (place < 0) {
                place = resultat.cles.size();
                resultat.cles.append(QString(QChar(u)));
                resultat.comptes.append(0);
            }
            resultat.comptes[place] += e.compte;
        }
    }
    return resultat;
}
