// The settings as values, without any window: what is read, what is kept, where the
// window goes on the screen.

#include "fichiers.h"
#include "pilotage/reglages.h"
#include "platform/fichier_ini.h"

#include <QTemporaryDir>
#include <QtTest>

using onde::FichierIni;
using onde::Reglages;

// Checks a settings object against INI text and a window-placement function against plain
// rectangles, comparing values only. The reading tests write a small INI file into a temporary
// folder, load it into a fresh object and compare its fields. The writing test goes the other way
// and compares the produced bytes with a stored file. Placement runs from a data table, one row
// per case.
class TestModeleReglages : public QObject {
    Q_OBJECT

    QTemporaryDir dossier;

    // Each call reuses the same path, so the result has to be read before the next call. The
    // helper returns a value, which rules out QVERIFY (it returns void); hence qFatal, which
    // aborts the whole run.
    QString Ini(const QByteArray& contenu) {
        const QString chemin = dossier.filePath(QStringLiteral("r.ini"));
        if (!onde::essai::EcrireOctets(chemin, contenu))
            qFatal("écriture impossible");
        return chemin;
    }

private slots:
    void positionSurEcran_data() {
        QTest::addColumn<QPoint>("lue");
        QTest::addColumn<QPoint>("attendue");
        QTest::addColumn<QRect>("ecran");
        const QRect ecran(0, 0, 1024, 768);
        QTest::newRow("dans l'écran") << QPoint(300, 100) << QPoint(300, 100) << ecran;
        QTest::newRow("haut négatif") << QPoint(300, -5) << QPoint(300, 80) << ecran;
        QTest::newRow("gauche négative") << QPoint(-1, 100) << QPoint(300, 100) << ecran;
        QTest::newRow("haut à la hauteur de l'écran")
            << QPoint(300, 768) << QPoint(300, 768 - 540 - 10) << ecran;
        // 228 + 540 = 768 touches the bottom edge exactly and is kept; one pixel lower, the top is
        // pulled up to 768 - 540 - 10 = 218.
        QTest::newRow("bas juste dans l'écran") << QPoint(300, 228) << QPoint(300, 228) << ecran;
        QTest::newRow("bas un pixel au-delà")
            << QPoint(300, 229) << QPoint(300, 768 - 540 - 10) << ecran;
        QTest::newRow("haut près du bas")
            << QPoint(300, 767) << QPoint(300, 768 - 540 - 10) << ecran;
        QTest::newRow("gauche au-delà")
            << QPoint(5000, 100) << QPoint(1024 - 560 - 10, 100) << ecran;
        QTest::newRow("gauche à la largeur")
            << QPoint(1024, 100) << QPoint(1024 - 560 - 10, 100) << ecran;
        // A second screen, or a taskbar on top: the edges are the screen's own.
        QTest::newRow("écran décalé") << QPoint(1300, 1500) << QPoint(1300, 1080 + 600 - 540 - 10)
                                      << QRect(1280, 1080, 1024, 600);
        // Here 500 - 540 - 10 would give -50, so the top edge of the screen wins and the title bar
        // stays reachable.
        QTest::newRow("fenêtre plus haute que l'écran")
            << QPoint(300, 100) << QPoint(300, 0) << QRect(0, 0, 1024, 500);
    }

    void positionSurEcran() {
        QFETCH(QPoint, lue);
        QFETCH(QPoint, attendue);
        QFETCH(QRect, ecran);
        QCOMPARE(onde::PositionSurEcran(lue, QSize(560, 540), ecran), attendue);
    }

    void lire_lesClesAbsentesGardentLeurValeur() {
        Reglages r;
        r.style = QStringLiteral("Glossy");
        r.extension = QStringLiteral(".vcf");
        // Backup is not a number and 7 is out of range: neither value may reach the fields as
        // written.
        r.lire(FichierIni(Ini("[Convertisseur]\nHaut=20\nBackup=mot\nType de carnet=7\n")));
        QCOMPARE(r.haut, 20);
        QCOMPARE(r.gauche, 300);
        QCOMPARE(r.style, QStringLiteral("Glossy"));
        QCOMPARE(r.backup, false);
        QCOMPARE(r.typeCarnet, 1);
        QCOMPARE(r.extension, QStringLiteral(".vcf"));
    }

    void lire_bornesEtDossiers() {
        Reglages r;
        // The literal is split after \xA9 because a hex escape swallows every hex digit that
        // follows, and "e" is one.
        r.lire(FichierIni(Ini("[Convertisseur]\nType de carnet=-3\nDossier sortie=/absent/x\n"
                              "Dossier entr\xC3\xA9"
                              "e=/absent/y\nContact sans m\xC3\xA9l=2\n")));
        QCOMPARE(r.typeCarnet, -1);
        QCOMPARE(r.dossierSortie, QString()); // a vanished output folder is forgotten
        QCOMPARE(r.dossierEntree, QStringLiteral("/absent/y"));
        QCOMPARE(r.contactSansMél, true);
    }

    void ecrire_lesDixClesDansLOrdrePuisLaNotice() {
        Reglages r;
        r.style = QStringLiteral("Glossy");
        FichierIni ini(dossier.filePath(QStringLiteral("neuf.ini")));
        r.ecrire(ini);
        QByteArray attendu =
            onde::essai::LireOctets(onde::essai::Donnee("platform/ini/fenetre_defaut_attendu.ini"));
#ifdef Q_OS_WIN
        // The stored file must keep bare LF endings: with CRLF already in it, this would double
        // the CR.
        attendu.replace("\n", "\r\n");
#endif
        QCOMPARE(ini.contenu(), attendu);
    }
};

QTEST_GUILESS_MAIN(TestModeleReglages)
#include "test_modele_reglages.moc"
