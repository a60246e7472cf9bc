// Whole runs on fixture extractions: the produced books and cards are compared byte
// for byte with expected files written by hand; the host records messages and button
// states.

#include "essai_conversion.h"

#include "books/ldif.h"
#include "books/liste_sans_mel.h"
#include "books/options.h"
#include "conversion/conversion.h"
#include "conversion/extraction_lue.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"
#include "conversion/verification.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace onde {
namespace {

using namespace essai;

const QString Attendu = QStringLiteral(ONDE_TEST_DATA "/conversion/attendu/");

const QString Echec = QStringLiteral("Erreur à l'encodage du fichier ");

void ComparerDossiers(const QString& attendu, const QString& obtenu) {
    const auto a = Arbre(attendu);
    const auto o = Arbre(obtenu);
    QStringList nomsA, nomsO;
    for (const auto& [nom, _] : a)
        nomsA << nom;
    for (const auto& [nom, _] : o)
        nomsO << nom;
    ASSERT_EQ(nomsA, nomsO) << obtenu.toStdString();
    for (const auto& [nom, octets] : a)
        EXPECT_EQ(octets, o.at(nom)) << nom.toStdString() << ": " << Difference(octets, o.at(nom));
}

// A run in a temporary folder: the source is copied there, the book is written there.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        ancienCourant = QDir::currentPath();
        etat.outDir = dossier.path();
        etat.extension = QStringLiteral(".ldif");
        p.encodage = Encodage::Utf8;
    }
    void TearDown() override { QDir::setCurrent(ancienCourant); }

    // in the platform's own form, as the window and onde2carnet hand them over
    QString Chemin(const QString& nom) const {
        return QDir::toNativeSeparators(dossier.filePath(nom));
    }

    void Source(const QString& fixture) {
        p.source = Chemin(fixture);
        QFile::remove(p.source);
        ASSERT_TRUE(QFile::copy(DonneeConversion(fixture), p.source));
    }

    ResultatRun Lancer() { return LancerConversion(p, etat, hote, Moment); }

    // One book per class, in the folder `nom`, made here; its path.
    QString ParClasse(const QString& nom) {
        const QString sortie = Chemin(nom);
        EXPECT_TRUE(QDir().mkpath(sortie));
        etat.outDir = sortie;
        p.destination = sortie;
        p.parClasse = true;
        return sortie;
    }

    // Runs and returns the message of the failure, or nothing.
    std::optional<QString> LancerEchec() {
        try {
            Lancer();
        } catch (const Erreur& e) {
            return e.message();
        }
        return std::nullopt;
    }

    QTemporaryDir dossier;
    QString ancienCourant;
    ParametresRun p;
    EtatRun etat;
    HoteEnregistreur hote;
};

// --- Whole conversions against expected files --------------------------------------

struct CasConversion {
    const char* nom;
    const char* source;
    const char* destination;
    bool garderSansMél;
    bool liste;
    TailleCarnet taille;
    bool nomEnfant;
    const char* attendu;         // expected book under attendu/
    const char* cartesAttendues; // expected VCards folder under attendu/, or empty
    const char* bilan;
    bool melsInfructueux;
};

class Conversion_ : public Run, public ::testing::WithParamInterface<CasConversion> {};

constexpr TailleCarnet Complet = TailleCarnet::Complet;
constexpr TailleCarnet Minimal = TailleCarnet::Minimal;

TEST_P(Conversion_, LivreLesFichiersAttendus) {
    const CasConversion& c = GetParam();
    Source(QString::fromUtf8(c.source));
    p.destination = Chemin(QString::fromUtf8(c.destination));
    p.garderSansMél = c.garderSansMél;
    p.listeDiffusion = c.liste;
    p.fiche.taille = c.taille;
    p.fiche.nomEnfant = c.nomEnfant;

    const ResultatRun bilan = Lancer();

    EXPECT_EQ(bilan.issue, IssueRun::Terminee);
    const QByteArray attendu = LireOctets(Attendu + QString::fromUtf8(c.attendu));
    const QByteArray obtenu = LireOctets(p.destination);
    EXPECT_EQ(attendu, obtenu) << Difference(attendu, obtenu);

    const QString cartes = Chemin(QStringLiteral("VCards"));
    if (*c.cartesAttendues)
        ComparerDossiers(Attendu + QString::fromUtf8(c.cartesAttendues), cartes);
    else
        EXPECT_FALSE(QFileInfo::exists(cartes));

    QStringList messages{QString::fromUtf8(c.bilan)};
    if (c.melsInfructueux)
        messages << MessageMelsInfructueux();
    EXPECT_EQ(hote.messages, messages);
}

INSTANTIATE_TEST_SUITE_P(
    Run, Conversion_,
    ::testing::Values(
        CasConversion{"responsables_ldif_minimal", "responsables.csv", "carnet.ldif", false, false,
                      Minimal, false, "responsables_minimal.ldif", "",
                      "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                      "importées dans le carnet d'adresses.\n1 fiche(s) sans mél non pas été "
                      "conservée(s).",
                      false},
        CasConversion{"responsables_vcf_complet", "responsables.csv", "carnet.vcf", true, false,
                      Complet, false, "responsables_complet.vcf", "responsables_complet_VCards",
                      "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                      "importées dans le carnet d'adresses.\n1 fiche(s) sans mél ont également "
                      "été ajoutée(s) !",
                      false},
        CasConversion{"responsables_liste", "responsables.csv", "carnet.ldif", true, true, Minimal,
                      false, "responsables_liste.ldif", "",
                      "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                      "importées dans le carnet d'adresses.\n1 fiche(s) sans mél ont également "
                      "été ajoutée(s) !",
                      false},
        CasConversion{"repartis_liste_complet", "eleves_repartis.csv", "carnet.ldif", false, true,
                      Complet, false, "eleves_repartis_liste.ldif", "",
                      "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                      "importées dans le carnet d'adresses.\n1 fiche(s) sans mél non pas été "
                      "conservée(s).",
                      false},
        CasConversion{"non_repartis_suites_enfant", "eleves_non_repartis.csv", "carnet.ldif", true,
                      true, Minimal, true, "eleves_non_repartis_enfant.ldif", "",
                      "Traitement terminé.\n\n6 contacts trouvés : \n5 fiche(s) avec mél "
                      "importées dans le carnet d'adresses.\n1 fiche(s) sans mél ont également "
                      "été ajoutée(s) !",
                      false},
        // names that Windows-1252 cannot hold stay whole in a UTF-8 book; the cards, in
        // the ANSI code page, get their substitutes
        CasConversion{"hors_ansi_ldif", "hors_ansi.csv", "carnet.ldif", false, true, Complet, false,
                      "../hors_ansi/carnet_complet_liste.ldif", "",
                      "Traitement terminé.\n\n3 contacts trouvés : tous les contacts ont une "
                      "adresse électronique.",
                      false},
        CasConversion{"hors_ansi_vcard", "hors_ansi.csv", "carnet.vcf", false, false, Minimal,
                      false, "../hors_ansi/carnet_minimal.vcf", "../hors_ansi/VCards",
                      "Traitement terminé.\n\n3 contacts trouvés : tous les contacts ont une "
                      "adresse électronique.",
                      false},
        // the same extraction saved again as UTF-8 without a mark, as spreadsheets do
        CasConversion{"utf8_sans_marque_ldif", "hors_ansi_sans_bom.csv", "carnet.ldif", false, true,
                      Complet, false, "../hors_ansi/carnet_complet_liste.ldif", "",
                      "Traitement terminé.\n\n3 contacts trouvés : tous les contacts ont une "
                      "adresse électronique.",
                      false},
        CasConversion{"utf8_sans_marque_vcard", "hors_ansi_sans_bom.csv", "carnet.vcf", false,
                      false, Minimal, false, "../hors_ansi/carnet_minimal.vcf",
                      "../hors_ansi/VCards",
                      "Traitement terminé.\n\n3 contacts trouvés : tous les contacts ont une "
                      "adresse électronique.",
                      false},
        CasConversion{"noms_de_carte_surs", "noms_interdits.csv", "carnet.vcf", false, false,
                      Minimal, false, "noms_interdits.vcf", "noms_interdits_VCards",
                      "Traitement terminé.\n\n1 contacts trouvés : tous les contacts ont une "
                      "adresse électronique.",
                      false}),
    [](const auto& info) { return std::string(info.param.nom); });

class HorsAnsiParClasse : public Run, public ::testing::WithParamInterface<const char*> {};

// With a mark or without: the class names and the books are the same.
TEST_P(HorsAnsiParClasse, NomsEntiersDansChaqueCarnet) {
    Source(QString::fromUtf8(GetParam()));
    const QString sortie = ParClasse(QStringLiteral("classes"));
    p.listeDiffusion = true;
    const ResultatRun bilan = Lancer();
    EXPECT_EQ(bilan.issue, IssueRun::Terminee);
    EXPECT_EQ(bilan.contactsTrouvés, 4);
    EXPECT_TRUE(MemesArbres(sortie, DonneeConversion(QStringLiteral("hors_ansi/par_classe"))));
}

INSTANTIATE_TEST_SUITE_P(Run, HorsAnsiParClasse,
                         ::testing::Values("hors_ansi_repartis.csv",
                                           "hors_ansi_repartis_sans_bom.csv"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "AvecMarque" : "SansMarque");
                         });

TEST_F(Run, ToutSansMelEtRienGarde_CarnetVideEtSecondMessage) {
    Source(QStringLiteral("sans_mel.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    const ResultatRun bilan = Lancer();
    EXPECT_EQ(bilan.contactsTrouvés, 1);
    EXPECT_EQ(bilan.contactsSansMél, 1);
    EXPECT_EQ(LireOctets(p.destination), QByteArray());
    EXPECT_EQ(hote.messages,
              (QStringList{QStringLiteral("Traitement terminé.\n\n1 contacts trouvés : \n0 "
                                          "fiche(s) avec mél importées dans le carnet "
                                          "d'adresses.\n1 fiche(s) sans mél non pas été "
                                          "conservée(s)."),
                           MessageMelsInfructueux()}));
}

// --- Messages --------------------------------------------------------------------------

struct CasBilan {
    qint32 trouvés;
    qint32 sansMél;
    bool garder;
    const char* texte;
};

class Bilan : public ::testing::TestWithParam<CasBilan> {};

TEST_P(Bilan, Texte) {
    const CasBilan& c = GetParam();
    EXPECT_EQ(MessageBilan(c.trouvés, c.sansMél, c.garder), QString::fromUtf8(c.texte));
}

INSTANTIATE_TEST_SUITE_P(
    Run, Bilan,
    ::testing::Values(
        CasBilan{12, 0, false,
                 "Traitement terminé.\n\n12 contacts trouvés : tous les contacts ont une adresse "
                 "électronique."},
        CasBilan{2000, 0, true,
                 "Traitement terminé.\n\n2000 contacts trouvés : tous les contacts ont une "
                 "adresse électronique."},
        CasBilan{5, 5, false,
                 "Traitement terminé.\n\n5 contacts trouvés : \n0 fiche(s) avec mél importées "
                 "dans le carnet d'adresses.\n5 fiche(s) sans mél non pas été conservée(s)."},
        CasBilan{5, 2, true,
                 "Traitement terminé.\n\n5 contacts trouvés : \n3 fiche(s) avec mél importées "
                 "dans le carnet d'adresses.\n2 fiche(s) sans mél ont également été "
                 "ajoutée(s) !"}));

// --- What ends a run early -------------------------------------------------------------

// A run that finds no contact publishes nothing: the books, the class books, the cards and
// the backups there stay byte for byte, no empty book is made, no backup; the message's
// details name what was left as it was.
struct CasSansContact {
    const char* nom;
    QByteArray extraction;
    const char* carnet; // the single book, or empty for one book per class
    const char* extension;
    bool copie;
    bool regrouper;
    bool existants; // earlier books, backups and cards
    qint32 vides;   // blank records met
};

void PrintTo(const CasSansContact& cas, std::ostream* flux) {
    *flux << cas.nom;
}

// Pupils in CP and CE1 whose two responsables are left blank: classes, and no contact.
QByteArray RepartisBlancs() {
    QByteArray octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    for (const char* classe : {"CP", "CE1", "CP"})
        octets += QByteArray("PETIT;Lina;CP;C2;;") + classe +
                  ";01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;"
                  ";;2 rue Neuve;69002 LYON;0601020304;;;;;;;;;;;;;;;;\r\n";
    return octets;
}

class SansContact : public Run, public ::testing::WithParamInterface<CasSansContact> {};

TEST_P(SansContact, RienNEstPublie) {
    const CasSansContact& c = GetParam();
    p.source = Chemin(QStringLiteral("extraction.csv"));
    ASSERT_TRUE(EcrireOctets(p.source, c.extraction));
    const QString sortie = Chemin(QStringLiteral("carnets"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    etat.outDir = sortie;
    etat.extension = QLatin1String(c.extension);
    p.parClasse = !*c.carnet;
    p.destination =
        p.parClasse ? sortie : QDir::toNativeSeparators(sortie + u'/' + QLatin1String(c.carnet));
    p.copie = c.copie;
    p.regrouper = c.regrouper;
    p.listeDiffusion = true;
    p.listeSansMél = true;
    p.garderSansMél = true;
    if (c.existants) {
        const QStringList carnets = p.parClasse
                                        ? QStringList{QStringLiteral("CP"), QStringLiteral("CE1")}
                                        : QStringList{QFileInfo(p.destination).completeBaseName()};
        for (const QString& nom : carnets) {
            const QString carnet = QDir(sortie).filePath(nom + QLatin1String(c.extension));
            ASSERT_TRUE(EcrireOctets(carnet, "ancien carnet " + nom.toUtf8() + "\r\n"));
            ASSERT_TRUE(EcrireOctets(carnet + QStringLiteral("__20261213_080000.bak"),
                                     "sauvegarde d'hier\r\n"));
        }
        ASSERT_TRUE(QDir(sortie).mkdir(QStringLiteral("VCards")));
        ASSERT_TRUE(EcrireOctets(QDir(sortie).filePath(QStringLiteral("VCards/PETIT Lina.vcf")),
                                 "BEGIN:VCARD\r\nFN:ancienne\r\nEND:VCARD\r\n"));
    }
    const auto avant = Arbre(dossier.path());

    const ResultatRun bilan = Lancer();

    EXPECT_EQ(bilan.issue, IssueRun::AucunContact);
    EXPECT_EQ(hote.messages, QStringList{MessageAucunContact()});
    const QString laisses =
        p.parClasse ? QStringLiteral("Les carnets des classes du dossier « %1 » ont été laissés "
                                     "tels qu'ils étaient.")
                          .arg(sortie)
        : c.existants
            ? QStringLiteral("Le carnet « %1 » a été laissé tel qu'il était.").arg(p.destination)
            : QStringLiteral("Le carnet « %1 » n'a pas été créé.").arg(p.destination);
    EXPECT_EQ(bilan.carnetsLaissés, laisses);
    EXPECT_EQ(bilan.carnets, QStringList());
    EXPECT_EQ(bilan.dossierCartes, QString());
    EXPECT_TRUE(bilan.sansMél.empty());
    EXPECT_EQ(bilan.fichesVides, c.vides);
    EXPECT_EQ(Arbre(dossier.path()), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Run, SansContact,
    ::testing::Values(
        CasSansContact{"Ldif", EnteteAnsi(TypeExtraction::ExtractionResponsables), "carnet.ldif",
                       ".ldif", false, false, true, 0},
        CasSansContact{"LdifCopie", EnteteAnsi(TypeExtraction::ExtractionResponsables),
                       "carnet.ldif", ".ldif", true, false, true, 0},
        CasSansContact{"LdifAbsent", EnteteAnsi(TypeExtraction::ElevesRepartis), "carnet.ldif",
                       ".ldif", true, false, false, 0},
        CasSansContact{"NonRepartis", EnteteAnsi(TypeExtraction::ElevesNonRepartis), "carnet.ldif",
                       ".ldif", true, false, true, 0},
        CasSansContact{"VCard", EnteteAnsi(TypeExtraction::ExtractionResponsables), "carnet.vcf",
                       ".vcf", false, false, true, 0},
        CasSansContact{"VCardCopieBlancs", RepartisBlancs(), "carnet.vcf", ".vcf", true, false,
                       true, 6},
        CasSansContact{"ParClasse", EnteteAnsi(TypeExtraction::ElevesRepartis), "", ".ldif", false,
                       false, true, 0},
        CasSansContact{"ParClasseCopieBlancs", RepartisBlancs(), "", ".ldif", true, false, true, 6},
        CasSansContact{"ParClasseVCardBlancs", RepartisBlancs(), "", ".vcf", true, false, true, 6},
        CasSansContact{"Regrouper", RepartisBlancs(), "carnet.ldif", ".ldif", true, true, true, 6},
        CasSansContact{"RegrouperParClasseVCard", RepartisBlancs(), "", ".vcf", true, true, true,
                       6},
        // one book per class means nothing for responsables
        CasSansContact{"ResponsablesParClasse", Responsables(3), "", ".ldif", true, false, true,
                       0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Run, ExtractionInconnue_MessageEtRienTouche) {
    Source(QStringLiteral("inconnue.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    EcrireOctets(p.destination, "ancien\r\n");
    p.copie = true;
    const ResultatRun bilan = Lancer();
    EXPECT_EQ(bilan.issue, IssueRun::NonReconnue);
    EXPECT_EQ(hote.messages, QStringList{MessageExtractionNonReconnue()});
    EXPECT_EQ(LireOctets(p.destination), QByteArray("ancien\r\n"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(etat.extension, QStringLiteral(".ldif"));
}

TEST_F(Run, EchecDeLaReconnaissance_RemonteTelQuel) {
    Source(QStringLiteral("vide.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    try {
        Lancer();
        FAIL() << "le run aurait dû échouer";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index de liste hors limites (0)"));
    }
    EXPECT_TRUE(hote.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.destination));
}

// One reading for the checks and the run: the books announced are those written.
TEST_F(Run, ExtractionLueUneFois_VerificationsEtRun) {
    Source(QStringLiteral("eleves_repartis.csv"));
    p.destination = dossier.path();
    p.outDir = dossier.path();
    p.dossierCourant = dossier.path();
    p.parClasse = true;
    const qsizetype avant = LecturesDExtraction();
    ExtractionLue extraction = LireExtraction(p.source);
    ASSERT_TRUE(extraction.reconnue());
    EXPECT_EQ(VerifierFiches(p, extraction), std::nullopt);
    const QStringList prevus = CarnetsPrevus(p, extraction);
    const ResultatRun r = onde::LancerConversion(p, std::move(extraction), {}, Moment);
    EXPECT_EQ(LecturesDExtraction() - avant, 1);
    EXPECT_EQ(r.issue, IssueRun::Terminee);
    EXPECT_FALSE(prevus.isEmpty());
    EXPECT_EQ(r.carnets, prevus);
}

// What cannot be read is kept and told where the run would have told it.
TEST_F(Run, ExtractionLue_CeQuiNePeutEtreLu) {
    Source(QStringLiteral("vide.csv"));
    const struct {
        const char* cas;
        QString chemin;
        bool lue;
        const char* echec; // the failure of recognition, or nothing
    } cas[] = {
        {"absente", Chemin(QStringLiteral("absente.csv")), false, nullptr},
        {"un dossier", dossier.path(), false, nullptr},
        {"vide", p.source, true, "Index de liste hors limites (0)"},
        {"inconnue", DonneeConversion(QStringLiteral("inconnue.csv")), true, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const qsizetype avant = LecturesDExtraction();
        const ExtractionLue extraction = LireExtraction(c.chemin);
        EXPECT_EQ(LecturesDExtraction() - avant, c.lue ? 1 : 0);
        EXPECT_FALSE(extraction.reconnue());
        EXPECT_EQ(extraction.type(), TypeExtraction::ExtractionInconnue);
        EXPECT_TRUE(extraction.lignes.empty());
        EXPECT_FALSE(extraction.echecLecture);
        if (!c.echec) {
            EXPECT_FALSE(extraction.echecReconnaissance);
            continue;
        }
        ASSERT_TRUE(extraction.echecReconnaissance);
        try {
            std::rethrow_exception(extraction.echecReconnaissance);
        } catch (const Erreur& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.echec));
        }
    }
}

// --- Extension, outDir -----------------------------------------------------------------

struct CasExtension {
    const char* destination;
    const char* avant;
    const char* apres;
    bool vcard; // vCard entries and cards written
};

class Extension : public Run, public ::testing::WithParamInterface<CasExtension> {};

TEST_P(Extension, PriseDeLaDestination) {
    const CasExtension& c = GetParam();
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QString::fromUtf8(c.destination));
    QDir().mkpath(QFileInfo(p.destination).absolutePath());
    etat.extension = QString::fromUtf8(c.avant);
    Lancer();
    EXPECT_EQ(etat.extension, QString::fromUtf8(c.apres));
    EXPECT_EQ(LireOctets(p.destination).startsWith("BEGIN:VCARD\r\n"), c.vcard);
    EXPECT_EQ(QFileInfo::exists(Chemin(QStringLiteral("VCards"))), c.vcard);
}

INSTANTIATE_TEST_SUITE_P(Run, Extension,
                         ::testing::Values(CasExtension{"CARNET.LDIF", ".vcf", ".ldif", false},
                                           CasExtension{"carnet", ".vcf", ".vcf", true},
                                           CasExtension{"carnet", ".ldif", ".ldif", false},
                                           CasExtension{"notes.txt", ".ldif", ".txt", true},
                                           CasExtension{"v1.0/carnet", ".ldif", ".ldif", false}));

TEST_F(Run, ParClasse_LeDossierNeDonnePasLExtension) {
    Source(QStringLiteral("entete_seule.csv"));
    QDir(dossier.path()).mkdir(QStringLiteral("carnets.old"));
    p.destination = Chemin(QStringLiteral("carnets.old"));
    p.parClasse = true;
    etat.extension = QStringLiteral(".vcf");
    Lancer();
    EXPECT_EQ(etat.extension, QStringLiteral(".vcf"));
}

class DossierDeSortie : public Run, public ::testing::WithParamInterface<const char*> {};

TEST_P(DossierDeSortie, AbsentOuVide_DossierCourant) {
    QTemporaryDir courant;
    ASSERT_TRUE(QDir::setCurrent(courant.path()));
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("carnet.vcf"));
    etat.extension = QStringLiteral(".vcf");
    etat.outDir = QString::fromUtf8(GetParam());
    Lancer();
    EXPECT_EQ(etat.outDir, QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_TRUE(QFileInfo::exists(courant.filePath(QStringLiteral("VCards/DURAND Hélène.vcf"))));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("VCards"))));
}

INSTANTIATE_TEST_SUITE_P(Run, DossierDeSortie, ::testing::Values("", "/nulle/part/h3"));

// The cards' folder comes with the first card: a run that writes no contact makes none.
TEST_F(Run, AucunContactEcrit_PasDeDossierDeCartes) {
    Source(QStringLiteral("sans_mel.csv"));
    p.destination = Chemin(QStringLiteral("carnet.vcf"));
    etat.extension = QStringLiteral(".vcf");
    etat.outDir = dossier.path();
    Lancer();
    EXPECT_EQ(etat.outDir, dossier.path());
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("VCards"))));
}

// --- Failures --------------------------------------------------------------------------

// A failed run shows no information message: only its failure.
void AttendreAucunMessage(const HoteEnregistreur& hote) {
    EXPECT_TRUE(hote.messages.isEmpty()) << hote.messages.join(u'|').toStdString();
}

// The card of the first contact cannot be made: its name is taken by a folder, or
// the VCards folder by a file.
class CarteImpossible : public Run, public ::testing::WithParamInterface<bool> {};

TEST_P(CarteImpossible, UnSeulMessageEtToutCommeAvant) {
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("carnet.vcf"));
    etat.extension = QStringLiteral(".vcf");
    p.copie = true;
    EcrireOctets(p.destination, "ancien\r\n");
    if (GetParam())
        ASSERT_TRUE(QDir(dossier.path()).mkpath(QStringLiteral("VCards/DURAND Hélène.vcf")));
    else
        EcrireOctets(Chemin(QStringLiteral("VCards")), "un fichier");
    const auto avant = Arbre(dossier.path());

    EXPECT_EQ(LancerEchec(), Echec + p.source);
    AttendreAucunMessage(hote);
    // No half-written book, no backup left: the backup made before is put back.
    EXPECT_EQ(Arbre(dossier.path()), avant);
}

INSTANTIATE_TEST_SUITE_P(Run, CarteImpossible, ::testing::Bool());

TEST_F(Run, CarnetDansUnDossierAbsent_UnSeulMessage) {
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("absent/carnet.ldif"));
    EXPECT_EQ(LancerEchec(), Echec + p.source);
    EXPECT_TRUE(hote.messages.isEmpty());
    AttendreAucunMessage(hote);
    EXPECT_FALSE(QFileInfo::exists(p.destination));
}

// An existing book that cannot be replaced (immutable), with or without a backup asked
// for: the run fails and the book stays as it was.
class CarnetImmuable : public Run, public ::testing::WithParamInterface<bool> {};

TEST_P(CarnetImmuable, UnSeulMessageEtCarnetIntact) {
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    p.copie = GetParam();
    EcrireOctets(p.destination, "ancien\r\n");
    std::optional<QString> message;
    {
        const Immuable verrou(p.destination);
        if (!verrou.ok())
            GTEST_SKIP() << "chattr +i refusé (il faut être root sur un système de fichiers qui "
                            "le permet)";
        message = LancerEchec();
    }
    EXPECT_EQ(message, Echec + p.source);
    AttendreAucunMessage(hote);
    EXPECT_EQ(LireOctets(p.destination), QByteArray("ancien\r\n"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Run, CarnetImmuable, ::testing::Bool());

TEST_F(Run, EchecDuTraitementDUneLigne_UnSeulMessage) {
    // A second line without separator after a continuation line is an ordinary row,
    // too short for its kind.
    p.source = Chemin(QStringLiteral("non_repartis.csv"));
    QByteArray octets = LireOctets(DonneeConversion(QStringLiteral("eleves_non_repartis.csv")));
    octets += "DUPONT Jean\r\n";
    EcrireOctets(p.source, octets);
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    EcrireOctets(p.destination, "ancien\r\n");
    EXPECT_EQ(LancerEchec(), Echec + p.source);
    AttendreAucunMessage(hote);
    // The rows before the bad line were written, but the book is not published: the old
    // one stays, and no temporary file.
    EXPECT_EQ(LireOctets(p.destination), QByteArray("ancien\r\n"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("carnet.ldif"), QStringLiteral("non_repartis.csv")}));
}

// The disk fills up while the book is published with its list at its head: the old book
// stays whole, with or without a backup asked for.
class PublicationImpossible : public Run, public ::testing::WithParamInterface<bool> {};

TEST_P(PublicationImpossible, LAncienCarnetResteEntier) {
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    p.listeDiffusion = true;
    p.garderSansMél = true;
    // A first run gives the size of the book: room for all of it but its last byte.
    Lancer();
    const qint64 taille = QFileInfo(p.destination).size() - 1;
    p.copie = GetParam();
    EcrireOctets(p.destination, "ancien\r\n");
    hote = HoteEnregistreur();
    {
        const PanneEcriture disquePlein(taille);
        EXPECT_EQ(LancerEchec(), Echec + p.source);
    }
    AttendreAucunMessage(hote);
    // the backup made is put back
    EXPECT_EQ(LireOctets(p.destination), QByteArray("ancien\r\n"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Run, PublicationImpossible, ::testing::Bool());

// A run that fails part-way (a row too short, after rows already written): every book
// stays as it was, a backup made is put back; no temporary file remains.
struct CasEchecEnRoute {
    const char* nom;
    bool parClasse;
    bool copie;
};

class EchecEnRoute : public Run, public ::testing::WithParamInterface<CasEchecEnRoute> {};

TEST_P(EchecEnRoute, RienDeMoitieFait) {
    const CasEchecEnRoute& c = GetParam();
    p.source = Chemin(QStringLiteral("extraction.csv"));
    EcrireOctets(p.source, LireOctets(DonneeConversion(QStringLiteral("eleves_repartis.csv"))) +
                               "PETIT;Lou;CP;C2;;CP\r\n");
    const QString sortie = Chemin(QStringLiteral("sortie"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    etat.outDir = sortie;
    p.parClasse = c.parClasse;
    p.copie = c.copie;
    p.listeDiffusion = true;
    const QStringList carnets =
        c.parClasse ? QStringList{QStringLiteral("CE1_CE2.ldif"), QStringLiteral("CP.ldif")}
                    : QStringList{QStringLiteral("carnet.ldif")};
    p.destination = c.parClasse ? sortie : QDir(sortie).filePath(carnets[0]);
    std::map<QString, QByteArray> attendu;
    for (const QString& nom : carnets) {
        const QByteArray ancien = "ancien " + nom.toUtf8() + "\r\n";
        EcrireOctets(QDir(sortie).filePath(nom), ancien);
        attendu[nom] = ancien;
    }

    EXPECT_EQ(LancerEchec(), Echec + p.source);
    AttendreAucunMessage(hote);
    EXPECT_TRUE(hote.messages.isEmpty());
    EXPECT_EQ(Arbre(sortie), attendu);
}

INSTANTIATE_TEST_SUITE_P(Run, EchecEnRoute,
                         ::testing::Values(CasEchecEnRoute{"CarnetUnique", false, false},
                                           CasEchecEnRoute{"CarnetUniqueAvecCopie", false, true},
                                           CasEchecEnRoute{"ParClasse", true, false},
                                           CasEchecEnRoute{"ParClasseAvecCopie", true, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The disk fills up while the class books are written: every byte is on the disk before
// any book takes its place, so none does.
TEST_F(Run, PublicationParClasseImpossible_AucunCarnetPublie) {
    Source(QStringLiteral("eleves_repartis.csv"));
    const QString sortie = ParClasse(QStringLiteral("sortie"));
    p.listeDiffusion = true;
    p.garderSansMél = true;
    // A first run gives the books. The first has its list, the second has no member,
    // hence no list: room for the first whole, for half of the second.
    Lancer();
    const QByteArray premier = LireOctets(QDir(sortie).filePath(QStringLiteral("CE1_CE2.ldif")));
    const QByteArray second = LireOctets(QDir(sortie).filePath(QStringLiteral("CP.ldif")));
    ASSERT_TRUE(premier.startsWith("dn: cn=liste_CE1_CE2\r\n"));
    ASSERT_FALSE(second.contains("groupOfNames"));
    const qint64 permis = premier.size() + second.size() / 2;
    EcrireOctets(QDir(sortie).filePath(QStringLiteral("CE1_CE2.ldif")), "ancien CE1\r\n");
    EcrireOctets(QDir(sortie).filePath(QStringLiteral("CP.ldif")), "ancien CP\r\n");
    hote = HoteEnregistreur();
    {
        const PanneEcriture disquePlein(permis);
        EXPECT_EQ(LancerEchec(), Echec + p.source);
    }
    const std::map<QString, QByteArray> attendu = {
        {QStringLiteral("CE1_CE2.ldif"), "ancien CE1\r\n"},
        {QStringLiteral("CP.ldif"), "ancien CP\r\n"},
    };
    EXPECT_EQ(Arbre(sortie), attendu);
}

// The second class book cannot take its place (immutable) once the first has: the first is
// put back as it was (true), or goes when it was new (false).
class PublicationInterrompue : public Run, public ::testing::WithParamInterface<bool> {};

TEST_P(PublicationInterrompue, LePremierCarnetEstRemis) {
    Source(QStringLiteral("eleves_repartis.csv"));
    const QString sortie = ParClasse(QStringLiteral("sortie"));
    if (GetParam())
        EcrireOctets(QDir(sortie).filePath(QStringLiteral("CE1_CE2.ldif")), "ancien CE1\r\n");
    const QString second = QDir(sortie).filePath(QStringLiteral("CP.ldif"));
    EcrireOctets(second, "ancien CP\r\n");
    const auto avant = Arbre(sortie);
    {
        const Immuable verrou(second);
        if (!verrou.ok())
            GTEST_SKIP() << "chattr +i refusé (il faut être root sur un système de fichiers qui "
                            "le permet)";
        EXPECT_EQ(LancerEchec(), Echec + p.source);
    }
    AttendreAucunMessage(hote);
    EXPECT_EQ(Arbre(sortie), avant);
}

INSTANTIATE_TEST_SUITE_P(Run, PublicationInterrompue, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "PremierRemplace" : "PremierNouveau");
});

// --- Backups ---------------------------------------------------------------------------

TEST_F(Run, DeuxRunsDansLaMemeSeconde_DeuxSauvegardes) {
    Source(QStringLiteral("responsables.csv"));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    p.copie = true;
    EcrireOctets(p.destination, "premier\r\n");
    Lancer();
    const QByteArray apresPremier = LireOctets(p.destination);
    Lancer();
    Lancer();

    const QString base = p.destination + QStringLiteral("__20261214_090507");
    EXPECT_EQ(LireOctets(base + QStringLiteral(".bak")), QByteArray("premier\r\n"));
    EXPECT_EQ(LireOctets(base + QStringLiteral("_2.bak")), apresPremier);
    EXPECT_EQ(LireOctets(base + QStringLiteral("_3.bak")), apresPremier);
    EXPECT_EQ(LireOctets(p.destination),
              LireOctets(Attendu + QStringLiteral("responsables_minimal.ldif")));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 5);
}

TEST_F(Run, SauvegardeImpossible_EchecEtCarnetIntact) {
    const PetitDisque disque("256k");
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    Source(QStringLiteral("responsables.csv"));
    p.destination = disque.chemin(QStringLiteral("carnet.ldif"));
    p.copie = true;
    EcrireOctets(p.destination, "premier\r\n");
    ASSERT_TRUE(disque.lectureSeule());
    EXPECT_EQ(LancerEchec(), Echec + p.source);
    AttendreAucunMessage(hote);
    EXPECT_EQ(LireOctets(p.destination), QByteArray("premier\r\n"));
}

} // namespace
} // namespace onde

namespace onde {
namespace {

// --- The examples shipped with the program ---------------------------------------------

struct CasExemple {
    const char* fichier;
    int type;
};

class Exemple : public Run, public ::testing::WithParamInterface<CasExemple> {};

TEST_P(Exemple, SeConvertitSansPerte) {
    p.source = QStringLiteral(ONDE_EXAMPLES "/") + QString::fromUtf8(GetParam().fichier);
    for (const char* extension : {".ldif", ".vcf"}) {
        p.destination = Chemin(QStringLiteral("carnet") + QString::fromUtf8(extension));
        p.garderSansMél = true;
        EXPECT_EQ(int(TypeFichier(p.source).type), GetParam().type);
        const ResultatRun bilan = Lancer();
        EXPECT_EQ(bilan.issue, IssueRun::Terminee);
        EXPECT_GE(bilan.contactsTrouvés, 30);
        EXPECT_GT(bilan.contactsSansMél, 0);
        const QString carnet = QString::fromUtf8(LireOctets(p.destination));
        EXPECT_FALSE(carnet.contains(QChar::ReplacementCharacter));
        const QString debut = QString::fromUtf8(extension[1] == 'l' ? "dn: cn=" : "BEGIN:VCARD");
        EXPECT_EQ(carnet.count(debut), bilan.contactsTrouvés);
    }
}

INSTANTIATE_TEST_SUITE_P(Run, Exemple,
                         ::testing::Values(CasExemple{"responsables.csv", 0},
                                           CasExemple{"eleves_repartis.csv", 1},
                                           CasExemple{"eleves_non_repartis.csv", 2}));

} // namespace
} // namespace onde

namespace onde {
namespace {

// Large files are written by several threads, lot by lot: the books, their lists, the
// counts and the failures are those of one thread, whatever the kind and the mode.
struct CasFils {
    const char* nom;
    TypeExtraction type;
    bool parClasse;
    bool ligneFautive; // a row too short, deep inside the file
};

class PlusieursFils : public Run, public ::testing::WithParamInterface<CasFils> {};

QByteArray GrandeExtraction(TypeExtraction type, bool ligneFautive) {
    QByteArray octets = EnteteAnsi(type);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray k = QByteArray::number(i);
        if (ligneFautive && i == 15000)
            octets += "M.;TROP;COURT\r\n";
        switch (type) {
        case TypeExtraction::ExtractionResponsables:
            octets += "M.;;MARTIN" + k + ";Paul;1 rue des Lilas;69001;LYON;FRANCE;" +
                      (i % 7 ? "paul" + k + "@exemple.fr" : QByteArray()) +
                      ";;0401020304;;0601020304;;;MARTIN;L\xe9o;01/02/2019;CP;;;;;;;;;;;\r\n";
            break;
        case TypeExtraction::ElevesRepartis:
            octets += "PETIT;Lina" + k + ";CP;C2;;CLASSE" + QByteArray::number(i % 5) +
                      ";01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;PETIT;Anne" + k +
                      ";2 rue Neuve;69002 LYON;0601020304;" +
                      (i % 3 ? "anne" + k + "@exemple.fr" : QByteArray()) +
                      ";PETIT;Marc;2 rue Neuve;69002 LYON;0601020305;;;;;;;;;;;\r\n";
            break;
        default:
            octets += "DUVAL;Jade" + k +
                      ";CP;C2;01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;"
                      "1 rue Haute;69001;LYON;FRANCE;;;;;Admis;\"DUVAL Marie" +
                      k + " 0601020304 marie" + k + "@exemple.fr" + (i % 2 ? "\"" : "") + "\r\n";
            if (i % 2 == 0)
                octets += "DUVAL Paul 0601020305\"\r\n";
        }
    }
    return octets;
}

TEST_P(PlusieursFils, MemesCarnetsQuAvecUnSeul) {
    const CasFils& c = GetParam();
    p.source = Chemin(QStringLiteral("extraction.csv"));
    EcrireOctets(p.source, GrandeExtraction(c.type, c.ligneFautive));
    p.parClasse = c.parClasse;
    p.listeDiffusion = true;
    p.garderSansMél = true;
    p.fiche.taille = TailleCarnet::Complet;
    p.listeSansMél = true;

    std::map<QString, QByteArray> arbres[2];
    std::optional<QString> echecs[2];
    QStringList messages[2];
    QByteArray listesSansMél[2];
    for (const int fils : {1, 4}) {
        const QString sortie = Chemin(QStringLiteral("sortie%1").arg(fils));
        ASSERT_TRUE(QDir().mkpath(sortie));
        etat.outDir = sortie;
        p.destination = c.parClasse ? sortie : QDir(sortie).filePath(QStringLiteral("carnet.ldif"));
        hote = HoteEnregistreur();
        p.fils = fils;
        echecs[fils == 4] = LancerEchec();
        messages[fils == 4] = hote.messages;
        listesSansMél[fils == 4] = OctetsListeSansMél(hote.sansMél);
        arbres[fils == 4] = Arbre(sortie);
    }
    EXPECT_EQ(echecs[0].has_value(), c.ligneFautive);
    EXPECT_EQ(echecs[0], echecs[1]);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_TRUE(MemesOctets(listesSansMél[0], listesSansMél[1]));
    EXPECT_EQ(arbres[0].size(), arbres[1].size());
    for (const auto& [nom, octets] : arbres[0]) {
        EXPECT_TRUE(MemesOctets(arbres[1][nom], octets)) << nom.toStdString();
    }
    if (!c.ligneFautive) {
        EXPECT_FALSE(arbres[0].empty());
    }
}

// A disk that fills up while lots are written side by side: the run's one failure, the
// books as they were, nothing left beside them, at every point of the book.
TEST_F(Run, PlusieursFils_DisquePleinLesCarnetsRestentCommeIlsEtaient) {
    p.source = Chemin(QStringLiteral("extraction.csv"));
    EcrireOctets(p.source, GrandeExtraction(TypeExtraction::ExtractionResponsables, false));
    const QString sortie = Chemin(QStringLiteral("sortie"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    etat.outDir = sortie;
    p.destination = QDir(sortie).filePath(QStringLiteral("carnet.ldif"));
    p.listeDiffusion = true;
    p.fils = 4;
    Lancer();
    const qint64 taille = QFileInfo(p.destination).size();
    EcrireOctets(p.destination, "ancien\r\n");
    for (const qint64 permis : {qint64(0), taille / 10, taille / 2, taille - 1}) {
        hote = HoteEnregistreur();
        {
            const PanneEcriture disquePlein(permis);
            EXPECT_EQ(LancerEchec(), Echec + p.source) << permis;
        }
        const std::map<QString, QByteArray> attendu = {
            {QStringLiteral("carnet.ldif"), "ancien\r\n"}};
        EXPECT_EQ(Arbre(sortie), attendu) << permis;
    }
}

// Lots written side by side with the program's own clock, which the threads ask without
// waiting for each other: every entry holds a time of the run.
TEST_F(Run, PlusieursFils_HeureLocaleDansChaqueFiche) {
    p.source = Chemin(QStringLiteral("extraction.csv"));
    EcrireOctets(p.source, GrandeExtraction(TypeExtraction::ExtractionResponsables, false));
    p.destination = Chemin(QStringLiteral("carnet.ldif"));
    p.fils = 4;
    const qint64 avant = HorodatageLDIF(JoursDepuis1899(HeureLocale())).toLongLong();
    LancerConversion(p, etat, hote, HeureLocale);
    const qint64 apres = HorodatageLDIF(JoursDepuis1899(HeureLocale())).toLongLong();
    qsizetype fiches = 0;
    for (const QByteArray& ligne : LireOctets(p.destination).split('\n')) {
        if (!ligne.startsWith("modifytimestamp: "))
            continue;
        ++fiches;
        const qint64 moment = ligne.mid(17).trimmed().toLongLong();
        ASSERT_TRUE(moment >= avant && moment <= apres) << ligne.toStdString();
    }
    EXPECT_GT(fiches, 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Run, PlusieursFils,
    ::testing::Values(
        CasFils{"Responsables", TypeExtraction::ExtractionResponsables, false, false},
        CasFils{"ResponsablesLigneFautive", TypeExtraction::ExtractionResponsables, false, true},
        CasFils{"ParClasse", TypeExtraction::ElevesRepartis, true, false},
        CasFils{"ParClasseLigneFautive", TypeExtraction::ElevesRepartis, true, true},
        CasFils{"NonRepartisAvecSuites", TypeExtraction::ElevesNonRepartis, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
