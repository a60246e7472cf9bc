// Writes that fail on a full or read-only place must raise, never pass silently, and
// a failed rewrite must leave the book whole.
#include "books/ldif.h"
#include "books/liste_diffusion.h"
#include "books/vcard.h"
#include "contacts_essai.h"
#include "disques.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace onde;
using namespace onde::essai;

namespace {

struct CasEcrivain {
    const char* nom;
    std::function<void(FichierTexte&, const TParent&)> ecrire;
};

class EcrivainSurDisquePlein : public testing::TestWithParam<CasEcrivain> {};

TEST_P(EcrivainSurDisquePlein, Leve) {
    QTemporaryDir dossier;
    const PanneEcriture panne(64 * 1024);
    const std::vector<TParent> contacts = ContactsEssai();
    bool leve = false;
    try {
        FichierTexte carnet(dossier.filePath(QStringLiteral("carnet")), Encodage::Ansi);
        // far more than the 64 KiB of the disk
        for (int i = 0; i < 1000; ++i)
            GetParam().ecrire(carnet, contacts[size_t(i) % contacts.size()]);
        carnet.fermer();
    } catch (const ErreurFichier& erreur) {
        leve = true;
        EXPECT_FALSE(erreur.message().isEmpty());
    }
    EXPECT_TRUE(leve) << "le disque plein est passé inaperçu";
}

INSTANTIATE_TEST_SUITE_P(
    Ecrivains, EcrivainSurDisquePlein,
    testing::Values(
        CasEcrivain{
            "LDIF",
            [](FichierTexte& carnet, const TParent& contact) {
                EcrireFicheLDIF(carnet, contact, OptionsFiche{false, TailleCarnet::Complet});
            }},
        CasEcrivain{"VCF",
                    [](FichierTexte& carnet, const TParent& contact) {
                        EcrireFicheVCF(carnet, contact, OptionsFiche{false, TailleCarnet::Complet});
                    }}),
    [](const testing::TestParamInfo<CasEcrivain>& info) { return std::string(info.param.nom); });

enum class Panne { Plein, LectureSeule };

class ListeSurPlacePerdue : public testing::TestWithParam<Panne> {};

// Only the real disk shows a read-only place; the full disk is the same path through it.
TEST_P(ListeSurPlacePerdue, LeveEtGardeLeCarnet) {
    PetitDisque disque;
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString carnet = disque.dossier() + QStringLiteral("/carnet.ldif");
    ASSERT_TRUE(QFile::copy(DonneeLivres("liste_trois.ldif"), carnet));
    const QByteArray avant = LireOctets(carnet);
    if (GetParam() == Panne::Plein)
        disque.remplir();
    else
        ASSERT_TRUE(disque.lectureSeule());
    const QStringList fichiersAvant = QDir(disque.dossier()).entryList(QDir::Files | QDir::Hidden);

    EXPECT_THROW(EcrireListeDiffusion(carnet, QStringLiteral("Responsables")), ErreurFichier);

    EXPECT_TRUE(MemesOctets(LireOctets(carnet), avant));
    EXPECT_EQ(QDir(disque.dossier()).entryList(QDir::Files | QDir::Hidden), fichiersAvant);
}

INSTANTIATE_TEST_SUITE_P(Pannes, ListeSurPlacePerdue,
                         testing::Values(Panne::Plein, Panne::LectureSeule),
                         [](const testing::TestParamInfo<Panne>& info) {
                             return info.param == Panne::Plein ? "DisquePlein" : "LectureSeule";
                         });

} // namespace
