// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
// The UTF-8 ways: decoding straight to the words, and the raw pieces, counted and then poured
// out (moteurcomptage.h tells how they go); Windows-1252 takes them too.
#include "coeur/moteurcomptage_p.h"

#include "coeur/separateurs.h"
#include "coeur/windows1252.h"

#include <algorithm>
#include <cstring>

qsizetype MoteurComptage::convertirUtf8(QByteArrayView octets, bool dernier)
{
    const TablesUnicode &t = TablesUnicode::instance();
    const auto *const debut = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = debut + octets.size();
    const auto suite = [](uchar b) { return (b & 0xC0) == 0x80; };
    const uchar *p = debut;
    // The sequences met, which count as often as the words do.
    qint64 invalides = 0;
    qint64 multiOctets = 0;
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
                ++multiOctets;
                p += 2;
                continue;
            }
            qsizetype longueur;
            char32_t minimum;
            char32_t code;
            if (b < 0xC2) { // a continuation byte, or the start of an overlong form
                separer(e);
                ++invalides;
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
                ++invalides;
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
                ++invalides;
                ++p;
                continue;
            }
            if (i < longueur) { // cut by the end of the bytes: wait for the rest
                fermer(e);
                m_sequences.invalides += invalides * m_poids;
                m_sequences.multiOctets += multiOctets * m_poids;
                return p - debut;
            }
            if (code < minimum || QChar::isSurrogate(code) || code > QChar::LastValidCodePoint) {
                separer(e);
                ++invalides;
                ++p;
                continue;
            }
            ++multiOctets;
            p += longueur;
            if (code < 0x10000)
                ajouterUniteEnMinuscule(t, e, char16_t(code));
            else
                separer(e); // a surrogate pair: never part of a word
        }
        fermer(e);
    }
    m_sequences.invalides += invalides * m_poids;
    m_sequences.multiOctets += multiOctets * m_poids;
    return p - debut;
}

qsizetype MoteurComptage::convertirPageDeCode(QByteArrayView octets)
{
    // Each byte is a whole character, and none of them folds to more than one unit.
    const TablesUnicode &t = TablesUnicode::instance();
    const auto *p = reinterpret_cast<const uchar *>(octets.data());
    const auto *const fin = p + octets.size();
    while (p < fin) {
        const uchar *const finEtendue = p + std::min<qsizetype>(fin - p, kEtendue);
        Ecriture e = ouvrir(size_t(finEtendue - p) + kDebordementSequence);
        for (; p < finEtendue; ++p) {
            const uchar b = *p;
            if (b >= 0x80)
                ajouterUniteEnMinuscule(t, e, windows1252::caractere(b));
            else if (const char16_t bas = t.asciiMinuscule[b])
                ajouterCaractere(e, bas);
            else
                separer(e);
        }
        fermer(e);
    }
    return octets.size();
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
    if (m_brutes.depuisVersement >= kClesJugees)
        return 2 * m_brutes.table.taille() > m_brutes.depuisVersement;
    return m_motsLus >= kClesJugees && 2 * m_mots.taille() > m_motsLus;
}

bool MoteurComptage::piecesSansProfit() const
{
    const bool nouvelles =
        (m_brutes.depuisVersement >= kPiecesJugees &&
         m_brutes.table.taille() * kPartNouvelles > m_brutes.depuisVersement) ||
        (m_brutes.octetsDepuisVersement >= kOctetsJuges &&
         m_brutes.table.octetsCles() * kPartOctetsNouveaux > m_brutes.octetsDepuisVersement);
    const bool longues =
        m_brutes.coulees >= kCouleesJugees && m_brutes.coulees * kPartCoulees > m_brutes.lues;
    return nouvelles || longues;
}

qsizetype MoteurComptage::ajouterUtf8EnMinuscules(QByteArrayView octets, bool dernier)
{
    return ajouterOctetsEnMinuscules(octets, Encodage::Utf8, dernier);
}

qsizetype MoteurComptage::ajouterOctetsEnMinuscules(QByteArrayView octets, Encodage encodage,
                                                    bool dernier)
{
    // UTF-8 or a code page; a counter reads one kind of bytes: its raw pieces are all of that
    // kind.
    Q_ASSERT(octetsParUnite(encodage) == 1);
    Q_ASSERT(m_encodage == encodage || (m_brutes.table.taille() == 0 && m_report.empty()));
    m_encodage = encodage;
    return ajouterOctets(octets, dernier);
}

qsizetype MoteurComptage::ajouterOctets(QByteArrayView octets, bool dernier)
{
    if (m_voie == Voie::Directe)
        return convertir(octets, dernier);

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
            const char *const suite = m_brutes.ouverte ? m_brutes.ouverte : p;
            m_brutes.ouverte = nullptr;
            verserPieces();
            m_voie = Voie::Directe;
            const qsizetype avant = suite - octets.data();
            return avant + convertir(octets.sliced(avant), dernier);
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
    if (m_brutes.ouverte) {
        const qsizetype longueur = fin - m_brutes.ouverte;
        if (longueur > kPieceLongue) {
            m_report.assign(m_brutes.ouverte, fin);
            couler(dernier);
        } else if (dernier) {
            compterPieceSeule(m_brutes.ouverte, longueur);
        } else {
            m_report.assign(m_brutes.ouverte, fin);
        }
        m_brutes.ouverte = nullptr;
    }
    return octets.size();
}

void MoteurComptage::couler(bool finie)
{
    // The pieces counted so far go to the words first, so that the order of first occurrence
    // holds; the caller has counted those it had read.
    Q_ASSERT(m_brutes.nombre == 0);
    if (m_voie == Voie::Pieces) {
        verserPieces();
        m_voie = Voie::Coulee;
        ++m_brutes.coulees;
    }
    const qsizetype utilises =
        convertir(QByteArrayView(m_report.data(), qsizetype(m_report.size())), finie);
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
    convertir(QByteArrayView(m_report.data(), qsizetype(m_report.size())), true);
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
    const size_t place = m_brutes.nombre + size_t(fin - debut) / 2 + 2;
    if (m_brutes.pieces.size() < place)
        m_brutes.pieces.resize(place);
    Piece *sortie = m_brutes.pieces.data() + m_brutes.nombre;
    const char *ouverte = m_brutes.ouverte;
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
    m_brutes.ouverte = ouverte;
    m_brutes.nombre = size_t(sortie - m_brutes.pieces.data());
    return longue;
}

void MoteurComptage::compterPieces(const char *finLisible)
{
    // Hashes first; then each piece's slot is read a few pieces ahead of use, so that the
    // memory fetches overlap instead of following one another.
    const size_t n = m_brutes.nombre;
    Piece *const pieces = m_brutes.pieces.data();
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
        m_brutes.octetsDepuisVersement += piece.longueur;
    }
    constexpr size_t kAvance = 32;
    m_brutes.lues += qint64(n);
    m_brutes.depuisVersement += qint64(n);
    const bool lireEnAvance = m_brutes.table.vautLectureEnAvance();
    for (size_t j = 0; j < n; ++j) {
        if (lireEnAvance) {
            if (j + kAvance < n)
                m_brutes.table.lireEnAvance(pieces[j + kAvance].empreinte);
            if (j + kAvance / 2 < n && pieces[j + kAvance / 2].longueur > kOctetsPrefixePiece)
                m_brutes.table.lireCleEnAvance(pieces[j + kAvance / 2].empreinte);
            if (j + kAvance / 4 < n && pieces[j + kAvance / 4].longueur > kOctetsPrefixePiece)
                m_brutes.table.lireTexteEnAvance(pieces[j + kAvance / 4].empreinte);
        }
        const Piece &piece = pieces[j];
        m_brutes.table.compter(piece.prefixe, piece.empreinte, piece.debut, piece.longueur, 1);
    }
    m_brutes.nombre = 0;
}

void MoteurComptage::compterPieceSeule(const char *debut, qsizetype longueur)
{
    if (m_brutes.pieces.size() <= m_brutes.nombre)
        m_brutes.pieces.resize(m_brutes.nombre + 1);
    m_brutes.pieces[m_brutes.nombre++] = Piece{debut, longueur, 0, {}};
    compterPieces(debut + longueur);
}

void MoteurComptage::verserPieces()
{
    // Each distinct piece, in the order of first occurrence, is cut into words that count as
    // often as the piece; the words read before them stay before them in the batch.
    if (m_brutes.table.taille() == 0)
        return;
    const qsizetype pieces = m_brutes.table.taille();
    qsizetype versees = 0;
    m_brutes.table.verser([&] { m_mots.reserver(pieces); },
                          [&](const char *piece, qsizetype longueur, qint64 compte) {
                              placerFinsEtendues(versees++);
                              m_poids = compte;
                              convertir(QByteArrayView(piece, longueur), true);
                              finirMot();
                          });
    placerFinsEtendues(versees);
    m_poids = 1;
    m_brutes.depuisVersement = 0;
    m_brutes.octetsDepuisVersement = 0;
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
