// Contacts are people: a responsable left blank is nobody, and a namesake keeps a card
// of their own.

#include "essai_conversion.h"

#include "books/liste_sans_mel.h"
#include "conversion/messages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace onde {
namespace {

using namespace essai;

// --- A blank responsable is not a contact ----------------------------------------------

struct CasBlancs {
    const char* nom;         // also the expected folder under personnes/
    const char* destination; // empty: one book per class
    bool regrouper;
    const char* bilan;
};

class ResponsablesBlancs : public ::testing::TestWithParam<CasBlancs> {};

// The example's pupils with a single responsable: nothing is written for the second one.
TEST_P(ResponsablesBlancs, NiContactNiCarteNiLigne) {
    const CasBlancs& c = GetParam();
    ParametresRun p;
    p.garderSansMél = true;
    p.regrouper = c.regrouper;
    p.fiche.taille = TailleCarnet::Complet;
    RunEnDossier run;
    ASSERT_NO_FATAL_FAILURE(
        run.lancer(QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv"), c.destination, p));
    EXPECT_EQ(run.hote.messages, QStringList{QString::fromUtf8(c.bilan)});
    EXPECT_TRUE(MemesArbres(
        run.sortie, DonneeConversion(QStringLiteral("personnes/") + QString::fromUtf8(c.nom))));
}

// 60 records, 5 of them blank
constexpr char BilanExemple[] =
    "Traitement terminé.\n\n55 contacts trouvés : \n48 fiche(s) avec mél importées dans le "
    "carnet d'adresses.\n7 fiche(s) sans mél ont également été ajoutée(s) !";
constexpr char BilanExempleRegroupe[] =
    "Traitement terminé.\n\n55 contacts trouvés : \n48 fiche(s) avec mél importées dans le "
    "carnet d'adresses.\n7 fiche(s) sans mél ont également été ajoutée(s) !\n4 contact(s) "
    "regroupé(s) avec celui du même parent.";

INSTANTIATE_TEST_SUITE_P(
    Run, ResponsablesBlancs,
    ::testing::Values(CasBlancs{"blancs_ldif", "carnet.ldif", false, BilanExemple},
                      CasBlancs{"blancs_vcard", "carnet.vcf", false, BilanExemple},
                      CasBlancs{"blancs_par_classe", "", false, BilanExemple},
                      CasBlancs{"blancs_par_classe_regroupes", "", true, BilanExempleRegroupe}),
    [](const auto& info) { return std::string(info.param.nom); });

// Records whose responsables are all blank: no contact, as a header alone gives.
TEST(ResponsablesBlancs, SeulementDesBlancs_AucunContact) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ParametresRun p;
    p.source = tmp.filePath(QStringLiteral("blancs.csv"));
    QByteArray octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    for (int i = 0; i < 3; ++i)
        octets += "PETIT;Lina;CP;C2;;CP;01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;"
                  ";;2 rue Neuve;69002 LYON;0601020304;;;;;;;;;;;;;;;;\r\n";
    ASSERT_TRUE(EcrireOctets(p.source, octets));
    p.destination = tmp.filePath(QStringLiteral("carnet.vcf"));
    p.garderSansMél = true;
    p.listeSansMél = true;
    EtatRun etat;
    etat.outDir = tmp.path();
    etat.extension = QStringLiteral(".vcf");
    HoteEnregistreur hote;
    const ResultatRun bilan = LancerConversion(p, etat, hote, Moment);
    EXPECT_EQ(bilan.issue, IssueRun::AucunContact);
    EXPECT_EQ(hote.messages, QStringList{MessageAucunContact()});
    EXPECT_TRUE(bilan.sansMél.empty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("VCards"))));
}

// --- Blank records are counted, once each ----------------------------------------------

struct CasVides {
    const char* nom;
    bool exemple;            // the example, or a made-up extraction long enough for lots
    const char* destination; // empty: one book per class
    bool regrouper;
    bool garderSansMél;
    int fils;
};

class FichesVides : public ::testing::TestWithParam<CasVides> {};

// Pupils distributed in five classes, two responsables each, some of them left blank; the
// number of records and of blank ones.
struct Extraction {
    QByteArray octets;
    qint32 fiches = 0;
    qint32 vides = 0;
};

Extraction RepartisAvecDesBlancs(int eleves) {
    Extraction e;
    e.octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    const auto responsable = [&e](bool blanc, const QByteArray& prénom, const QByteArray& k) {
        ++e.fiches;
        if (blanc)
            ++e.vides;
        return (blanc ? QByteArray(";") : "PETIT;" + prénom + k) +
               ";2 rue Neuve;69002 LYON;0601020304;" +
               (blanc ? QByteArray() : prénom.toLower() + k + "@exemple.fr");
    };
    for (int i = 0; i < eleves; ++i) {
        const QByteArray k = QByteArray::number(i);
        e.octets += "PETIT;Lina" + k + ";CP;C2;;CLASSE" + QByteArray::number(i % 5) +
                    ";01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;" +
                    responsable(i % 11 == 0, "Anne", k) + ";" + responsable(i % 7 == 0, "Marc", k) +
                    ";;;;;;;;;;\r\n";
    }
    return e;
}

TEST_P(FichesVides, CompteesUneFoisChacune) {
    const CasVides& c = GetParam();
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    QString chemin = QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv");
    // the example: 60 records, 5 of them blank (the second responsable of 5 pupils)
    Extraction attendu{{}, 60, 5};
    if (!c.exemple) {
        attendu = RepartisAvecDesBlancs(9000);
        chemin = source.filePath(QStringLiteral("repartis.csv"));
        ASSERT_TRUE(EcrireOctets(chemin, attendu.octets));
    }
    ParametresRun p;
    p.garderSansMél = c.garderSansMél;
    p.regrouper = c.regrouper;
    p.fils = c.fils;
    // the lists' own walk over the rows counts nothing
    p.listeDiffusion = !QByteArray(c.destination).endsWith(".vcf");
    RunEnDossier run;
    ASSERT_NO_FATAL_FAILURE(run.lancer(chemin, c.destination, p));
    EXPECT_EQ(run.bilan.issue, IssueRun::Terminee);
    EXPECT_EQ(run.bilan.fichesVides, attendu.vides);
    // every record is a contact found or a blank one left out
    EXPECT_EQ(run.bilan.contactsTrouvés + run.bilan.fichesVides, attendu.fiches);
}

INSTANTIATE_TEST_SUITE_P(
    Run, FichesVides,
    ::testing::Values(CasVides{"exemple_ldif", true, "carnet.ldif", false, true, 0},
                      CasVides{"exemple_vcard", true, "carnet.vcf", false, true, 0},
                      CasVides{"exemple_par_classe", true, "", false, true, 0},
                      CasVides{"exemple_regroupes", true, "carnet.ldif", true, true, 0},
                      CasVides{"exemple_par_classe_regroupes", true, "", true, true, 0},
                      CasVides{"exemple_sans_mel_laisses", true, "carnet.ldif", false, false, 0},
                      CasVides{"lots_ldif_un_fil", false, "carnet.ldif", false, true, 1},
                      CasVides{"lots_ldif_quatre_fils", false, "carnet.ldif", false, true, 4},
                      CasVides{"lots_par_classe_quatre_fils", false, "", false, true, 4},
                      CasVides{"lots_regroupes", false, "carnet.ldif", true, true, 4}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- A namesake keeps a card of their own ----------------------------------------------

// A responsables line: name, first name, address, e-mail, child.
QByteArray Responsable(const QByteArray& nom, const QByteArray& prénom, const QByteArray& adresse,
                       const QByteArray& mél, const QByteArray& enfant) {
    return "Mme;" + nom + ";" + nom + ";" + prénom + ";" + adresse + ";69001;LYON;FRANCE;" + mél +
           ";;0401020304;;0601020304;;;" + nom + ";" + enfant + ";01/02/2019;CP;;;;;;;;;;;\r\n";
}

class Homonymes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // The cards of a vCard run on these lines, by name, with their bytes.
    std::map<QString, QByteArray> Cartes(const QByteArray& lignes) {
        ParametresRun p;
        p.source = tmp.filePath(QStringLiteral("responsables.csv"));
        EcrireOctets(p.source, EnteteAnsi(TypeExtraction::ExtractionResponsables) + lignes);
        p.destination = tmp.filePath(QStringLiteral("carnet.vcf"));
        p.garderSansMél = true;
        p.fiche.taille = TailleCarnet::Complet;
        EtatRun etat;
        etat.outDir = tmp.path();
        etat.extension = QStringLiteral(".vcf");
        HoteEnregistreur hote;
        LancerConversion(p, etat, hote, Moment);
        return Arbre(tmp.filePath(QStringLiteral("VCards")));
    }

    QTemporaryDir tmp;
};

TEST_F(Homonymes, MelsDifferents_UneCarteChacun) {
    const auto cartes = Cartes(Responsable("MARTIN", "Marie", "1 rue A", "marie@a.fr", "Léa") +
                               Responsable("MARTIN", "Marie", "2 rue B", "marie@b.fr", "Tom"));
    ASSERT_EQ(cartes.size(), 2u);
    EXPECT_TRUE(cartes.at(QStringLiteral("MARTIN Marie.vcf")).contains("marie@a.fr"));
    EXPECT_TRUE(cartes.at(QStringLiteral("MARTIN Marie (2).vcf")).contains("marie@b.fr"));
}

TEST_F(Homonymes, SansMelAdressesDifferentes_UneCarteChacun) {
    const auto cartes = Cartes(Responsable("MARTIN", "Marie", "1 rue A", "", "Léa") +
                               Responsable("MARTIN", "Marie", "2 rue B", "", "Tom") +
                               Responsable("MARTIN", "Marie", "3 rue C", "", "Zoé"));
    ASSERT_EQ(cartes.size(), 3u);
    EXPECT_TRUE(cartes.at(QStringLiteral("MARTIN Marie.vcf")).contains("1 rue A"));
    EXPECT_TRUE(cartes.at(QStringLiteral("MARTIN Marie (2).vcf")).contains("2 rue B"));
    EXPECT_TRUE(cartes.at(QStringLiteral("MARTIN Marie (3).vcf")).contains("3 rue C"));
}

// The same parent on two rows, whatever the letter case of the name or the e-mail, keeps
// one card, which names both children; the first row's texts stay.
TEST_F(Homonymes, MemeParentSurDeuxLignes_UneCarteQuiNommeChaqueEnfant) {
    const auto cartes = Cartes(Responsable("MARTIN", "Marie", "1 rue A", "marie@a.fr", "Lea") +
                               Responsable("Martin", "MARIE", "1 rue A", "Marie@A.fr", "Tom"));
    ASSERT_EQ(cartes.size(), 1u);
    const QByteArray& carte = cartes.at(QStringLiteral("MARTIN Marie.vcf"));
    EXPECT_TRUE(carte.contains("\r\nEMAIL;PREF=1:marie@a.fr\r\n")) << carte.toStdString();
    // the children as the responsables rows list them, one row after the other
    EXPECT_TRUE(carte.contains(
        "\r\nNOTE:MARTIN Lea (CP) *   () *   () * Martin Tom (CP) *   () *   ()\r\n"))
        << carte.toStdString();
}

// One contact per parent in per-class books: the parent's one card names every child of
// every class.
TEST(RegroupesParClasse, UneCarteQuiNommeChaqueEnfant) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ParametresRun p;
    p.source = QDir::toNativeSeparators(tmp.filePath(QStringLiteral("fratries.csv")));
    ASSERT_TRUE(QFile::copy(DonneeConversion(QStringLiteral("fratries.csv")), p.source));
    p.destination = QDir::toNativeSeparators(tmp.path());
    p.parClasse = true;
    p.regrouper = true;
    p.encodage = Encodage::Utf8;
    EtatRun etat;
    etat.outDir = p.destination;
    etat.extension = QStringLiteral(".vcf");
    HoteEnregistreur hote;
    LancerConversion(p, etat, hote, Moment);
    const QByteArray carte = LireOctets(tmp.filePath(QStringLiteral("VCards/MOREAU Julie.vcf")));
    EXPECT_TRUE(carte.contains("MOREAU L\xe9o (CE2 B)")) << carte.toStdString();
    EXPECT_TRUE(carte.contains("MOREAU Zo\xe9 (CP A)")) << carte.toStdString();
    // each class book keeps its own contact
    EXPECT_FALSE(LireOctets(tmp.filePath(QStringLiteral("CP A.vcf"))).contains("(CE2 B)"));
}

} // namespace
} // namespace onde
