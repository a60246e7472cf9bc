// One book per class: whole runs on fixture extractions, compared file by file with
// expected books, and the naming rules as tables.

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "conversion/par_classe_interne.h"
#include "essai_conversion.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace onde {
namespace {

using essai::Difference;
using essai::EtatRun;
using essai::HoteEnregistreur;
using essai::LancerConversion;
using essai::LireOctets;

const QString Donnees = QStringLiteral(ONDE_TEST_DATA "/conversion/par_classe/");

QDateTime Moment() {
    return QDateTime(QDate(2026, 12, 14), QTime(8, 30, 0));
}

// The files only: a book may be named ".ldif", hence the hidden ones too.
std::map<QString, QByteArray> Fichiers(const QString& dossier) {
    return essai::Arbre(dossier, false);
}

void Copier(const QString& de, const QString& vers) {
    for (const auto& [nom, octets] : Fichiers(de)) {
        QFile f(vers + QLatin1Char('/') + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(octets), octets.size());
    }
}

// Files the process holds open under `dossier`.
QStringList FichiersOuverts(const QString& dossier) {
    QStringList ouverts;
    const std::string racine = QDir(dossier).canonicalPath().toStdString();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const auto cible = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && cible.string().rfind(racine, 0) == 0)
            ouverts << QString::fromStdString(cible.string());
    }
    return ouverts;
}

class DossierCourant {
public:
    explicit DossierCourant(const QString& dossier) : m_avant(QDir::currentPath()) {
        QDir::setCurrent(dossier);
    }
    ~DossierCourant() { QDir::setCurrent(m_avant); }

private:
    QString m_avant;
};

enum Option : unsigned {
    Liste = 1,            // Chk_ListeDiff
    Copie = 2,            // chkCopie
    OutDirVide = 4,       // outDir empty at the start: the current folder is the output folder
    Echec = 8,            // the run fails
    Vcf = 16,             // vCard books instead of LDIF
    Garder = 32,          // contacts without e-mail kept
    SourceDansSortie = 64 // the extraction sits in the output folder
};

struct CasRun {
    const char* nom;    // test name
    const char* cas;    // fixture folder
    const char* source; // the extraction's file name in the fixture folder
    unsigned options;
    std::vector<const char*> messages;
    bool a(Option o) const { return (options & o) != 0; }
};

void PrintTo(const CasRun& c, std::ostream* os) {
    *os << c.nom;
}

const char* const BilanTroisLignes =
    "Traitement terminé.\n\n4 contacts trouvés : \n3 fiche(s) avec mél importées dans le "
    "carnet d'adresses.\n1 fiche(s) sans mél non pas été conservée(s).";
const char* const AucunContact =
    "Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre extraction !";
const char* const TousAvecMel[] = {
    "",
    "Traitement terminé.\n\n1 contacts trouvés : tous les contacts ont une adresse électronique.",
    "Traitement terminé.\n\n2 contacts trouvés : tous les contacts ont une adresse électronique.",
    "Traitement terminé.\n\n3 contacts trouvés : tous les contacts ont une adresse électronique.",
};

// clang-format off
const CasRun CasRuns[] = {
    {"TroisLignes_DeuxCarnetsAvecListes", "trois_lignes", "extraction.csv", Liste,
     {BilanTroisLignes}},
    {"OutDirVide_CarnetsDansLeDossierCourant", "trois_lignes", "extraction.csv",
     Liste | OutDirVide, {BilanTroisLignes}},
    {"CasseDifferente_UnSeulCarnetAuPremierNom", "casse", "extraction.csv", 0, {TousAvecMel[2]}},
    {"ClasseAvecPoint_ListeCoupeeAuPoint", "point", "extraction.csv", Liste, {TousAvecMel[1]}},
    {"ClasseVide_CarnetNommeParLExtension", "classe_vide", "extraction.csv", Liste,
     {TousAvecMel[1]}},
    {"ClasseAvecBarre_NomRenduSur", "barre", "extraction.csv", Liste, {TousAvecMel[3]}},
    {"ExtractionNommeeCommeUnCarnet_PrefixeEtJamaisSauvegardee", "homonyme", "CP.ldif",
     SourceDansSortie | Liste | Copie, {TousAvecMel[2]}},
    {"CarnetsExistants_SauvegardesAvantRemplacement", "sauvegardes", "extraction.csv", Copie,
     {BilanTroisLignes}},
    {"EnteteSeule_AucunCarnet", "entete_seule", "extraction.csv", Liste | Copie, {AucunContact}},
    {"LigneCourteALaListe_RienNEstTouche", "ligne_courte_liste", "extraction.csv",
     Liste | Copie | Echec, {}},
    // a failure while the rows are written: no book is published
    {"LigneCourteAuTraitement_AucunCarnetPublie", "ligne_courte_traitement",
     "extraction.csv", Liste | Echec, {}},
    {"VCard_CarnetsEnUtf8EtCartes", "vcard", "extraction.csv", Vcf | Garder,
     {"Traitement terminé.\n\n4 contacts trouvés : \n3 fiche(s) avec mél importées dans le "
      "carnet d'adresses.\n1 fiche(s) sans mél ont également été ajoutée(s) !"}},
};
// clang-format on

class RunParClasse : public ::testing::TestWithParam<CasRun> {};

TEST_P(RunParClasse, CarnetsProduitsOctetParOctet) {
    const CasRun& c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString sortie = tmp.filePath(QStringLiteral("sortie"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    const QString dossierCas = Donnees + QLatin1String(c.cas);
    Copier(dossierCas + QStringLiteral("/avant"), sortie);

    const QString nomSource = QString::fromUtf8(c.source);
    const QString source = QDir::toNativeSeparators((c.a(SourceDansSortie) ? sortie : tmp.path()) +
                                                    QLatin1Char('/') + nomSource);
    ASSERT_TRUE(QFile::copy(dossierCas + QLatin1Char('/') + nomSource, source));

    ParametresRun p;

    EtatRun etat;
    p.source = source;
    p.destination = c.a(OutDirVide) ? QString() : sortie;
    etat.extension = c.a(Vcf) ? QStringLiteral(".vcf") : QStringLiteral(".ldif");
    p.encodage = Encodage::Utf8;
    etat.outDir = c.a(OutDirVide) ? QString() : sortie;
    p.parClasse = true;
    p.listeDiffusion = c.a(Liste);
    p.copie = c.a(Copie);
    p.garderSansMél = c.a(Garder);

    HoteEnregistreur hote;
    std::optional<DossierCourant> courant;
    if (c.a(OutDirVide))
        courant.emplace(sortie);
    if (c.a(Echec)) {
        try {
            LancerConversion(p, etat, hote, Moment);
            ADD_FAILURE() << "le traitement aurait dû échouer";
        } catch (const Erreur& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Erreur à l'encodage du fichier ") + source);
        }
    } else {
        EXPECT_NO_THROW(LancerConversion(p, etat, hote, Moment));
    }
    courant.reset();

    QStringList attendus;
    for (const char* m : c.messages)
        attendus << QString::fromUtf8(m);
    EXPECT_EQ(hote.messages, attendus);
    EXPECT_EQ(FichiersOuverts(tmp.path()), QStringList());
    if (c.a(OutDirVide)) {
        EXPECT_EQ(etat.outDir, QDir::toNativeSeparators(QDir(sortie).canonicalPath()));
    }

    std::map<QString, QByteArray> obtenus = Fichiers(sortie);
    if (c.a(SourceDansSortie)) {
        // The extraction itself is never replaced nor moved to a backup name.
        ASSERT_TRUE(obtenus.count(nomSource));
        EXPECT_EQ(obtenus[nomSource], LireOctets(dossierCas + QLatin1Char('/') + nomSource));
        obtenus.erase(nomSource);
    }
    const std::map<QString, QByteArray> attendu = Fichiers(dossierCas + QStringLiteral("/attendu"));
    QStringList nomsAttendus, nomsObtenus;
    for (const auto& f : attendu)
        nomsAttendus << f.first;
    for (const auto& f : obtenus)
        nomsObtenus << f.first;
    EXPECT_EQ(nomsObtenus, nomsAttendus);
    for (const auto& [nom, octets] : attendu) {
        const auto trouve = obtenus.find(nom);
        if (trouve == obtenus.end())
            continue;
        EXPECT_EQ(trouve->second, octets)
            << nom.toStdString() << " : " << Difference(octets, trouve->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Extractions, RunParClasse, ::testing::ValuesIn(CasRuns),
                         [](const auto& info) { return std::string(info.param.nom); });

// The upper case and the order are French whatever the system's language: the tests set
// another one, whose order is that of the character codes.
class LocaleEtrangere : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// --- The same-file test -------------------------------------------------------------

struct CasIdentiques {
    const char* carnet;
    const char* source;
    bool identiques;
};

void PrintTo(const CasIdentiques& c, std::ostream* os) {
    *os << c.carnet << " / " << c.source;
}

class Identiques : public LocaleEtrangere, public ::testing::WithParamInterface<CasIdentiques> {};

TEST_P(Identiques, SelonLesDeuxRegles) {
    const CasIdentiques& c = GetParam();
    // paths in the platform's own form
    EXPECT_EQ(FichiersIdentiques(QDir::toNativeSeparators(QString::fromUtf8(c.carnet)),
                                 QDir::toNativeSeparators(QString::fromUtf8(c.source))),
              c.identiques)
        << c.carnet << " / " << c.source;
}

// A Turkish system upper-cases i to İ: the names of a French school are still the same.
TEST(IdentiquesEnTurc, MajusculesFrancaises) {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const bool identiques = FichiersIdentiques(QStringLiteral("/ecole/fichier.csv"),
                                               QStringLiteral("/ECOLE/FICHIER.CSV"));
    QLocale::setDefault(QLocale::system());
    EXPECT_TRUE(identiques);
}

INSTANTIATE_TEST_SUITE_P(Table, Identiques,
                         ::testing::Values(
                             // a bare name and the source's file name, letter case included
                             CasIdentiques{"CP.ldif", "/ecole/extractions/CP.ldif", true},
                             CasIdentiques{"cp.ldif", "/ecole/extractions/CP.ldif", false},
                             CasIdentiques{"CP.ldif", "CP.ldif", true},
                             CasIdentiques{"CP.ldif", "/ecole/extractions/CP.ldif.csv", false},
                             CasIdentiques{"CP.ldif", "/ecole/CP.ldif/export.csv", false},
                             // the whole path without regard to case, by the locale's upper case
                             CasIdentiques{"cp.LDIF", "CP.ldif", true},
                             CasIdentiques{"/ecole/élèves.csv", "/ECOLE/ÉLÈVES.CSV", true},
                             CasIdentiques{"sortie/CP.ldif", "/ecole/sortie/CP.ldif", false},
                             CasIdentiques{"/ecole/sortie/CP.ldif", "/ecole/sortie/CP.ldif", true},
                             CasIdentiques{"", "/ecole/CP.ldif", false}));

// --- Names of books and lists -------------------------------------------------------

struct CasNom {
    const char* classe;
    const char* source;
    const char* carnet;
    const char* liste; // the list of the book opened under that name
};

void PrintTo(const CasNom& c, std::ostream* os) {
    *os << "[" << c.classe << "] " << c.source;
}

class Noms : public ::testing::TestWithParam<CasNom> {};

TEST_P(Noms, CarnetEtListe) {
    const CasNom& c = GetParam();
    const QString carnet = NomCarnetClasse(QString::fromUtf8(c.classe), QStringLiteral(".ldif"),
                                           QDir::toNativeSeparators(QString::fromUtf8(c.source)));
    EXPECT_EQ(carnet, QString::fromUtf8(c.carnet));
    const qsizetype point = carnet.indexOf(QLatin1Char('.'));
    EXPECT_EQ(NomListeClasse(QStringView(carnet).left(point)), QString::fromUtf8(c.liste));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Noms,
    ::testing::Values(
        CasNom{"CM1-A", "/e/x.csv", "CM1-A.ldif", "liste_CM1-A"},
        CasNom{"CE1/CE2", "/e/x.csv", "CE1_CE2.ldif", "liste_CE1_CE2"},
        CasNom{"a<b>c:d\"e\\f|g?h*i", "/e/x.csv", "a_b_c_d_e_f_g_h_i.ldif",
               "liste_a_b_c_d_e_f_g_h_i"},
        CasNom{"CP\tB\x1f", "/e/x.csv", "CP_B_.ldif", "liste_CP_B_"},
        CasNom{"CE1.A", "/e/x.csv", "CE1.A.ldif", "liste_CE1"},
        CasNom{"", "/e/x.csv", ".ldif", "liste_"},
        CasNom{"CM1, CM2;  B   C", "/e/x.csv", "CM1, CM2;  B   C.ldif", "liste_CM1_ CM2_ B C"},
        CasNom{"  CP ", "/e/x.csv", "  CP .ldif", "liste_ CP "},
        CasNom{"Pré-élémentaire", "/e/x.csv", "Pré-élémentaire.ldif", "liste_Pré-élémentaire"},
        // the source itself is named like the book
        CasNom{"CP", "/e/CP.ldif", "Carnet_CP.ldif", "liste_Carnet_CP"},
        CasNom{"cp", "/e/CP.ldif", "cp.ldif", "liste_cp"},
        CasNom{"CE1/CE2", "CE1_CE2.ldif", "Carnet_CE1_CE2.ldif", "liste_Carnet_CE1_CE2"}));

TEST(NomListeClasse, SeulsLesCaracteresRefusesChangent) {
    EXPECT_EQ(NomListeClasse(u",;\"<> x  y"), QStringLiteral("liste______ x y"));
    EXPECT_EQ(NomListeClasse(u"a\u00a0\u00a0b"), QString::fromUtf8("liste_a\u00a0\u00a0b"));
}

// --- The sorted list of book names --------------------------------------------------

struct CasListe {
    const char* nom;
    std::vector<const char*> classes; // one data line each (class at index 5)
    std::vector<const char*> carnets;
};

void PrintTo(const CasListe& c, std::ostream* os) {
    *os << c.nom;
}

Lignes Extraction(const std::vector<const char*>& classes, const char* séparateur = ";") {
    const QString sep = QString::fromUtf8(séparateur);
    QString texte = QStringLiteral("entete\r\n");
    for (const char* classe : classes) {
        if (classe == nullptr) { // an empty line
            texte += QStringLiteral("\r\n");
            continue;
        }
        texte += QStringList{QStringLiteral("NOM"),
                             QStringLiteral("Prénom"),
                             QStringLiteral("CP"),
                             QStringLiteral("C2"),
                             QString(),
                             QString::fromUtf8(classe),
                             QStringLiteral("01/09/2026")}
                     .join(sep) +
                 QStringLiteral("\r\n");
    }
    return Lignes::DepuisTexte(texte);
}

class ListeTriee : public LocaleEtrangere, public ::testing::WithParamInterface<CasListe> {};

TEST_P(ListeTriee, OrdreDeLaLocaleSansCasse) {
    const CasListe& c = GetParam();
    QStringList attendu;
    for (const char* n : c.carnets)
        attendu << QString::fromUtf8(n);
    EXPECT_EQ(QuellesClasses(Extraction(c.classes), QStringLiteral("/e/eleves.csv"),
                             QStringLiteral(".ldif"), QStringLiteral(";")),
              attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListeTriee,
    ::testing::Values(
        CasListe{"TroisLignes", {"CP", "CE1", "CP"}, {"CE1.ldif", "CP.ldif"}},
        CasListe{"PremiereGraphieGardee", {"cp", "CP"}, {"cp.ldif"}},
        CasListe{"PremiereGraphieGardeeMajuscules", {"CP", "cp", "Cp"}, {"CP.ldif"}},
        CasListe{"AccentsSelonLaLocale",
                 {"GS", "École", "CP", "cm2"},
                 {"cm2.ldif", "CP.ldif", "École.ldif", "GS.ldif"}},
        CasListe{"EgauxUneFoisRendusSurs", {"CE1/CE2", "ce1_ce2", "CE1:CE2"}, {"CE1_CE2.ldif"}},
        CasListe{"ClasseVide", {"CP", ""}, {".ldif", "CP.ldif"}},
        CasListe{"LignesVidesSautees", {nullptr, "CP", nullptr, "GS"}, {"CP.ldif", "GS.ldif"}},
        CasListe{"EnteteSeule", {}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LocaleEtrangere, ListeTriee_SeparateurEntreGuillemetsNeCoupePas) {
    const Lignes lignes = Lignes::DepuisTexte(
        QStringLiteral("entete\r\nA;B;C;D;E;\"CE1;CE2\";F\r\nA;B;C;D;E;\"CP\";F\r\n"));
    EXPECT_EQ(QuellesClasses(lignes, QStringLiteral("/e/x.csv"), QStringLiteral(".ldif"),
                             QStringLiteral(";")),
              (QStringList{QStringLiteral("CE1;CE2.ldif"), QStringLiteral("CP.ldif")}));
}

struct CasEchecListe {
    const char* texte;
    const char* dernier; // the book name the message ends with
};

void PrintTo(const CasEchecListe& c, std::ostream* os) {
    *os << c.dernier;
}

class EchecListe : public ::testing::TestWithParam<CasEchecListe> {};

TEST_P(EchecListe, MessageAvecLeDernierNom) {
    const CasEchecListe& c = GetParam();
    try {
        QuellesClasses(Lignes::DepuisTexte(QString::fromUtf8(c.texte)), QStringLiteral("/e/x.csv"),
                       QStringLiteral(".ldif"), QStringLiteral(";"));
        ADD_FAILURE() << "une ligne trop courte aurait dû faire échouer la liste";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Un problème est survenu à la création du carnet : ") +
                      QString::fromUtf8(c.dernier));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EchecListe,
    ::testing::Values(
        CasEchecListe{"entete\r\nA;B;C\r\n", ""},
        CasEchecListe{"entete\r\nA;B;C;D;E;CP\r\nA;B;C;D;E\r\n", "CP.ldif"},
        CasEchecListe{"entete\r\nA;B;C;D;E;CP\r\nA;B;C;D;E;CE1\r\n\"\"\r\n", "CE1.ldif"},
        CasEchecListe{"entete\r\nA;B;C;D;E;CP\r\nA;B;C;D;E;CP/B\r\nA\r\n", "CP_B.ldif"}));

TEST(QuellesClasses, FichierAbsentOuAutreTypeSansListe) {
    const QString fichier = Donnees + QStringLiteral("trois_lignes/extraction.csv");
    using T = TypeExtraction;
    EXPECT_TRUE(QuellesClasses(T::ElevesRepartis, Donnees + QStringLiteral("absent.csv"),
                               QStringLiteral(".ldif"), QStringLiteral(";"))
                    .isEmpty());
    EXPECT_TRUE(QuellesClasses(T::ExtractionResponsables, fichier, QStringLiteral(".ldif"),
                               QStringLiteral(";"))
                    .isEmpty());
    EXPECT_TRUE(
        QuellesClasses(T::ExtractionInconnue, fichier, QStringLiteral(".ldif"), QStringLiteral(";"))
            .isEmpty());
    EXPECT_EQ(
        QuellesClasses(T::ElevesRepartis, fichier, QStringLiteral(".vcf"), QStringLiteral(";")),
        (QStringList{QStringLiteral("CE1.vcf"), QStringLiteral("CP.vcf")}));
}

// --- Opening the books --------------------------------------------------------------

struct CasOuverture {
    const char* nom;
    bool avecOutDir;
    const char* fichier; // relative to the folder the book lands in
    const char* nomSimple;
};

void PrintTo(const CasOuverture& c, std::ostream* os) {
    *os << c.nom << (c.avecOutDir ? " dans outDir" : " dans le dossier courant");
}

class Ouverture : public ::testing::TestWithParam<CasOuverture> {};

TEST_P(Ouverture, NomDuFichierEtNomSimple) {
    const CasOuverture& c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString nom = QString::fromUtf8(c.nom);
    DossierCourant courant(c.avecOutDir ? QDir::tempPath() : tmp.path());
    TNewObject carnet(nom, c.avecOutDir ? tmp.path() : QString(), Encodage::Utf8, false);
    EXPECT_EQ(carnet.FName, c.avecOutDir ? QDir::toNativeSeparators(tmp.path() + QLatin1Char('/') +
                                                                    QString::fromUtf8(c.fichier))
                                         : QString::fromUtf8(c.fichier));
    EXPECT_EQ(carnet.NomSimple, QString::fromUtf8(c.nomSimple));
    // nothing shows before the book is published, whole
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QString::fromUtf8(c.fichier))));
    carnet.Fichier->publier();
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QString::fromUtf8(c.fichier))));
}

INSTANTIATE_TEST_SUITE_P(Table, Ouverture,
                         ::testing::Values(CasOuverture{"CP.ldif", true, "CP.ldif", "CP"},
                                           CasOuverture{"CP.ldif", false, "CP.ldif", "CP"},
                                           CasOuverture{"CE1.A.ldif", true, "CE1.A.ldif", "CE1"},
                                           CasOuverture{".ldif", true, ".ldif", ""},
                                           CasOuverture{"CP", true, "CP", ""}));

TEST(GestCarnets, OuvreDansLOrdreEtPrefixeLaSource) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto carnets = GestCarnets({QStringLiteral("CE1.ldif"), QStringLiteral("CP.ldif")},
                                     QDir::toNativeSeparators(QStringLiteral("/e/CP.ldif")),
                                     tmp.path(), Encodage::Utf8, false);
    ASSERT_EQ(carnets.size(), 2u);
    EXPECT_EQ(carnets[0]->FName,
              QDir::toNativeSeparators(tmp.filePath(QStringLiteral("CE1.ldif"))));
    EXPECT_EQ(carnets[1]->FName,
              QDir::toNativeSeparators(tmp.filePath(QStringLiteral("Carnet_CP.ldif"))));
    EXPECT_EQ(carnets[1]->NomSimple, QStringLiteral("Carnet_CP"));
}

TEST(GestCarnets, CreationImpossible_EchecEtRienDeLaisse) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    try {
        GestCarnets({QStringLiteral("CE1.ldif"), QStringLiteral("CP.ldif")},
                    QStringLiteral("/e/x.csv"), tmp.filePath(QStringLiteral("absent")),
                    Encodage::Utf8, true);
        ADD_FAILURE() << "l'ouverture aurait dû échouer";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erreur à la création du carnet"));
    }
    EXPECT_EQ(FichiersOuverts(tmp.path()), QStringList());
    EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A class book whose place is taken by a folder cannot be published: the run fails there.
TEST(GestCarnets, PublicationSurUnDossier_Echec) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("CP.ldif")));
    const auto carnets = GestCarnets({QStringLiteral("CP.ldif")}, QStringLiteral("/e/x.csv"),
                                     tmp.path(), Encodage::Utf8, false);
    EXPECT_THROW(carnets[0]->Fichier->publier(), ErreurFichier);
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("CP.ldif"))).isDir());
}

// --- Failures with books open ---------------------------------------------------------

// The lines of a fixture extraction, as bytes (Windows-1252, CR LF).
QList<QByteArray> LignesFixture(const char* cas) {
    QList<QByteArray> lignes =
        LireOctets(Donnees + QLatin1String(cas) + QStringLiteral("/extraction.csv")).split('\n');
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();
    return lignes;
}

QByteArray AvecClasse(const QByteArray& ligne, const QByteArray& classe) {
    QList<QByteArray> champs = ligne.split(';');
    champs[5] = classe;
    return champs.join(';');
}

struct ValeursParClasse {
    ParametresRun p;
    EtatRun etat;
};

ValeursParClasse ParametresParClasse(const QString& source, const QString& sortie) {
    ParametresRun p;
    EtatRun etat;
    p.source = source;
    p.destination = sortie;
    etat.extension = QStringLiteral(".ldif");
    p.encodage = Encodage::Utf8;
    etat.outDir = sortie;
    p.parClasse = true;
    p.listeDiffusion = true;
    p.copie = true;
    return {p, etat};
}

QString EcrireExtraction(const QTemporaryDir& tmp, const QList<QByteArray>& lignes) {
    const QString source = tmp.filePath(QStringLiteral("extraction.csv"));
    essai::EcrireOctets(source, lignes.join('\n') + '\n');
    return source;
}

// The run fails with its one message, shows nothing else, gives the button back and
// holds no file open under `dossier`.
void EchecAttendu(ValeursParClasse& run, const QString& dossier) {
    const ParametresRun& p = run.p;
    EtatRun& etat = run.etat;
    HoteEnregistreur hote;
    try {
        LancerConversion(p, etat, hote, Moment);
        ADD_FAILURE() << "le traitement aurait dû échouer";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erreur à l'encodage du fichier ") + p.source);
    }
    EXPECT_EQ(hote.messages, QStringList());
    EXPECT_EQ(FichiersOuverts(dossier), QStringList());
}

TEST(RunParClasseEchec, CarnetImpossibleACreer_SauvegardesRemisesEtRienDAutre) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString sortie = tmp.filePath(QStringLiteral("sortie"));
    ASSERT_TRUE(QDir().mkpath(sortie));
    essai::EcrireOctets(sortie + QStringLiteral("/CE1.ldif"), "ancien carnet CE1\r\n");

    // A class name longer than any file name the system accepts: its book, last in the
    // list, cannot be created.
    QList<QByteArray> lignes = LignesFixture("trois_lignes");
    lignes << AvecClasse(lignes[1], QByteArray(300, 'Z'));
    ValeursParClasse run = ParametresParClasse(EcrireExtraction(tmp, lignes), sortie);
    EchecAttendu(run, tmp.path());

    // Backups come first, and are put back; no book is published, none is left half-made.
    const std::map<QString, QByteArray> attendu = {
        {QStringLiteral("CE1.ldif"), "ancien carnet CE1\r\n"},
    };
    EXPECT_EQ(Fichiers(sortie), attendu);
}

TEST(RunParClasseEchec, DisquePlein_AucunCarnetPublieEtSauvegardeRemise) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    essai::PetitDisque disque("256k");
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString sortie = disque.dossier();
    essai::EcrireOctets(sortie + QStringLiteral("/CP.ldif"), "ancien carnet CP\r\n");

    // Far more entries than the disk holds, spread over two classes.
    const QList<QByteArray> modele = LignesFixture("trois_lignes");
    QList<QByteArray> lignes{modele[0]};
    for (int i = 0; i < 2000; ++i)
        lignes << AvecClasse(modele[1], i % 2 ? "CP" : "CE1");
    ValeursParClasse run = ParametresParClasse(EcrireExtraction(tmp, lignes), sortie);
    EchecAttendu(run, tmp.path());
    const std::map<QString, QByteArray> attendu = {
        {QStringLiteral("CP.ldif"), "ancien carnet CP\r\n"},
    };
    EXPECT_EQ(Fichiers(sortie), attendu);
}

} // namespace
} // namespace onde
