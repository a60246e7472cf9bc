// The list of contacts without e-mail: its bytes as a spreadsheet reads them, and a
// failed write that leaves the earlier list whole.

#include "books/liste_sans_mel.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include "disques.h"
#include "fichiers.h"
#include "octets_gtest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace onde {
namespace {

using namespace essai;

const QByteArray Entete = "\xef\xbb\xbfNom;Enfants;Classe;T\xc3\xa9l\xc3\xa9phone domicile;"
                          "T\xc3\xa9l\xc3\xa9phone portable;T\xc3\xa9l\xc3\xa9phone travail;"
                          "Adresse;Code postal;Commune\r\n";

TParent Contact() {
    TParent c;
    c.patronyme = QStringLiteral("LEBLANC Zoé");
    c.enfants = QStringLiteral("LEBLANC Jules (CP)");
    c.classe = QStringLiteral("CP");
    c.téléphone_maison = QStringLiteral("0240000001");
    c.téléphone_portable = QStringLiteral("0600000002");
    c.téléphone_travail = QStringLiteral("0240000003");
    c.adresse = QStringLiteral("1 rue Basse");
    c.code_postal = QStringLiteral("44000");
    c.commune = QStringLiteral("NANTES");
    c.mél = QStringLiteral("jamais@ecrit.fr"); // no column for it
    c.pays = QStringLiteral("FRANCE");
    return c;
}

TEST(ListeSansMél, Octets) {
    EXPECT_TRUE(MemesOctets(OctetsListeSansMél({}), Entete));
    EXPECT_TRUE(MemesOctets(OctetsListeSansMél({Contact()}),
                            Entete + "LEBLANC Zo\xc3\xa9;LEBLANC Jules (CP);CP;0240000001;"
                                     "0600000002;0240000003;1 rue Basse;44000;NANTES\r\n"));
    // the fields a spreadsheet would cut are quoted, their quotes doubled
    TParent cite;
    cite.patronyme = QStringLiteral("DUVAL;BRUN Karim");
    cite.enfants = QStringLiteral("DUVAL \"Sam\" (CE2)");
    cite.adresse = QStringLiteral("5 impasse\r\ndes Roses");
    cite.commune = QStringLiteral("LYON\n");
    EXPECT_TRUE(
        MemesOctets(OctetsListeSansMél({cite, TParent()}),
                    Entete + "\"DUVAL;BRUN Karim\";\"DUVAL \"\"Sam\"\" (CE2)\";;;;;\"5 impasse\r\n"
                             "des Roses\";;\"LYON\n\"\r\n;;;;;;;;\r\n"));
}

TEST(ListeSansMél, TexteDesDetails) {
    TParent sansTelephone;
    sansTelephone.patronyme = QStringLiteral("FAURE Nadia");
    EXPECT_EQ(TexteListeSansMél({Contact(), sansTelephone}),
              QStringLiteral("LEBLANC Zoé — enfant(s) : LEBLANC Jules (CP) — classe : CP — tél. "
                             "0240000001, 0600000002, 0240000003\n"
                             "FAURE Nadia — aucun téléphone"));
}

enum class Panne { DossierAbsent, Simulee, DisquePlein };

class ListeSansMelImpossible : public ::testing::TestWithParam<Panne> {};

TEST_P(ListeSansMelImpossible, MessageClairEtAncienneListeEntiere) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::optional<PetitDisque> disque;
    QString chemin = tmp.filePath(QStringLiteral("sans_mel.csv"));
    if (GetParam() == Panne::DossierAbsent)
        chemin = tmp.filePath(QStringLiteral("absent/sans_mel.csv"));
    if (GetParam() == Panne::DisquePlein) {
        disque.emplace("64k");
        if (!disque->monte())
            GTEST_SKIP() << disque->raison().toStdString();
        chemin = disque->chemin(QStringLiteral("sans_mel.csv"));
    }
    const QByteArray ancienne = "ancienne liste\r\n";
    if (GetParam() != Panne::DossierAbsent) {
        ASSERT_TRUE(EcrireOctets(chemin, ancienne));
    }
    // enough contacts that the list cannot fit in what is left
    const std::vector<TParent> contacts(2000, Contact());
    std::optional<PanneEcriture> simulee;
    if (GetParam() == Panne::Simulee)
        simulee.emplace(100);
    if (disque)
        disque->remplir();
    try {
        EnregistrerListeSansMél(chemin, contacts);
        FAIL() << "aucune erreur";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n")))
            << e.message().toStdString();
        EXPECT_GT(e.message().size(), 60);
    }
    if (GetParam() == Panne::DossierAbsent)
        EXPECT_FALSE(QFileInfo::exists(chemin));
    else
        EXPECT_EQ(LireOctets(chemin), ancienne);
}

INSTANTIATE_TEST_SUITE_P(Pannes, ListeSansMelImpossible,
                         ::testing::Values(Panne::DossierAbsent, Panne::Simulee,
                                           Panne::DisquePlein));

} // namespace
} // namespace onde
