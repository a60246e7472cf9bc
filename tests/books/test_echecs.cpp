// A book that cannot be written raises, never passes silently, and leaves the file as it
// was.
#include "books/carnet.h"
#include "books/ldif.h"
#include "books/vcard.h"
#include "contacts_essai.h"
#include "disques.h"
#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

using namespace onde;
using namespace onde::essai;

namespace {

struct CasEcrivain {
    const char* nom;
    std::function<void(EcrivainLignes&, const TParent&)> ecrire;
};

// Simulee runs in an ordinary temporary folder; the other two need the small disk and are skipped
// where it cannot be mounted.
enum class Panne { Simulee, Pleine, LectureSeule };

class CarnetSurPlacePerdue : public testing::TestWithParam<std::tuple<CasEcrivain, Panne>> {};

TEST_P(CarnetSurPlacePerdue, LeveEtGardeLAncienCarnet) {
    const auto& [ecrivain, panne] = GetParam();
    QTemporaryDir temporaire;
    std::optional<PetitDisque> disque;
    QString dossier = temporaire.path();
    if (panne != Panne::Simulee) {
        disque.emplace();
        if (!disque->monte())
            GTEST_SKIP() << disque->raison().toStdString();
        dossier = disque->dossier();
    }
    const QString chemin = QDir(dossier).filePath(QStringLiteral("carnet"));
    // The old book has to be written before the failure is set up: a full or read-only disk would
    // refuse it.
    ASSERT_TRUE(EcrireOctets(chemin, "ancien carnet\r\n"));
    std::optional<PanneEcriture> simulee;
    if (panne == Panne::Simulee)
        simulee.emplace(64 * 1024);
    else if (panne == Panne::Pleine)
        disque->remplir();
    else
        ASSERT_TRUE(disque->lectureSeule());

    const std::vector<TParent> contacts = ContactsEssai();
    bool leve = false;
    try {
        // Construction, writing and publishing all sit in the try, since the error may come from
        // any of them. Leaving the block also destroys the book before the folder is listed.
        Carnet carnet(chemin, Encodage::Utf8, QStringLiteral("Responsables"));
        // far more than the 64 KiB left
        for (int i = 0; i < 2000; ++i)
            ecrivain.ecrire(carnet, contacts[size_t(i) % contacts.size()]);
        carnet.publier();
    } catch (const ErreurFichier& erreur) {
        leve = true;
        EXPECT_FALSE(erreur.message().isEmpty());
    }
    // The simulated failure ends here, so the checks below run without it.
    simulee.reset();
    EXPECT_TRUE(leve) << "la place perdue est passée inaperçue";
    EXPECT_EQ(LireOctets(chemin), QByteArray("ancien carnet\r\n"));
    // Hidden files are listed too, so that a leftover working file fails the test. Only the filler
    // written by remplir() is set aside.
    QStringList fichiers = QDir(dossier).entryList(QDir::Files | QDir::Hidden);
    fichiers.removeAll(QStringLiteral("bourre"));
    EXPECT_EQ(fichiers, QStringList{QStringLiteral("carnet")});
}

// The lambdas give both writers one signature, so the same test body drives either.
const CasEcrivain Ecrivains[] = {
    {"LDIF",
     [](EcrivainLignes& carnet, const TParent& contact) {
         EcrireFicheLDIF(carnet, contact, OptionsFiche{false, TailleCarnet::Complet});
     }},
    {"VCF",
     [](EcrivainLignes& carnet, const TParent& contact) {
         EcrireFicheVCF(carnet, contact, OptionsFiche{false, TailleCarnet::Complet});
     }},
};

// Two writers by three failures make six tests.
INSTANTIATE_TEST_SUITE_P(Pannes, CarnetSurPlacePerdue,
                         testing::Combine(testing::ValuesIn(Ecrivains),
                                          testing::Values(Panne::Simulee, Panne::Pleine,
                                                          Panne::LectureSeule)),
                         [](const auto& info) {
                             const Panne panne = std::get<1>(info.param);
                             // The name joins both parameters, as in "LDIF_DisquePlein";
                             // GoogleTest needs each one unique and free of blanks.
                             return std::string(std::get<0>(info.param).nom) +
                                    (panne == Panne::Simulee  ? "_DisqueSimule"
                                     : panne == Panne::Pleine ? "_DisquePlein"
                                                              : "_LectureSeule");
                         });

} // namespace
