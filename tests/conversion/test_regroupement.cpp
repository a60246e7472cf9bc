// One contact per parent and the list of contacts without e-mail, on whole runs: siblings
// in two classes, twins in one, parents without e-mail, a name holding ";". Each run's
// folder, the list written beside the book, is compared with an expected folder.

#include "essai_conversion.h"

#include "books/liste_sans_mel.h"
#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace onde {
namespace {

using namespace essai;

struct CasFratrie {
    const char* nom;         // also the expected folder under fratries/
    const char* destination; // empty: one book per class, in the run's folder
    bool regrouper;
    bool garderSansMél;
    bool liste;
    TailleCarnet taille;
    const char* bilan;
};

class Fratries : public ::testing::TestWithParam<CasFratrie> {};

TEST_P(Fratries, CarnetsEtListeSansMelAttendus) {
    const CasFratrie& c = GetParam();
    ParametresRun p;
    p.regrouper = c.regrouper;
    p.garderSansMél = c.garderSansMél;
    p.listeDiffusion = c.liste;
    p.fiche.taille = c.taille;
    RunEnDossier run;
    ASSERT_NO_FATAL_FAILURE(
        run.lancer(DonneeConversion(QStringLiteral("fratries.csv")), c.destination, p));
    EXPECT_EQ(run.bilan.issue, IssueRun::Terminee);
    EXPECT_EQ(run.hote.messages, QStringList{QString::fromUtf8(c.bilan)});
    // the summary and the run's result name the same contacts
    EXPECT_EQ(OctetsListeSansMél(run.hote.sansMél), OctetsListeSansMél(run.bilan.sansMél));
    EXPECT_TRUE(MemesArbres(
        run.sortie, DonneeConversion(QStringLiteral("fratries/") + QString::fromUtf8(c.nom))));
}

constexpr TailleCarnet Complet = TailleCarnet::Complet;
constexpr TailleCarnet Minimal = TailleCarnet::Minimal;

INSTANTIATE_TEST_SUITE_P(
    Run, Fratries,
    ::testing::Values(
        // without the option: every contact, and the list names each one met; the pupils'
        // second responsables left blank are nobody
        CasFratrie{"separes", "carnet.ldif", false, true, true, Complet,
                   "Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) avec mél importées "
                   "dans le carnet d'adresses.\n4 fiche(s) sans mél ont également été "
                   "ajoutée(s) !"},
        CasFratrie{"regroupes_ldif", "carnet.ldif", true, true, true, Complet,
                   "Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) avec mél importées "
                   "dans le carnet d'adresses.\n4 fiche(s) sans mél ont également été "
                   "ajoutée(s) !\n4 contact(s) regroupé(s) avec celui du même parent."},
        // merged contacts not kept are not counted as merged
        CasFratrie{"regroupes_vcard", "carnet.vcf", true, false, false, Minimal,
                   "Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) avec mél importées "
                   "dans le carnet d'adresses.\n4 fiche(s) sans mél non pas été "
                   "conservée(s).\n2 contact(s) regroupé(s) avec celui du même parent."},
        // each class book keeps every parent of its pupils: only the twins' mother merges
        CasFratrie{"regroupes_par_classe", "", true, true, true, Minimal,
                   "Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) avec mél importées "
                   "dans le carnet d'adresses.\n4 fiche(s) sans mél ont également été "
                   "ajoutée(s) !\n1 contact(s) regroupé(s) avec celui du même parent."}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
