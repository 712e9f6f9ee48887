#include "chargement.h"

#include "comptage.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

ChargeurTexte::ChargeurTexte(qint64 tailleBloc) : m_tailleBloc(qMax<qint64>(1, tailleBloc)) {}

QStringConverter::Encoding ChargeurTexte::encodagePour(QByteArrayView debut)
{
    const auto detecte = QStringConverter::encodingForData(debut);
    if (detecte) {
        switch (*detecte) {
        case QStringConverter::Utf16:
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE:
        case QStringConverter::Utf32:
        case QStringConverter::Utf32LE:
        case QStringConverter::Utf32BE:
            return *detecte;
        default:
            break;
        }
    }
    return QStringConverter::Utf8;
}

ChargeurTexte::Issue ChargeurTexte::charger(QIODevice &source, CompteurFrequences &compteur,
                                            const Progression &progression, qint64 taille) const
{
    // The encoding is chosen from the first four bytes, the length of the longest mark. UTF-8
    // goes to the counter as it is, block after block; the bytes it leaves (a sequence cut by
    // the end of a block) wait at the start of the buffer for the rest.
    constexpr qsizetype kTailleMarque = 4;
    QByteArray bloc(m_tailleBloc + kTailleMarque, Qt::Uninitialized);
    qsizetype enAttente = 0; // bytes kept at the start of `bloc`
    std::optional<QStringConverter::Encoding> encodage;
    std::optional<QStringDecoder> decodeur;
    QString texte;

    const auto compter = [&](bool dernier) {
        const QByteArrayView octets(bloc.constData(), enAttente);
        if (*encodage == QStringConverter::Utf8) {
            const qsizetype utilises = compteur.ajouterUtf8EnMinuscules(octets, dernier);
            enAttente -= utilises;
            std::memmove(bloc.data(), bloc.constData() + utilises, size_t(enAttente));
            return;
        }
        if (!decodeur)
            decodeur.emplace(*encodage);
        texte.resize(decodeur->requiredSpace(octets.size()));
        const QChar *fin = decodeur->appendToBuffer(texte.data(), octets);
        compteur.ajouterEnMinuscules(QStringView(texte.constData(), fin));
        enAttente = 0;
    };

    qint64 lus = 0;
    for (;;) {
        const qint64 aLire = taille < 0 ? m_tailleBloc : std::min(m_tailleBloc, taille - lus);
        if (aLire == 0)
            break;
        const qint64 n = source.read(bloc.data() + enAttente, aLire);
        if (n < 0 || (n == 0 && taille >= 0))
            return Issue::ErreurLecture;
        if (n == 0)
            break;
        lus += n;
        enAttente += n;
        if (!encodage && enAttente >= kTailleMarque)
            encodage = encodagePour(QByteArrayView(bloc.constData(), enAttente));
        if (encodage)
            compter(false);
        if (progression && !progression(lus))
            return Issue::Annule;
    }
    if (!encodage)
        encodage = encodagePour(QByteArrayView(bloc.constData(), enAttente));
    compter(true);
    compteur.terminer();
    return Issue::Lu;
}
