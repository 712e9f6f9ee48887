// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// How a text is counted.
//
// The loader hands the counter a text block after block (chargement.cpp). UTF-8 text, the usual
// case, goes through MoteurComptage::ajouterUtf8EnMinuscules; UTF-16 text (decoded from UTF-16
// or UTF-32 files) through ajouterEnMinuscules. Both end in the same place: words, written as
// UTF-16 units one after the other into a batch (m_lot), each ended by a token (Jeton) that says
// where it ends and how often it counts. A full batch (kJetonsParLot tokens) is counted at once:
// first every token's hash, then each word into the table of words, whose slots are read a few
// words ahead, so that the fetches from memory overlap.
//
// UTF-8 bytes take one of three ways (Voie):
// - Pieces, at first. The bytes are cut 32 at a time (separateurs.h: SSE2, or a portable loop)
//   at their ASCII separators only: an ASCII byte is always a character of its own, so cutting
//   there needs no decoding, and a byte at or above 0x80 never ends a piece. These raw pieces
//   are counted as they are, bytes and all, in a table of their own (m_brutes), in stretches
//   short enough to stay in the cache. Real text repeats its pieces: each distinct piece is
//   decoded, folded to lower case and cut into words once, when the pieces are poured out
//   (verserPieces), and its words count as often as the piece did. The order of first
//   occurrence holds: the pieces come out in theirs, and the words of a piece in order.
// - Coulee, for one piece longer than kPieceLongue bytes (64 KiB), or a word that UTF-16 text
//   left open: the pieces so far are poured out, then that piece alone goes straight to the
//   words, byte after byte, so that a text without separators needs no more memory than its
//   words. Shorter long pieces (a rule of "_____", a long number) are counted raw like any other.
// - Directe, for the rest of a text on which raw pieces stop paying (piecesSansProfit), judged
//   after each stretch on the pieces since the last versement, so that where the blocks of the
//   text end changes nothing: a text whose pieces are mostly new (a word list, lines spaced with
//   no-break spaces) or often too long. It goes straight to the words, one character at a time.
//
// Decoding and folding (convertirUtf8, ajouterUniteEnMinuscule) follow QStringDecoder and
// QString::toLower() exactly, from tables over the 65536 units built once.
//
// Words of the code:
// - piece (Piece): a run of bytes between two ASCII separators, counted raw;
// - jeton (Jeton): the end of a word in the batch, with its weight and, once counted, its hash;
// - lot: the batch of words read and not yet counted;
// - etendue: a stretch of text scanned at once, for which the batch has room;
// - empreinte: a hash; case: a slot of a hash table (tablemots.h); prefixe: a key's first 16
//   bytes, kept in its slot;
// - lire en avance: prefetch;
// - couler: to send a piece straight to the words; verser: to pour the raw pieces out, each cut
//   into words that count as often as it did.
#include "coeur/moteurcomptage.h"

#include "base/annulation.h"
#include "base/parallele.h"
#include "coeur/separateurs.h"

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
struct MoteurComptage::Tables {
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

const MoteurComptage::Tables &MoteurComptage::tables()
{
    // Never destroyed: an analysis left to end on its own after a cancel may still read them
    // while the program ends.
    static const Tables *const t = new Tables;
    return *t;
}

std::vector<qsizetype> ordreParCompte(const PaireComptage &paire)
{
    return ordreParCompte(paire.comptes.constData(), paire.taille());
}

// Text is scanned in stretches of at most this many units, for which m_lot has room.
constexpr size_t kEtendue = 1 << 15;
constexpr size_t kJetonsParLot = 4096;

// Margins that let the code read or write past where it stands without looking:
// - a word's prefix is read in two 8-byte loads from its first unit, so m_lot keeps that many
//   units after its last word;
constexpr size_t kMargePrefixeMot = TableMots<char16_t>::kUnitesPrefixe;
// - a UTF-8 sequence that starts before the end of a stretch may end three bytes past it, and
//   no byte writes more than one unit: a stretch of n bytes writes at most n + 3 units;
constexpr size_t kDebordementSequence = 8;
// - a raw piece's prefix is read as 16 bytes from its first byte; closer than that to the end
//   of the readable bytes, it is read from a copy.
constexpr qsizetype kOctetsPrefixePiece = TableMots<char>::kUnitesPrefixe;

static_assert(kMargePrefixeMot * sizeof(char16_t) == sizeof(tablemots::Prefixe),
              "a word's prefix is read from its first unit on, 16 bytes");
static_assert(kOctetsPrefixePiece == sizeof(tablemots::Prefixe),
              "a raw piece's prefix is read from its first byte on, 16 bytes");
static_assert(kDebordementSequence >= 3, "the three bytes of a sequence past a stretch");

MoteurComptage::Ecriture MoteurComptage::ouvrir(size_t unitesMax)
{
    if (m_lot.size() < m_tailleLot + unitesMax + kMargePrefixeMot)
        m_lot.resize(std::max(m_tailleLot + unitesMax + kMargePrefixeMot, 2 * m_lot.size()));
    // No stretch ends more words than it holds units, plus the word left open before it (which
    // a call with no units still ends).
    if (m_jetons.size() < m_nombreJetons + unitesMax + 1)
        m_jetons.resize(std::max(m_nombreJetons + unitesMax + 1, 2 * m_jetons.size()));
    char16_t *base = m_lot.data();
    return Ecriture{base, base + m_tailleLot, base + m_debutMot, m_jetons.data() + m_nombreJetons,
                    m_poids};
}

void MoteurComptage::fermer(const Ecriture &e)
{
    m_tailleLot = size_t(e.fin - e.base);
    m_debutMot = size_t(e.debutMot - e.base);
    m_nombreJetons = size_t(e.jeton - m_jetons.data());
    if (m_nombreJetons >= kJetonsParLot)
        compterLot();
}

Q_ALWAYS_INLINE void MoteurComptage::separer(Ecriture &e)
{
    if (e.fin == e.debutMot)
        return;
    e.jeton->fin = size_t(e.fin - e.base);
    e.jeton->poids = e.poids;
    ++e.jeton;
    e.debutMot = e.fin;
}

void MoteurComptage::finirMot()
{
    Ecriture e = ouvrir(0);
    separer(e);
    fermer(e);
}

void MoteurComptage::ajouter(QStringView texte)
{
    finirUtf8();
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

Q_ALWAYS_INLINE void MoteurComptage::ajouterUniteEnMinuscule(const Tables &t, Ecriture &e,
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

void MoteurComptage::ajouterEnMinuscules(QStringView texte)
{
    finirUtf8();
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

qsizetype MoteurComptage::convertirUtf8(QByteArrayView octets, bool dernier)
{
    const Tables &t = tables();
    const auto *const debut = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = debut + octets.size();
    const auto suite = [](uchar b) { return (b & 0xC0) == 0x80; };
    const uchar *p = debut;
    while (p < fin) {
        const uchar *const finEtendue = p + std::min<qsizetype>(fin - p, kEtendue);
        Ecriture e = ouvrir(size_t(finEtendue - p) + kDebordementSequence);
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

// When counting raw pieces first stops paying, the rest of the text goes straight to the words.
// That is judged on what the text has been since the last versement, after each stretch:
// - when most pieces are new (a word list, or lines spaced with no-break spaces, say): once
//   kPiecesJugees pieces have been counted, if more than one in kPartNouvelles is distinct, or
//   once kOctetsJuges bytes have, if more than one in kPartOctetsNouveaux of them is in a
//   distinct piece (real text, whose short words repeat, has about one in four);
constexpr qint64 kPiecesJugees = 1 << 18;
constexpr qint64 kPartNouvelles = 4;
constexpr qint64 kOctetsJuges = qint64(1) << 22;
constexpr qint64 kPartOctetsNouveaux = 2;
// - when pieces are often too long to count raw: once kCouleesJugees of them have gone to the
//   words, if they are more than one piece in kPartCoulees.
constexpr qint64 kCouleesJugees = 1024;
constexpr qint64 kPartCoulees = 64;
// A piece longer than this goes to the words as it is read, not through the pieces, so that a
// text with no ASCII separator for long stretches needs no more memory than its words.
constexpr qsizetype kPieceLongue = qsizetype(1) << 16;
// Bytes are cut in stretches short enough for their pieces to be counted while they are in the
// cache.
constexpr qsizetype kEtenduePieces = 1 << 14;

// Whether most keys are new is judged on this many raw pieces counted since the last
// versement, or else on this many words counted: real text, whose short words repeat, has far
// fewer than half of them distinct.
constexpr qint64 kClesJugees = 1 << 16;

bool MoteurComptage::clesSurtoutNouvelles() const
{
    if (m_piecesDepuisVersement >= kClesJugees)
        return 2 * m_brutes.taille() > m_piecesDepuisVersement;
    return m_motsLus >= kClesJugees && 2 * m_mots.taille() > m_motsLus;
}

bool MoteurComptage::piecesSansProfit() const
{
    const bool nouvelles = (m_piecesDepuisVersement >= kPiecesJugees &&
                            m_brutes.taille() * kPartNouvelles > m_piecesDepuisVersement) ||
                           (m_octetsDepuisVersement >= kOctetsJuges &&
                            m_brutes.octetsCles() * kPartOctetsNouveaux > m_octetsDepuisVersement);
    const bool longues = m_coulees >= kCouleesJugees && m_coulees * kPartCoulees > m_piecesLues;
    return nouvelles || longues;
}

qsizetype MoteurComptage::ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier)
{
    if (m_voie == Voie::Directe)
        return convertirUtf8(octets, dernier);

    const char *p = octets.data();
    const char *const fin = p + octets.size();
    // A word left open by text given as UTF-16 goes on in these bytes.
    if (m_voie == Voie::Pieces && m_tailleLot > m_debutMot)
        m_voie = Voie::Coulee;
    // A piece left open by the last call goes on to the first separator.
    if (m_voie == Voie::Coulee || !m_report.empty()) {
        const char *q = p;
        while (q < fin && !separateurs::separe(uchar(*q)))
            ++q;
        m_report.insert(m_report.end(), p, q);
        p = q;
        const bool finie = q < fin || dernier;
        if (m_voie == Voie::Coulee || qsizetype(m_report.size()) > kPieceLongue) {
            couler(finie);
        } else if (finie) {
            compterPieceSeule(m_report.data(), qsizetype(m_report.size()));
            m_report.clear();
        }
        if (!finie)
            return octets.size();
    }
    while (p < fin) {
        if (piecesSansProfit()) {
            // The pieces counted so far go to the words first; the rest, from the open piece
            // on, goes straight to them.
            const char *const suite = m_debutPiece ? m_debutPiece : p;
            m_debutPiece = nullptr;
            verserPieces();
            m_voie = Voie::Directe;
            const qsizetype avant = suite - octets.data();
            return avant + convertirUtf8(octets.sliced(avant), dernier);
        }
        const char *const finEtendue = p + std::min<qsizetype>(fin - p, kEtenduePieces);
        const PieceLongue longue = decouperPieces(p, finEtendue);
        compterPieces(fin);
        if (longue.debut) {
            m_report.assign(longue.debut, longue.fin);
            couler(true);
            p = longue.fin;
        } else {
            p = finEtendue;
        }
    }
    if (m_debutPiece) {
        const qsizetype longueur = fin - m_debutPiece;
        if (longueur > kPieceLongue) {
            m_report.assign(m_debutPiece, fin);
            couler(dernier);
        } else if (dernier) {
            compterPieceSeule(m_debutPiece, longueur);
        } else {
            m_report.assign(m_debutPiece, fin);
        }
        m_debutPiece = nullptr;
    }
    return octets.size();
}

void MoteurComptage::couler(bool finie)
{
    // The pieces counted so far go to the words first, so that the order of first occurrence
    // holds; the caller has counted those it had read.
    Q_ASSERT(m_nombrePieces == 0);
    if (m_voie == Voie::Pieces) {
        verserPieces();
        m_voie = Voie::Coulee;
        ++m_coulees;
    }
    const qsizetype utilises =
        convertirUtf8(QByteArrayView(m_report.data(), qsizetype(m_report.size())), finie);
    m_report.erase(m_report.begin(), m_report.begin() + utilises);
    if (finie) {
        finirMot();
        m_voie = Voie::Pieces;
    }
}

void MoteurComptage::finirUtf8()
{
    // Text given as UTF-16 after UTF-8 goes on from where the bytes stopped.
    verserPieces();
    convertirUtf8(QByteArrayView(m_report.data(), qsizetype(m_report.size())), true);
    m_report.clear();
    if (m_voie == Voie::Coulee)
        m_voie = Voie::Pieces;
}

MoteurComptage::PieceLongue MoteurComptage::decouperPieces(const char *debut, const char *fin)
{
    // The bytes are read 32 at a time, as a mask of separators; a piece starts at a byte that is
    // no separator after one that is, and ends at a separator after a byte that is none. The
    // last block is copied out, padded with separators, and its padding never ends a piece.
    // No stretch holds more pieces than half its bytes, plus the one left open before it.
    const size_t place = m_nombrePieces + size_t(fin - debut) / 2 + 2;
    if (m_pieces.size() < place)
        m_pieces.resize(place);
    Piece *sortie = m_pieces.data() + m_nombrePieces;
    const char *ouverte = m_debutPiece;
    PieceLongue longue;
    quint32 precedentSep = ouverte ? 0 : 1; // the byte before the block is a separator
    // Returns false at a piece too long to count raw.
    const auto parcourir = [&](const char *bloc, quint32 seps, quint32 valides) {
        const quint32 avant = (seps << 1) | precedentSep; // the byte before each is a separator
        quint32 debuts = ~seps & avant & valides;
        quint32 fins = seps & ~avant & valides;
        precedentSep = seps >> 31;
        // Starts and ends alternate; a piece open before the block ends first.
        for (;;) {
            if (!ouverte) {
                if (debuts == 0)
                    return true;
                ouverte = bloc + qCountTrailingZeroBits(debuts);
                debuts &= debuts - 1;
            }
            if (fins == 0)
                return true;
            const char *const finPiece = bloc + qCountTrailingZeroBits(fins);
            fins &= fins - 1;
            if (Q_UNLIKELY(finPiece - ouverte > kPieceLongue)) {
                longue = PieceLongue{ouverte, finPiece};
                ouverte = nullptr;
                return false;
            }
            *sortie++ = Piece{ouverte, finPiece - ouverte, 0, {}};
            ouverte = nullptr;
        }
    };
    const char *p = debut;
    bool suite = true;
    for (; suite && fin - p >= 32; p += 32)
        suite = parcourir(p, separateurs::masque(reinterpret_cast<const uchar *>(p)), ~0u);
    if (suite && p < fin) {
        uchar reste[32];
        std::memset(reste, ' ', sizeof reste);
        std::memcpy(reste, p, size_t(fin - p));
        const quint32 valides = (quint32(1) << (fin - p)) - 1;
        parcourir(p, separateurs::masque(reste), valides);
    }
    m_debutPiece = ouverte;
    m_nombrePieces = size_t(sortie - m_pieces.data());
    return longue;
}

void MoteurComptage::compterPieces(const char *finLisible)
{
    // Hashes first; then each piece's slot is read a few pieces ahead of use, so that the
    // memory fetches overlap instead of following one another.
    const size_t n = m_nombrePieces;
    Piece *const pieces = m_pieces.data();
    for (size_t j = 0; j < n; ++j) {
        Piece &piece = pieces[j];
        char copie[kOctetsPrefixePiece] = {};
        const char *octets = piece.debut;
        if (Q_UNLIKELY(finLisible - piece.debut < kOctetsPrefixePiece)) {
            std::memcpy(copie, piece.debut,
                        size_t(std::min<qsizetype>(piece.longueur, kOctetsPrefixePiece)));
            octets = copie;
        }
        piece.prefixe = TableMots<char>::lirePrefixe(octets, piece.longueur);
        piece.empreinte = TableMots<char>::empreinte(piece.prefixe, piece.debut, piece.longueur);
        m_octetsDepuisVersement += piece.longueur;
    }
    constexpr size_t kAvance = 32;
    m_piecesLues += qint64(n);
    m_piecesDepuisVersement += qint64(n);
    const bool lireEnAvance = m_brutes.vautLectureEnAvance();
    for (size_t j = 0; j < n; ++j) {
        if (lireEnAvance) {
            if (j + kAvance < n)
                m_brutes.lireEnAvance(pieces[j + kAvance].empreinte);
            if (j + kAvance / 2 < n && pieces[j + kAvance / 2].longueur > kOctetsPrefixePiece)
                m_brutes.lireCleEnAvance(pieces[j + kAvance / 2].empreinte);
            if (j + kAvance / 4 < n && pieces[j + kAvance / 4].longueur > kOctetsPrefixePiece)
                m_brutes.lireTexteEnAvance(pieces[j + kAvance / 4].empreinte);
        }
        const Piece &piece = pieces[j];
        m_brutes.compter(piece.prefixe, piece.empreinte, piece.debut, piece.longueur, 1);
    }
    m_nombrePieces = 0;
}

void MoteurComptage::compterPieceSeule(const char *debut, qsizetype longueur)
{
    if (m_pieces.size() <= m_nombrePieces)
        m_pieces.resize(m_nombrePieces + 1);
    m_pieces[m_nombrePieces++] = Piece{debut, longueur, 0, {}};
    compterPieces(debut + longueur);
}

void MoteurComptage::verserPieces()
{
    // Each distinct piece, in the order of first occurrence, is cut into words that count as
    // often as the piece; the words read before them stay before them in the batch.
    if (m_brutes.taille() == 0)
        return;
    const qsizetype pieces = m_brutes.taille();
    qsizetype versees = 0;
    m_brutes.verser([&] { m_mots.reserver(pieces); },
                    [&](const char *piece, qsizetype longueur, qint64 compte) {
                        placerFinsEtendues(versees++);
                        m_poids = compte;
                        convertirUtf8(QByteArrayView(piece, longueur), true);
                        finirMot();
                    });
    placerFinsEtendues(versees);
    m_poids = 1;
    m_piecesDepuisVersement = 0;
    m_octetsDepuisVersement = 0;
}

void MoteurComptage::placerFinsEtendues(qsizetype versees)
{
    for (; m_premiereFinBrute < m_finsEtendues.size() &&
           m_finsEtendues[m_premiereFinBrute].apres == versees;
         ++m_premiereFinBrute) {
        finirMot();
        compterLot();
        m_finsEtendues[m_premiereFinBrute] = FinEtendue{m_mots.taille(), false};
    }
}

void MoteurComptage::finirEtendue()
{
    // The stretch's last piece or word is whole.
    ajouterUtf8EnMinuscules({}, true);
    finirMot();
    // Its words are those counted, those in the batch, then those of the raw pieces, in the
    // order of the text; the raw pieces wait to be cut.
    if (m_brutes.taille() > 0) {
        m_finsEtendues.push_back(FinEtendue{m_brutes.taille(), true});
    } else {
        compterLot();
        m_finsEtendues.push_back(FinEtendue{m_mots.taille(), false});
        m_premiereFinBrute = m_finsEtendues.size();
    }
}

std::vector<qsizetype> MoteurComptage::finsEtendues() const
{
    Q_ASSERT(m_premiereFinBrute == m_finsEtendues.size());
    std::vector<qsizetype> fins;
    fins.reserve(m_finsEtendues.size());
    for (const FinEtendue &f : m_finsEtendues)
        fins.push_back(f.apres);
    return fins;
}

void MoteurComptage::terminer()
{
    ajouterUtf8EnMinuscules({}, true);
    verserPieces();
    finirMot();
    compterLot();
    // Only the words are kept: what the scan used goes back, for a counter may wait a while to
    // be added to another.
    m_pieces = {};
    m_report = {};
    m_lot = std::vector<char16_t>(kMargePrefixeMot);
    m_jetons = std::vector<Jeton>(1);
}

void MoteurComptage::fusionner(MoteurComptage &&suivant)
{
    // Both texts are counted to the end: nothing waits in a batch or among the raw pieces.
    Q_ASSERT(m_brutes.taille() == 0 && m_nombreJetons == 0 && m_tailleLot == 0);
    Q_ASSERT(suivant.m_brutes.taille() == 0 && suivant.m_nombreJetons == 0);
    m_mots.fusionner(std::move(suivant.m_mots));
    m_caracteresMots += suivant.m_caracteresMots;
    suivant.m_caracteresMots = 0;
    m_motsLus += suivant.m_motsLus;
    suivant.m_motsLus = 0;
}

void MoteurComptage::compterLot()
{
    if (m_annulation)
        m_annulation->verifier();
    const char16_t *const lot = m_lot.data();
    Jeton *const jetons = m_jetons.data();
    const size_t n = m_nombreJetons;
    size_t debut = 0;
    for (size_t j = 0; j < n; ++j) {
        Jeton &jeton = jetons[j];
        const auto longueur = qsizetype(jeton.fin - debut);
        jeton.prefixe = TableMots<char16_t>::lirePrefixe(lot + debut, longueur);
        jeton.empreinte = TableMots<char16_t>::empreinte(jeton.prefixe, lot + debut, longueur);
        m_caracteresMots += longueur * jeton.poids;
        m_motsLus += jeton.poids;
        debut = jeton.fin;
    }

    constexpr size_t kAvance = 12;
    const bool lireEnAvance = m_mots.vautLectureEnAvance();
    debut = 0;
    for (size_t j = 0; j < n; ++j) {
        if (lireEnAvance && j + kAvance < n)
            m_mots.lireEnAvance(jetons[j + kAvance].empreinte);
        m_mots.compter(jetons[j].prefixe, jetons[j].empreinte, lot + debut,
                       qsizetype(jetons[j].fin - debut), jetons[j].poids);
        debut = jetons[j].fin;
    }
    m_nombreJetons = 0;
    // Keep the open word, moved to the front.
    std::copy(m_lot.begin() + qsizetype(m_debutMot), m_lot.begin() + qsizetype(m_tailleLot),
              m_lot.begin());
    m_tailleLot -= m_debutMot;
    m_debutMot = 0;
}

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

void MoteurComptage::setAnnulation(const DrapeauAnnulation *annulation)
{
    m_annulation = annulation;
    m_mots.setAnnulation(annulation);
    m_brutes.setAnnulation(annulation);
}

CompteurFrequences::CompteurFrequences() : d(std::make_unique<MoteurComptage>()) {}
CompteurFrequences::~CompteurFrequences() = default;
CompteurFrequences::CompteurFrequences(CompteurFrequences &&) noexcept = default;
CompteurFrequences &CompteurFrequences::operator=(CompteurFrequences &&) noexcept = default;

void CompteurFrequences::ajouter(QStringView texte)
{
    d->ajouter(texte);
}

void CompteurFrequences::ajouterEnMinuscules(QStringView texte)
{
    d->ajouterEnMinuscules(texte);
}

qsizetype CompteurFrequences::ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier)
{
    return d->ajouterUtf8EnMinuscules(octets, dernier);
}

void CompteurFrequences::terminer()
{
    d->terminer();
}

void CompteurFrequences::finirEtendue()
{
    d->finirEtendue();
}

void CompteurFrequences::preparer()
{
    MoteurComptage::preparer();
}

void CompteurFrequences::fusionner(CompteurFrequences &&suivant)
{
    d->fusionner(std::move(*suivant.d));
}

void CompteurFrequences::setAnnulation(const DrapeauAnnulation *annulation)
{
    d->setAnnulation(annulation);
}

PaireComptage CompteurFrequences::mots() const
{
    return d->mots();
}

PaireComptage CompteurFrequences::lettres() const
{
    return d->lettres();
}

TableFrequences CompteurFrequences::tableMots(int fils) const
{
    return d->tableMots(fils);
}

TableFrequences CompteurFrequences::tableLettres(int fils) const
{
    return d->tableLettres(fils);
}

TablesFrequences CompteurFrequences::tables(int fils) const
{
    return d->tables(fils);
}

qsizetype CompteurFrequences::clesDistinctes() const
{
    return d->clesDistinctes();
}

qint64 CompteurFrequences::octetsOccupes() const
{
    return d->octetsOccupes();
}

bool CompteurFrequences::clesSurtoutNouvelles() const
{
    return d->clesSurtoutNouvelles();
}

qint64 CompteurFrequences::nombreCaracteresMots() const
{
    return d->nombreCaracteresMots();
}
