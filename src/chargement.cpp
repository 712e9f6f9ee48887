#include "chargement.h"

#include "comptage.h"

#include <QStringDecoder>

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
                                            const Progression &progression) const
{
    // The encoding is chosen from the first four bytes, the length of the longest mark.
    constexpr qsizetype kTailleMarque = 4;
    QByteArray bloc(m_tailleBloc, Qt::Uninitialized);
    QByteArray debut;
    std::optional<QStringDecoder> decodeur;
    QString texte;

    const auto compter = [&](QByteArrayView octets) {
        texte.resize(decodeur->requiredSpace(octets.size()));
        const QChar *fin = decodeur->appendToBuffer(texte.data(), octets);
        compteur.ajouterEnMinuscules(QStringView(texte.constData(), fin));
    };

    qint64 lus = 0;
    for (;;) {
        const qint64 n = source.read(bloc.data(), bloc.size());
        if (n < 0)
            return Issue::ErreurLecture;
        if (n == 0)
            break;
        lus += n;
        const QByteArrayView octets(bloc.constData(), n);
        if (decodeur) {
            compter(octets);
        } else {
            debut.append(octets);
            if (debut.size() >= kTailleMarque) {
                decodeur.emplace(encodagePour(debut));
                compter(debut);
                debut.clear();
            }
        }
        if (progression && !progression(lus))
            return Issue::Annule;
    }
    if (!decodeur) {
        decodeur.emplace(encodagePour(debut));
        compter(debut);
    }
    compteur.terminer();
    return Issue::Lu;
}
