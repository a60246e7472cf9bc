#include "books/liste_diffusion.h"

#include "books/ldif.h"
#include "contacts_essai.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace onde;
using namespace onde::essai;

namespace {

// Copies a fixture into the folder, as a book the list may rewrite.
QString CopieDe(const QTemporaryDir& dossier, const char* nom) {
    const QString copie = dossier.filePath(QStringLiteral("carnet.ldif"));
    QFile::remove(copie);
    EXPECT_TRUE(QFile::copy(DonneeLivres(nom), copie));
    QFile(copie).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copie;
}

struct CasListe {
    const char* nom;
    const char* carnet;
    const char* nomListe;
    const char* attendu;
};

class ListeDiffusion : public testing::TestWithParam<CasListe> {};

TEST_P(ListeDiffusion, RecritLeCarnetAttendu) {
    const CasListe& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString carnet = CopieDe(dossier, cas.carnet);

    EcrireListeDiffusion(carnet, QString::fromUtf8(cas.nomListe));

    EXPECT_TRUE(MemesOctets(LireOctets(carnet), LireOctets(DonneeLivres(cas.attendu))));
    // the rewrite leaves nothing else behind
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("carnet.ldif")});
}

INSTANTIATE_TEST_SUITE_P(
    Carnets, ListeDiffusion,
    testing::Values(
        // two of three contacts have an address: two members, in book order
        CasListe{"Ansi", "liste_trois.ldif", "Responsables", "liste_trois_attendu.ldif"},
        // the byte-order mark decides how the book is read
        CasListe{"Utf8", "liste_trois_utf8.ldif", "Responsables", "liste_trois_attendu.ldif"},
        CasListe{"Utf16LE", "liste_trois_utf16le.ldif", "Responsables", "liste_trois_attendu.ldif"},
        CasListe{"FinsLF", "liste_trois_lf.ldif", "Responsables", "liste_trois_attendu.ldif"},
        // exact "dn:" at the start only; "@" anywhere; every "dn:" replaced;
        // identical first lines give identical members
        CasListe{"Cas", "liste_cas.ldif", "Liste N+1", "liste_cas_attendu.ldif"}),
    [](const testing::TestParamInfo<CasListe>& info) { return std::string(info.param.nom); });

// A book without member keeps its bytes and is not even rewritten.
class ListeSansMembre : public testing::TestWithParam<const char*> {};

TEST_P(ListeSansMembre, CarnetIntact) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString carnet = dossier.filePath(QStringLiteral("carnet.ldif"));
    QByteArray avant;
    if (*GetParam()) {
        QFile::copy(DonneeLivres(GetParam()), carnet);
        avant = LireOctets(DonneeLivres(GetParam()));
    }
    {
        QFile fichier(carnet);
        ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
        // an old date, so that a rewrite in the same second would still show
        const QDateTime autrefois(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        ASSERT_TRUE(fichier.setFileTime(autrefois, QFileDevice::FileModificationTime));
    }
    const QDateTime dateAvant = QFileInfo(carnet).lastModified();
    const auto inodeAvant = QFileInfo(carnet).fileTime(QFileDevice::FileMetadataChangeTime);

    EcrireListeDiffusion(carnet, QStringLiteral("Responsables"));

    EXPECT_TRUE(MemesOctets(LireOctets(carnet), avant));
    const QFileInfo apres(carnet);
    EXPECT_EQ(apres.lastModified(), dateAvant);
    EXPECT_EQ(apres.fileTime(QFileDevice::FileMetadataChangeTime), inodeAvant);
}

// "" stands for an empty book.
INSTANTIATE_TEST_SUITE_P(Carnets, ListeSansMembre, testing::Values("liste_sans_membre.ldif", ""));

// The whole road: entries written by the entry writer, the book closed, then the list
// put at its head, the members being the entries with an "@" on their first line.
TEST(ListeDiffusion, ApresLesFichesEcrites) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("carnet.ldif"));
    int seconde = 0;
    const Horloge horloge = [&seconde] {
        return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)).addSecs(seconde++);
    };
    {
        FichierTexte carnet(chemin, Encodage::Ansi);
        for (const TParent& contact : ContactsEssai())
            EcrireFicheLDIF(carnet, contact, OptionsFiche{false, TailleCarnet::Minimal}, horloge);
        carnet.fermer();
    }
    EcrireListeDiffusion(chemin, QStringLiteral("Responsables"));
    EXPECT_TRUE(MemesOctets(LireOctets(chemin),
                            LireOctets(DonneeLivres("fiches_parent_minimal_liste.ldif"))));
}

TEST(ListeDiffusion, CarnetAbsent_Leve) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("absent.ldif"));
    try {
        EcrireListeDiffusion(chemin, QStringLiteral("Responsables"));
        ADD_FAILURE() << "no error raised";
    } catch (const ErreurFichier& erreur) {
        EXPECT_FALSE(erreur.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(chemin));
}

} // namespace
