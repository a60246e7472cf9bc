#include "disques.h"
#include "fichiers.h"

#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace onde {
namespace {

using essai::LireOctets;

void EcrireBrut(const QString& chemin, const QByteArray& octets) {
    ASSERT_TRUE(essai::EcrireOctets(chemin, octets));
}

class FichierTexteTest : public ::testing::Test {
protected:
    QString chemin(const char* nom = "carnet.ldif") const {
        return dossier.filePath(QLatin1String(nom));
    }
    QTemporaryDir dossier;
};

#ifndef Q_OS_WIN
TEST_F(FichierTexteTest, AnsiAvecCrLfEtSubstitutions) {
    EcrireBrut(chemin(), QByteArray(200, 'x')); // emptied, not appended to
    FichierTexte f(chemin());
    f.ecrireLigne(u"dn: cn=Lef\u00E8vre \u0153");
    f.ecrireLigne(QStringView());
    f.ecrireLigne({u"cn=", u"Erd\u0151s", u" \u4E2D"});
    f.fermer();
    EXPECT_FALSE(f.estOuvert());
    EXPECT_EQ(LireOctets(chemin()), QByteArray("dn: cn=Lef\xE8vre \x9C\r\n"
                                               "\r\n"
                                               "cn=Erdos ?\r\n"));
}

TEST_F(FichierTexteTest, NonDefiniVeutDireAnsi) {
    FichierTexte f(chemin(), Encodage::NonDefini);
    f.ecrireLigne(u"\u00E9");
    f.fermer();
    EXPECT_EQ(LireOctets(chemin()), QByteArray("\xE9\r\n"));
}
#endif

TEST_F(FichierTexteTest, Utf8SansMarque) {
    FichierTexte f;
    f.ouvrir(chemin(), Encodage::Utf8);
    f.ecrireLigne({u"\u00E9", u"\u0151"});
    f.fermer();
    EXPECT_EQ(LireOctets(chemin()), QByteArray("\xC3\xA9\xC5\x91\r\n"));
}

TEST_F(FichierTexteTest, AuDelaDuTamponRienNeSePerd) {
    QByteArray attendu;
    {
        FichierTexte f(chemin());
        for (int i = 0; i < 20000; ++i) {
            const QString ligne = QStringLiteral("ligne %1 ").arg(i) + QString(i % 50, u'z');
            f.ecrireLigne(ligne);
            attendu += ligne.toLatin1() + "\r\n";
        }
        f.fermer();
    }
    EXPECT_EQ(LireOctets(chemin()), attendu);
}

TEST_F(FichierTexteTest, LeDestructeurFermeEtEcritLeReste) {
    {
        FichierTexte f(chemin());
        f.ecrireLigne(u"a");
    }
    EXPECT_EQ(LireOctets(chemin()), QByteArray("a\r\n"));
}

TEST_F(FichierTexteTest, FermerUnFichierJamaisOuvertLeve) {
    FichierTexte f;
    EXPECT_THROW(f.fermer(), ErreurFichier);
    EXPECT_THROW(f.ecrireLigne(u"a"), ErreurFichier);
    FichierTexte ferme(chemin());
    ferme.fermer();
    EXPECT_THROW(ferme.ecrireLigne(u"a"), ErreurFichier);
}

TEST_F(FichierTexteTest, FermerDeuxFoisNeLevePas) {
    FichierTexte f(chemin());
    f.fermer();
    EXPECT_NO_THROW(f.fermer());
}

TEST_F(FichierTexteTest, CreationImpossibleNommeLeFichier) {
    const QString impossible = dossier.filePath(QStringLiteral("absent/carnet.ldif"));
    try {
        FichierTexte f(impossible);
        FAIL() << "pas d'erreur";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("carnet.ldif"))) << e.what();
    }
}

// Only the real disk shows that the system's own failure reaches us.
TEST(FichierTexteDisquePlein, EcritureEchoueeLeve) {
    essai::PetitDisque disque;
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString chemin = disque.chemin(QStringLiteral("carnet.ldif"));
    const QString ligne(100, u'x');
    try {
        FichierTexte f(chemin);
        for (int i = 0; i < 5000; ++i) // 500 KB on a 64 KiB disk
            f.ecrireLigne(ligne);
        f.fermer();
        FAIL() << "un disque plein doit faire échouer l'écriture";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("carnet.ldif"))) << e.what();
    }
}

// A failure at the last flush, with less than one buffer pending, is reported by fermer().
TEST_F(FichierTexteTest, EchecAuDernierVidageSignaleParFermer) {
    const PanneEcriture panne(1000);
    FichierTexte f(chemin());
    for (int i = 0; i < 300; ++i)
        f.ecrireLigne(QString(100, u'x'));
    EXPECT_THROW(f.fermer(), ErreurFichier);
    // what fitted landed, as on a real disk
    EXPECT_EQ(LireOctets(chemin()).size(), 1000);
}

TEST_F(FichierTexteTest, EchecAuMilieuSignaleParEcrireLigne) {
    const PanneEcriture panne(100 * 1024);
    FichierTexte f(chemin());
    EXPECT_THROW(
        {
            for (int i = 0; i < 5000; ++i)
                f.ecrireLigne(QString(100, u'x'));
        },
        ErreurFichier);
    EXPECT_FALSE(f.estOuvert());
}

// ---- lines encoded in memory, then saved whole

TEST(TexteEncode, MarqueSeulementEnUtf8) {
    TexteEncode utf8(Encodage::Utf8, true);
    utf8.ajouterLigne(u"\u00E9");
    utf8.ajouterLigne(u"");
    EXPECT_EQ(utf8.octets(), QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n\r\n"));

    TexteEncode sansMarque(Encodage::Utf8);
    sansMarque.ajouterLigne(u"a");
    EXPECT_EQ(sansMarque.octets(), QByteArray("a\r\n"));

#ifndef Q_OS_WIN
    TexteEncode ansi(Encodage::Ansi, true);
    ansi.ajouterLigne(u"\u00E9\u0151");
    EXPECT_EQ(ansi.octets(), QByteArray("\xE9o\r\n"));
#endif
}

TEST_F(FichierTexteTest, EnregistrerRemplaceLeFichier) {
    EcrireBrut(chemin(), "ancien contenu plus long\r\n");
    EnregistrerFichier(chemin(), "neuf\r\n");
    EXPECT_EQ(LireOctets(chemin()), QByteArray("neuf\r\n"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList({"carnet.ldif"}));
}

TEST_F(FichierTexteTest, EnregistrerDansUnDossierAbsentLeve) {
    EXPECT_THROW(EnregistrerFichier(dossier.filePath(QStringLiteral("absent/x.ldif")), "a"),
                 ErreurFichier);
}

} // namespace
} // namespace onde
