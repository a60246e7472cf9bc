// Backup names and moves, and the final re-encoding of a book.

#include "essai_conversion.h"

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
    // Horodatage takes its clock as a callable, so each case hands it a fixed moment instead of
    // the current time. Date and time parts are zero-padded: 5 January 2027 at 03:04:09 gives
    // _20270105_030409.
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
    // QDir::Files leaves directories out, which is why dossier.ldif is not in the list checked at
    // the end of the next test.
    QStringList Fichiers() const { return QDir(dossier.path()).entryList(QDir::Files); }
    QTemporaryDir dossier;
};

TEST_F(Sauvegarde, RienADireSansCopieNiCarnet) {
    const QString carnet = Chemin(QStringLiteral("carnet.ldif"));
    // An empty string means that nothing was moved: here the file does not exist yet, next the
    // copy is not asked for, and last the path is a directory.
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
    // Moment gives the same time on each turn, so the three backups compete for one name and the
    // later ones get _2 and _3. The file has to be written anew each time because the backup moves
    // it away.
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
    // Without the small disk the failure cannot be provoked, so the test is skipped with the
    // reason.
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString carnet = disque.chemin(QStringLiteral("carnet.ldif"));
    // The content must be written before the disk turns read-only. The move then fails, and the
    // old text has to be still readable under its own name.
    EcrireOctets(carnet, "ancien");
    ASSERT_TRUE(disque.lectureSeule());
    EXPECT_THROW(SauvegarderCarnet(carnet, true, Moment), ErreurFichier);
    EXPECT_EQ(LireOctets(carnet), QByteArray("ancien"));
}

} // namespace
} // namespace onde
