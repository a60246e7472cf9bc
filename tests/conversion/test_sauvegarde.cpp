// Backup names and moves, and the final re-encoding of a book.

#include "essai_conversion.h"

#include "conversion/reencodage.h"
#include "conversion/sauvegarde.h"
#include "platform/erreur.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace onde {
namespace {

using namespace essai;

// --- Horodatage ------------------------------------------------------------------------

struct CasHorodatage {
    QDateTime moment;
    const char* texte;
};

class Horodatage_ : public ::testing::TestWithParam<CasHorodatage> {};

TEST_P(Horodatage_, Texte) {
    const QDateTime moment = GetParam().moment;
    EXPECT_EQ(Horodatage([moment] { return moment; }), QString::fromUtf8(GetParam().texte));
}

INSTANTIATE_TEST_SUITE_P(
    Sauvegarde, Horodatage_,
    ::testing::Values(
        CasHorodatage{QDateTime(QDate(2027, 1, 5), QTime(3, 4, 9)), "_20270105_030409"},
        CasHorodatage{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "_20261231_235959"},
        CasHorodatage{QDateTime(QDate(2026, 10, 1), QTime(0, 0, 0)), "_20261001_000000"}));

// --- SauvegarderCarnet -----------------------------------------------------------------

class Sauvegarde : public ::testing::Test {
protected:
    QString Chemin(const QString& nom) const { return dossier.filePath(nom); }
    QStringList Fichiers() const { return QDir(dossier.path()).entryList(QDir::Files); }
    QTemporaryDir dossier;
};

TEST_F(Sauvegarde, RienADireSansCopieNiCarnet) {
    const QString carnet = Chemin(QStringLiteral("carnet.ldif"));
    EXPECT_EQ(SauvegarderCarnet(carnet, true, Moment), QString());
    EcrireOctets(carnet, "x");
    EXPECT_EQ(SauvegarderCarnet(carnet, false, Moment), QString());
    QDir(dossier.path()).mkdir(QStringLiteral("dossier.ldif"));
    EXPECT_EQ(SauvegarderCarnet(Chemin(QStringLiteral("dossier.ldif")), true, Moment), QString());
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("carnet.ldif")});
}

TEST_F(Sauvegarde, NomPrisDeuxFois_NumerosSuivants) {
    const QString carnet = Chemin(QStringLiteral("carnet.ldif"));
    const QString base = carnet + QStringLiteral("__20261214_090507");
    for (const char* contenu : {"un", "deux", "trois"}) {
        EcrireOctets(carnet, contenu);
        SauvegarderCarnet(carnet, true, Moment);
        EXPECT_FALSE(QFileInfo::exists(carnet));
    }
    EXPECT_EQ(LireOctets(base + QStringLiteral(".bak")), QByteArray("un"));
    EXPECT_EQ(LireOctets(base + QStringLiteral("_2.bak")), QByteArray("deux"));
    EXPECT_EQ(LireOctets(base + QStringLiteral("_3.bak")), QByteArray("trois"));
}

TEST_F(Sauvegarde, RetourneLeNomDeLaSauvegarde) {
    const QString carnet = Chemin(QStringLiteral("carnet sans extension"));
    EcrireOctets(carnet, "x");
    EXPECT_EQ(SauvegarderCarnet(carnet, true, Moment),
              carnet + QStringLiteral("__20261214_090507.bak"));
}

TEST_F(Sauvegarde, DeplacementImpossible_ErreurEtCarnetIntact) {
    const PetitDisque disque;
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString carnet = disque.chemin(QStringLiteral("carnet.ldif"));
    EcrireOctets(carnet, "ancien");
    ASSERT_TRUE(disque.lectureSeule());
    EXPECT_THROW(SauvegarderCarnet(carnet, true, Moment), ErreurFichier);
    EXPECT_EQ(LireOctets(carnet), QByteArray("ancien"));
}

// --- doEncodage ------------------------------------------------------------------------

struct CasEncodage {
    const char* nom;
    QByteArray avant;
    Encodage encodage;
    QByteArray apres;
};

class Reencodage : public ::testing::TestWithParam<CasEncodage> {};

TEST_P(Reencodage, Octets) {
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("carnet"));
    EcrireOctets(fichier, GetParam().avant);
    doEncodage(fichier, GetParam().encodage);
    EXPECT_EQ(LireOctets(fichier), GetParam().apres);
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sauvegarde, Reencodage,
    ::testing::Values(
        CasEncodage{"ansi_vers_utf8", "\xe9t\xe9\r\nb", Encodage::Utf8,
                    "\xc3\xa9t\xc3\xa9\r\nb\r\n"},
        CasEncodage{"bom_retire", "\xef\xbb\xbf\xc3\xa9\r\n", Encodage::Utf8, "\xc3\xa9\r\n"},
        CasEncodage{"utf16_vers_utf8", QByteArray("\xff\xfe\xe9\x00\n\x00", 6), Encodage::Utf8,
                    "\xc3\xa9\r\n"},
        CasEncodage{"utf8_vers_ansi", "\xef\xbb\xbf\xc3\xa9\n\xe2\x82\xac", Encodage::Ansi,
                    "\xe9\r\n\x80\r\n"},
        CasEncodage{"non_defini_ansi", "\xef\xbb\xbf\xc3\xa9", Encodage::NonDefini, "\xe9\r\n"},
        CasEncodage{"fins_de_ligne", "a\rb\nc\r\n\r\nd", Encodage::Utf8,
                    "a\r\nb\r\nc\r\n\r\nd\r\n"},
        CasEncodage{"vide", "", Encodage::Utf8, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Reencodage_, FichierAbsent_RienNEstCree) {
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("absent.ldif"));
    doEncodage(fichier, Encodage::Utf8);
    EXPECT_FALSE(QFileInfo::exists(fichier));
}

TEST(Reencodage_, EcritureImpossible_MessageEtFichierEntier) {
    const PetitDisque disque;
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString fichier = disque.chemin(QStringLiteral("carnet.ldif"));
    EcrireOctets(fichier, "\xe9t\xe9\r\n");
    ASSERT_TRUE(disque.lectureSeule());
    try {
        doEncodage(fichier, Encodage::Utf8);
        FAIL() << "doEncodage aurait dû échouer";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erreur lors du traitement du fichier ") + fichier);
    }
    EXPECT_EQ(LireOctets(fichier), QByteArray("\xe9t\xe9\r\n"));
}

} // namespace
} // namespace onde
