// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "lecture/chargement.h"

#include "coeur/comptage.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

// Turns the bytes of a device into counted text, one block at a time. The loader picks the
// encoding from the first four bytes, then passes each block to a pourer, which feeds the counter
// and moves unfinished bytes to the front of the same buffer, where the next read appends. A text
// first read as UTF-8 is judged afterwards by the counter's tally of sequences and its last bytes;
// if it fails, the counter is emptied and the device read again from its starting position.
VerseurTexte::VerseurTexte(Encodage encodage, CompteurFrequences &compteur)
    : m_compteur(compteur), m_encodage(encodage)
{
    if (encodage == Encodage::Utf16LE)
        m_decodeur.emplace(QStringConverter::Utf16LE);
    else if (encodage == Encodage::Utf16BE)
        m_decodeur.emplace(QStringConverter::Utf16BE);
}

qsizetype VerseurTexte::verser(QByteArray &bloc, qsizetype octets, bool dernier)
{
    if (octetsParUnite(m_encodage) == 4)
        return verserUtf32(bloc, octets, dernier);
    const QByteArrayView texte(bloc.constData(), octets);
    if (pageDeCode(m_encodage)) {
        // Each byte is a whole character: none waits for the next block.
        m_compteur.ajouterOctetsEnMinuscules(texte, m_encodage, dernier);
        return 0;
    }
    // UTF-32 and the code pages have returned above, so having no decoder means UTF-8 here.
    if (!m_decodeur) {
        const qsizetype utilises = m_compteur.ajouterUtf8EnMinuscules(texte, dernier);
        const qsizetype enAttente = octets - utilises;
        std::memmove(bloc.data(), bloc.constData() + utilises, size_t(enAttente));
        return enAttente;
    }
    // requiredSpace() is an upper bound; the pointer that appendToBuffer() returns marks the real
    // end. A unit or surrogate pair split between blocks is held inside the decoder, so no byte
    // waits in the buffer.
    m_texte.resize(m_decodeur->requiredSpace(octets));
    const QChar *fin = m_decodeur->appendToBuffer(m_texte.data(), texte);
    m_compteur.ajouterEnMinuscules(QStringView(m_texte.constData(), fin));
    return 0;
}

qsizetype VerseurTexte::verserUtf32(QByteArray &bloc, qsizetype octets, bool dernier)
{
    // Qt 6.4's decoder makes characters of any unit, even above U+10FFFF (0x00A20400 gives
    // "A" and a lone surrogate): the units are read here.
    const qsizetype unites = octets / 4;
    // Sized for the worst case, where each unit becomes a surrogate pair.
    m_texte.resize(2 * unites);
    QChar *sortie = m_texte.data();
    const auto *p = reinterpret_cast<const uchar *>(bloc.constData());
    const bool hautDAbord = grandBoutiste(m_encodage);
    for (qsizetype i = 0; i < unites; ++i, p += 4) {
        const char32_t u = hautDAbord ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        // Only the very first unit of the text can be dropped as a mark; a later U+FEFF is counted
        // as text.
        if (m_debut) {
            m_debut = false;
            if (u == 0xFEFF)
                continue;
        }
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            *sortie++ = QChar::ReplacementCharacter;
        } else if (QChar::requiresSurrogates(u)) {
            *sortie++ = QChar(QChar::highSurrogate(u));
            *sortie++ = QChar(QChar::lowSurrogate(u));
        } else {
            *sortie++ = QChar(char16_t(u));
        }
    }
    m_compteur.ajouterEnMinuscules(QStringView(m_texte.constData(), sortie));
    if (dernier)
        return 0;
    // Up to three bytes wait: 10 bytes hold 2 units, and the last 2 move to the front.
    const qsizetype enAttente = octets - 4 * unites;
    std::memmove(bloc.data(), bloc.constData() + 4 * unites, size_t(enAttente));
    return enAttente;
}

// A block size of 0 would end the reading loop at once, as if the text were empty.
ChargeurTexte::ChargeurTexte(qint64 tailleBloc) : m_tailleBloc(qMax<qint64>(1, tailleBloc)) {}

// Four bytes are needed because the UTF-32LE mark, FF FE 00 00, begins with the UTF-16LE one, FF
// FE. No mark, or UTF-8's own, gives Utf8.
Encodage ChargeurTexte::encodagePour(QByteArrayView debut)
{
    // The marks that QStringConverter tells: of UTF-16 and UTF-32, each of a told byte order.
    const auto detecte = QStringConverter::encodingForData(debut);
    if (detecte) {
        switch (*detecte) {
        case QStringConverter::Utf16LE:
            return Encodage::Utf16LE;
        case QStringConverter::Utf16BE:
            return Encodage::Utf16BE;
        case QStringConverter::Utf32LE:
            return Encodage::Utf32LE;
        case QStringConverter::Utf32BE:
            return Encodage::Utf32BE;
        default:
            break;
        }
    }
    return Encodage::Utf8;
}

bool ChargeurTexte::horsUtf8(const SequencesUtf8 &sequences, QByteArrayView debut,
                             QByteArrayView fin)
{
    if (debut.startsWith("\xEF\xBB\xBF"))
        return false;
    // A sequence cut short by the end: a byte that starts a sequence of two to four, then
    // fewer continuation bytes than it needs, which fit it so far. Read as UTF-8, each of its
    // bytes was an invalid one.
    const auto suite = [](char b) { return (uchar(b) & 0xC0) == 0x80; };
    qsizetype suites = 0;
    // Steps back over at most three continuation bytes to reach the byte that should lead them.
    // For an end of E2 82, suites is 1, tete is E2 and longueur is 3; as 2 < 3, coupees becomes 2.
    // A complete E2 82 AC gives 3 < 3, and nothing is deducted.
    while (suites < 3 && suites < fin.size() && suite(fin[fin.size() - 1 - suites]))
        ++suites;
    qint64 coupees = 0;
    if (suites < fin.size()) {
        const auto tete = uchar(fin[fin.size() - 1 - suites]);
        const qsizetype longueur = tete >= 0xC2 && tete < 0xE0   ? 2
                                   : tete >= 0xE0 && tete < 0xF0 ? 3
                                   : tete >= 0xF0 && tete < 0xF5 ? 4
                                                                 : 0;
        // Only while its bytes so far can begin a valid sequence: E0 80 (overlong), ED A0 (a
        // surrogate), F4 90 (past U+10FFFF) begin none, and are invalid bytes like any.
        const auto second = suites > 0 ? uchar(fin[fin.size() - suites]) : uchar(0x80);
        const bool debutValide =
            (tete != 0xE0 || second >= 0xA0) && (tete != 0xED || second < 0xA0) &&
            (tete != 0xF0 || second >= 0x90) && (tete != 0xF4 || second < 0x90);
        // A lead byte alone has no second byte to check: the default 0x80 would fail the E0 and F0
        // tests, hence the separate case for suites == 0.
        if (suites + 1 < longueur && (suites == 0 || debutValide))
            coupees = suites + 1;
    }
    // A tie stays UTF-8, and so does plain ASCII, where both sides are 0.
    return sequences.invalides - coupees > sequences.multiOctets;
}

ChargeurTexte::Issue ChargeurTexte::charger(QIODevice &source, CompteurFrequences &compteur,
                                            const Progression &progression, qint64 taille,
                                            Encodage *encodage) const
{
    const qint64 depart = source.pos();
    QByteArray debut;
    QByteArray fin;
    Issue issue = chargerUneFois(source, compteur, progression, taille, Encodage::Utf8, debut, fin);
    if (issue == Issue::Lu && encodage)
        *encodage = encodagePour(debut);
    // The seek comes last, so the device moves back only once all the other conditions call for a
    // second reading.
    if (issue != Issue::Lu || encodagePour(debut) != Encodage::Utf8 ||
        !horsUtf8(compteur.sequencesUtf8(), debut, fin) || source.isSequential() ||
        !source.seek(depart))
        return issue;
    // Without this, the second reading would add to the counts of the first. Progress also starts
    // again from 0 bytes.
    compteur.vider();
    issue =
        chargerUneFois(source, compteur, progression, taille, Encodage::Windows1252, debut, fin);
    if (issue == Issue::Lu && encodage)
        *encodage = Encodage::Windows1252;
    return issue;
}

ChargeurTexte::Issue ChargeurTexte::chargerUneFois(QIODevice &source, CompteurFrequences &compteur,
                                                   const Progression &progression, qint64 taille,
                                                   Encodage siUtf8, QByteArray &debut,
                                                   QByteArray &fin) const
{
    // The encoding is chosen from the first four bytes, the length of the longest mark.
    constexpr qsizetype kTailleMarque = 4;
    // At most three bytes wait before a read, either for the encoding to be chosen or for the rest
    // of a character, so the extra four leave room for a full block after them.
    QByteArray bloc(m_tailleBloc + kTailleMarque, Qt::Uninitialized);
    qsizetype enAttente = 0; // bytes kept at the start of `bloc`
    std::optional<VerseurTexte> verseur;
    debut.clear();
    fin.clear();
    const auto encodageDe = [siUtf8](QByteArrayView premiers) {
        const Encodage e = encodagePour(premiers);
        return e == Encodage::Utf8 ? siUtf8 : e;
    };
    const auto compter = [&](bool dernier) {
        enAttente = verseur->verser(bloc, enAttente, dernier);
    };

    qint64 lus = 0;
    for (;;) {
        const qint64 aLire = taille < 0 ? m_tailleBloc : std::min(m_tailleBloc, taille - lus);
        if (aLire == 0)
            break;
        const qint64 n = source.read(bloc.data() + enAttente, aLire);
        // With a size given, the loop stops by itself once it is reached, so a read of nothing
        // before that means the text ended early.
        if (n < 0 || (n == 0 && taille >= 0))
            return Issue::ErreurLecture;
        if (n == 0)
            break;
        // Blocks may be shorter than four bytes, so the start is gathered over several reads. New
        // bytes lie after the waiting ones, hence the offset.
        if (debut.size() < kTailleMarque)
            debut += QByteArrayView(bloc.constData() + enAttente,
                                    std::min<qint64>(n, kTailleMarque - debut.size()));
        fin += QByteArrayView(bloc.constData() + enAttente + n - std::min<qint64>(n, 4),
                              std::min<qint64>(n, 4));
        // Keeps the last four bytes across short reads: "abcd" followed by "ef" becomes "cdef".
        fin = fin.right(4);
        lus += n;
        enAttente += n;
        // With one-byte blocks, nothing is poured until the fourth read; then all four bytes go at
        // once.
        if (!verseur && enAttente >= kTailleMarque)
            verseur.emplace(encodageDe(QByteArrayView(bloc.constData(), enAttente)), compteur);
        if (verseur)
            compter(false);
        if (progression && !progression(lus))
            return Issue::Annule;
    }
    // The text had fewer than four bytes, perhaps none: the encoding is chosen from what there is.
    if (!verseur)
        verseur.emplace(encodageDe(QByteArrayView(bloc.constData(), enAttente)), compteur);
    // Needed even when nothing waits, as only this call tells the pourer that the text is over. A
    // failed or cancelled reading returns earlier and leaves the counter partly filled and not
    // ended.
    compter(true);
    compteur.terminer();
    return Issue::Lu;
}
