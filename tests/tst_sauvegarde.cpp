// Saving both tables through the real buttons; what lands on disk is checked byte for byte.
#include "dossier.h"
#include "mots.h"
#include "pilote.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class TstSauvegarde : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deuxFichiersOctetPourOctet();
    void fichierPlusLongRemplace();
    void cibleImpossibleAOuvrir();
    void boutonsAvantEtApresAnalyse();
    void ecritureQuiEchoue();

private:
    void cliquer(mots &w, const char *bouton)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(bouton)), Qt::LeftButton);
    }

    std::unique_ptr<DossierEssai> m_dossier;
};

void TstSauvegarde::init()
{
    m_dossier = std::make_unique<DossierEssai>();
    QVERIFY(m_dossier->isValid());
}

void TstSauvegarde::deuxFichiersOctetPourOctet()
{
    mots w;
    w.show();
    QVERIFY(
        w.chargerFichier(m_dossier->ecrire(QStringLiteral("texte.txt"), "Été été, l'été\r\nÉTÉ")));
    cliquer(w, "b_Sauver");
    cliquer(w, "b_Sauver_2");
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\n\xC3\xA9t\xC3\xA9\t0004\r\nl\t0001\r\n"));
    QCOMPARE(m_dossier->lire(QStringLiteral("texte_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\n\xC3\xA9\t0008\r\nt\t0004\r\nl\t0001\r\n"));
    QCOMPARE(m_dossier->contenu(),
             (QStringList{"texte.txt", "texte_FqLettres.txt", "texte_Talvoro.txt"}));
}

// An existing longer file is replaced whole; saving one table leaves the other's file alone.
void TstSauvegarde::fichierPlusLongRemplace()
{
    const QByteArray ancien = QByteArray("ancien contenu bien plus long\r\n").repeated(100);
    m_dossier->ecrire(QStringLiteral("t_Talvoro.txt"), ancien);
    m_dossier->ecrire(QStringLiteral("t_FqLettres.txt"), ancien);
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("t.md"), "ab")));
    cliquer(w, "b_Sauver");
    QCOMPARE(m_dossier->lire(QStringLiteral("t_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nab\t0001\r\n"));
    QCOMPARE(m_dossier->lire(QStringLiteral("t_FqLettres.txt")), ancien);
    // Saving twice writes the same bytes again.
    cliquer(w, "b_Sauver");
    QCOMPARE(m_dossier->lire(QStringLiteral("t_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\nab\t0001\r\n"));
}

// A folder stands where the word file goes: the box names it, and nothing on disk changes.
void TstSauvegarde::cibleImpossibleAOuvrir()
{
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("doc.txt"), "mot")));
    QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("doc_Talvoro.txt")));
    const QStringList avant = m_dossier->contenu();

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    cliquer(w, "b_Sauver");
    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ouvrir le fichier ") +
                                m_dossier->filePath(QStringLiteral("doc_Talvoro.txt")));
    QVERIFY(message.seulBoutonOk);
    QCOMPARE(m_dossier->contenu(), avant);
    QVERIFY(QDir(m_dossier->filePath(QStringLiteral("doc_Talvoro.txt"))).isEmpty());

    // The window stays usable: the other table still saves.
    cliquer(w, "b_Sauver_2");
    QCOMPARE(m_dossier->lire(QStringLiteral("doc_FqLettres.txt")),
             QByteArray("Lettres\tFrequence\r\nm\t0001\r\no\t0001\r\nt\t0001\r\n"));
}

void TstSauvegarde::boutonsAvantEtApresAnalyse()
{
    const QString ici = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dossier->path()));
    mots w;
    w.show();
    auto *sauver = w.findChild<QPushButton *>(QStringLiteral("b_Sauver"));
    auto *sauverL = w.findChild<QPushButton *>(QStringLiteral("b_Sauver_2"));
    QVERIFY(!sauver->isEnabled() && !sauverL->isEnabled());
    cliquer(w, "b_Sauver");
    QMetaObject::invokeMethod(&w, "f_sauver");
    QMetaObject::invokeMethod(&w, "f_sauverL");
    QCOMPARE(m_dossier->contenu(), QStringList());

    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("premier.txt"), "premier")));
    QVERIFY(sauver->isEnabled() && sauverL->isEnabled());

    // A failed load keeps the previous analysis, saved under its own name.
    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    QVERIFY(!w.chargerFichier(m_dossier->filePath(QStringLiteral("second.txt"))));
    QVERIFY(pilote.termine());
    QVERIFY(sauver->isEnabled() && sauverL->isEnabled());
    cliquer(w, "b_Sauver");
    QMetaObject::invokeMethod(&w, "f_sauverL");
    QVERIFY(QDir::setCurrent(ici));
    QCOMPARE(m_dossier->contenu(),
             (QStringList{"premier.txt", "premier_FqLettres.txt", "premier_Talvoro.txt"}));
    QCOMPARE(m_dossier->lire(QStringLiteral("premier_Talvoro.txt")),
             QByteArray("Mots\tFrequence\r\npremier\t0001\r\n"));
}

// A write that fails after the open (here, past a file-size limit) keeps the old file whole and
// says so.
void TstSauvegarde::ecritureQuiEchoue()
{
    QByteArray texte;
    for (int i = 0; i < 5000; ++i)
        texte += "mot" + QByteArray::number(i) + ' ';
    mots w;
    w.show();
    QVERIFY(w.chargerFichier(m_dossier->ecrire(QStringLiteral("gros.txt"), texte)));
    const QByteArray ancien("l'ancien fichier, intact\r\n");
    m_dossier->ecrire(QStringLiteral("gros_Talvoro.txt"), ancien);
    const QStringList avant = m_dossier->contenu();

    PiloteDialogues pilote;
    PiloteDialogues::Message message;
    pilote.lireMessage(&message);
    rlimit limite{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limite) == 0);
    const rlimit reduite{4096, limite.rlim_max};
    const auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &reduite) == 0);
    cliquer(w, "b_Sauver");
    setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, ancienSignal);

    QVERIFY(pilote.termine());
    QCOMPARE(message.titre, QStringLiteral("L11"));
    QCOMPARE(message.texte, QStringLiteral("Impossible d'ecrire le fichier ") +
                                m_dossier->filePath(QStringLiteral("gros_Talvoro.txt")));
    QCOMPARE(m_dossier->lire(QStringLiteral("gros_Talvoro.txt")), ancien);
    QCOMPARE(m_dossier->contenu(), avant);
}

QTEST_MAIN(TstSauvegarde)
#include "tst_sauvegarde.moc"
