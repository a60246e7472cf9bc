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
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString sortie = tmp.filePath(QStringLiteral("sortie"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    ParametresRun p;
    p.source = QDir::toNativeSeparators(tmp.filePath(QStringLiteral("fratries.csv")));
    ASSERT_TRUE(QFile::copy(DonneeConversion(QStringLiteral("fratries.csv")), p.source));
    p.parClasse = !*c.destination;
    p.destination = QDir::toNativeSeparators(
        p.parClasse ? sortie : sortie + u'/' + QString::fromUtf8(c.destination));
    p.encodage = Encodage::Utf8;
    p.regrouper = c.regrouper;
    p.garderSansMél = c.garderSansMél;
    p.listeDiffusion = c.liste;
    p.fiche.taille = c.taille;
    p.listeSansMél = true;
    EtatRun etat;
    etat.outDir = QDir::toNativeSeparators(sortie);
    etat.extension = QStringLiteral(".ldif");
    HoteEnregistreur hote;

    const BilanRun bilan = LancerConversion(p, etat, hote, Moment);
    EXPECT_EQ(bilan.issue, IssueRun::Terminee);
    EXPECT_EQ(hote.messages, QStringList{QString::fromUtf8(c.bilan)});
    // the summary and the run's result name the same contacts
    EXPECT_EQ(OctetsListeSansMél(hote.sansMél), OctetsListeSansMél(bilan.sansMél));
    EnregistrerListeSansMél(sortie + QStringLiteral("/sans_mel.csv"), bilan.sansMél);

    EXPECT_TRUE(MemesArbres(
        sortie, DonneeConversion(QStringLiteral("fratries/") + QString::fromUtf8(c.nom))));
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
