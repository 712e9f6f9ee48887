#!/bin/sh
# SPDX-FileCopyrightText: 2026 The mots developers
# SPDX-License-Identifier: MIT
# Draws data/mots.svg as the PNG icons of the hicolor theme, data/icones/NxN/mots.png, through
# Qt's SVG image plugin (qt6-svg's, which the package depends on already). The PNGs are
# committed; run this again when the SVG changes.
set -eu
ici=$(cd "$(dirname "$0")/.." && pwd)
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
cat >"$travail/icones.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    for (int i = 3; i < argc; ++i) {
        const int taille = QString::fromLocal8Bit(argv[i]).toInt();
        QImageReader lecteur(QString::fromLocal8Bit(argv[1]));
        lecteur.setScaledSize(QSize(taille, taille));
        QImage image = lecteur.read();
        if (image.isNull()) {
            std::fprintf(stderr, "%s\n", qPrintable(lecteur.errorString()));
            return 1;
        }
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QString chemin = QString::fromLocal8Bit(argv[2]) +
                               QStringLiteral("/%1x%1/mots.png").arg(taille);
        if (!image.save(chemin, "PNG", 9))
            return 1;
    }
    return 0;
}
CPP
g++ -std=c++17 -fPIC "$travail/icones.cpp" -o "$travail/icones" $(pkg-config --cflags --libs Qt6Gui)
for taille in 16 32 48 64 128 256; do
    mkdir -p "$ici/data/icones/${taille}x${taille}"
done
QT_QPA_PLATFORM=offscreen "$travail/icones" "$ici/data/mots.svg" "$ici/data/icones" 16 32 48 64 128 256
