// onde2carnet: the front end driven in-process with its streams swapped, and a few
// runs of the real executable. Books are compared byte for byte with expected files.

#include "ligne_commande.h"

#include "conversion/essai_conversion.h"

#include "books/liste_sans_mel.h"
#include "books/outlook.h"
#include "conversion/conversion.h"
#include "conversion/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace onde {
namespace {

using namespace essai;

const QString Donnees = QStringLiteral(ONDE_TEST_DATA "/");

// The LDIF time stamp follows the clock: masked on both sides.
QByteArray SansHorodatage(QByteArray octets) {
    static const QRegularExpression horodatage(QStringLiteral("modifytimestamp: [0-9]+"));
    return QString::fromLatin1(octets)
        .replace(horodatage, QStringLiteral("modifytimestamp: X"))
        .toLatin1();
}

struct Resultat {
    int code;
    QString sortie;
    QString erreurs;
};

class LigneCommande : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        source = Chemin(QStringLiteral("responsables.csv"));
        Copier(QStringLiteral("conversion/responsables.csv"), source);
    }

    QString Chemin(const QString& nom) const { return dossier.filePath(nom); }

    void Copier(const QString& fixture, const QString& vers) {
        QFile::remove(vers);
        ASSERT_TRUE(QFile::copy(Donnees + fixture, vers));
    }

    // Replaces %SRC% and %DOS% (the temporary folder) in the texts.
    QString Remplir(QString texte) const {
        return texte.replace(QStringLiteral("%SRC%"), source)
            .replace(QStringLiteral("%DOS%"), dossier.path());
    }

    Resultat Executer(const QStringList& arguments, cli::Progression progression = {}) {
        QString sortie, erreurs;
        QTextStream fluxSortie(&sortie), fluxErreurs(&erreurs);
        QStringList tous{QStringLiteral("onde2carnet")};
        for (const QString& a : arguments)
            tous << Remplir(a);
        const int code = cli::ExecuterLigneCommande(tous, fluxSortie, fluxErreurs, progression);
        fluxSortie.flush();
        fluxErreurs.flush();
        return {code, sortie, erreurs};
    }

    QTemporaryDir dossier;
    QString source;
};

// --- Usage errors ----------------------------------------------------------------------

struct CasUsage {
    const char* nom;
    QStringList arguments;
    const char* message; // the first line on stderr; %SRC% and %DOS% replaced
};

class Usage : public LigneCommande, public ::testing::WithParamInterface<CasUsage> {};

TEST_P(Usage, Code2EtMessageFrancais) {
    QDir(dossier.path()).mkdir(QStringLiteral("sous-dossier"));
    QFile(Chemin(QStringLiteral("fichier.txt"))).open(QIODevice::WriteOnly);
    const Resultat r = Executer(GetParam().arguments);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.sortie, QString());
    // the paths named in the platform's own form; an address keeps its slashes
    const QString message = QString::fromUtf8(GetParam().message);
    EXPECT_EQ(r.erreurs, (message.contains(QStringLiteral("://")) || message.startsWith(u"Adresse")
                              ? Remplir(message)
                              : QDir::toNativeSeparators(Remplir(message))) +
                             QStringLiteral("\nPour l'aide : onde2carnet --help\n"));
    // Nothing written beside the extraction.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Usage,
    ::testing::Values(
        CasUsage{"sans_argument", {}, "Il manque l'extraction ONDE à convertir."},
        CasUsage{"sans_destination",
                 {"%SRC%"},
                 "Il manque la destination : le carnet à écrire (le dossier des carnets avec "
                 "--par-classe)."},
        CasUsage{"trop_d_arguments",
                 {"%SRC%", "%DOS%/a.ldif", "b"},
                 "Trop d'arguments : « b » n'était pas attendu."},
        CasUsage{"format_inconnu",
                 {"--format=pdf", "%SRC%", "%DOS%/a.ldif"},
                 "Format inconnu : « pdf » (ldif ou vcf attendu)."},
        CasUsage{"liste_en_vcf",
                 {"--liste", "--format=vcf", "%SRC%", "%DOS%/a"},
                 "L'option --liste ne vaut que pour un carnet LDIF, pas pour un carnet vcf."},
        CasUsage{"liste_destination_vcf",
                 {"--liste", "%SRC%", "%DOS%/a.VCF"},
                 "L'option --liste ne vaut que pour un carnet LDIF, pas pour un carnet vcf."},
        // any extension but .ldif makes a vCard book, whatever --format says
        CasUsage{"liste_en_vcf_autre_extension",
                 {"--format=vcf", "--liste", "%SRC%", "%DOS%/x.txt"},
                 "L'option --liste ne vaut que pour un carnet LDIF, pas pour un carnet vcf."},
        CasUsage{"liste_autre_extension",
                 {"--liste", "%SRC%", "%DOS%/x.txt"},
                 "L'option --liste ne vaut que pour un carnet LDIF, pas pour un carnet vcf."},
        CasUsage{"option_inconnue",
                 {"--inconnue", "%SRC%", "%DOS%/a.ldif"},
                 "Option inconnue : --inconnue"},
        CasUsage{"option_courte_inconnue", {"-x", "%SRC%", "%DOS%/a.ldif"}, "Option inconnue : -x"},
        CasUsage{"drapeau_avec_valeur",
                 {"--complet=oui", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --complet ne prend pas de valeur."},
        CasUsage{"valeur_manquante",
                 {"%SRC%", "%DOS%/a.ldif", "--format"},
                 "L'option --format attend une valeur."},
        CasUsage{"extraction_absente",
                 {"%DOS%/absente.csv", "%DOS%/a.ldif"},
                 "L'extraction « %DOS%/absente.csv » est introuvable."},
        CasUsage{"extraction_dossier",
                 {"%DOS%/sous-dossier", "%DOS%/a.ldif"},
                 "« %DOS%/sous-dossier » est un dossier, pas une extraction ONDE."},
        CasUsage{"carnet_sur_l_extraction",
                 {"--format=vcf", "%SRC%", "%SRC%"},
                 "Le carnet généré ne peut pas avoir le même nom ET le même emplacement que "
                 "l'extraction à traiter !\nChangez le nom du carnet ou son dossier "
                 "d'enregistrement !"},
        CasUsage{"destination_dossier",
                 {"%SRC%", "%DOS%/sous-dossier"},
                 "La destination « %DOS%/sous-dossier » est un dossier : indiquez le fichier du "
                 "carnet (ou ajoutez --par-classe)."},
        CasUsage{"regrouper_et_nom_enfant",
                 {"--regrouper", "--nom-enfant", "%SRC%", "%DOS%/a.ldif"},
                 "Les options --regrouper et --nom-enfant s'excluent : choisissez l'une ou "
                 "l'autre."},
        // the online book: its options, its address, and what it goes without
        CasUsage{"simuler_sans_envoyer",
                 {"--simuler", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --simuler ne vaut qu'avec --envoyer=URL."},
        CasUsage{"forcer_sans_envoyer",
                 {"--forcer", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --forcer ne vaut qu'avec --envoyer=URL."},
        CasUsage{"utilisateur_sans_envoyer",
                 {"--utilisateur=paul", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --utilisateur ne vaut qu'avec --envoyer=URL."},
        CasUsage{
            "envoyer_sans_valeur", {"%SRC%", "--envoyer"}, "L'option --envoyer attend une valeur."},
        CasUsage{"simuler_avec_valeur",
                 {"--envoyer=https://carnet.exemple/", "--simuler=oui", "%SRC%"},
                 "L'option --simuler ne prend pas de valeur."},
        CasUsage{"http_vers_une_adresse",
                 {"--envoyer=http://192.0.2.7/paul/ecole/", "%SRC%"},
                 "Adresse refusée : http:// n'est permis que vers cet ordinateur ; utilisez "
                 "https://."},
        CasUsage{"http_vers_un_nom",
                 {"--simuler", "--envoyer=http://carnet.exemple/", "%SRC%", "%DOS%/a.vcf"},
                 "Adresse refusée : http:// n'est permis que vers cet ordinateur ; utilisez "
                 "https://."},
        // a name that only looks like this computer's
        CasUsage{"http_vers_localhost_d_ailleurs",
                 {"--envoyer=http://localhost.carnet.exemple/", "%SRC%"},
                 "Adresse refusée : http:// n'est permis que vers cet ordinateur ; utilisez "
                 "https://."},
        CasUsage{"adresse_d_un_autre_protocole",
                 {"--envoyer=ftp://carnet.exemple/", "%SRC%"},
                 "Adresse du carnet en ligne invalide : « ftp://carnet.exemple/ » (https://… "
                 "attendu)."},
        CasUsage{"adresse_sans_serveur",
                 {"--envoyer=https:///carnet/", "%SRC%"},
                 "Adresse du carnet en ligne invalide : « https:///carnet/ » (https://… "
                 "attendu)."},
        CasUsage{"envoi_sans_destination_avec_fiches",
                 {"--envoyer=https://carnet.exemple/", "--fiches=%DOS%/f.pdf", "%SRC%"},
                 "Les options --sans-mel et --fiches accompagnent un carnet : indiquez sa "
                 "DESTINATION."},
        CasUsage{"envoi_extraction_absente",
                 {"--envoyer=https://carnet.exemple/", "%DOS%/absente.csv"},
                 "L'extraction « %DOS%/absente.csv » est introuvable."},
        CasUsage{"envoi_regrouper_et_nom_enfant",
                 {"--envoyer=https://carnet.exemple/", "--regrouper", "--nom-enfant", "%SRC%"},
                 "Les options --regrouper et --nom-enfant s'excluent : choisissez l'une ou "
                 "l'autre."},
        CasUsage{"envoi_trop_d_arguments",
                 {"--envoyer=https://carnet.exemple/", "%SRC%", "%DOS%/a.vcf", "b"},
                 "Trop d'arguments : « b » n'était pas attendu."},
        CasUsage{"liste_sans_mel_vide",
                 {"--sans-mel=", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --sans-mel attend un nom de fichier."},
        // the list would replace the extraction, or the book it goes with
        CasUsage{"liste_sans_mel_sur_l_extraction",
                 {"--sans-mel=%SRC%", "%SRC%", "%DOS%/a.ldif"},
                 "La liste des contacts sans mél « %SRC% » ne peut être ni un dossier, ni "
                 "l'extraction, ni le carnet."},
        CasUsage{"liste_sans_mel_sur_le_carnet",
                 {"--sans-mel=%DOS%/a.ldif", "%SRC%", "%DOS%/a.ldif"},
                 "La liste des contacts sans mél « %DOS%/a.ldif » ne peut être ni un dossier, "
                 "ni l'extraction, ni le carnet."},
        // a workbook or a CSV, nothing a spreadsheet would open otherwise
        CasUsage{"liste_sans_mel_autre_extension",
                 {"--sans-mel=%DOS%/sans_mel.txt", "%SRC%", "%DOS%/a.ldif"},
                 "La liste des contacts sans mél doit être un fichier .csv ou .xlsx : "
                 "« %DOS%/sans_mel.txt »."},
        CasUsage{"liste_sans_mel_sans_extension",
                 {"--sans-mel=%DOS%/sans_mel", "%SRC%", "%DOS%/a.ldif"},
                 "La liste des contacts sans mél doit être un fichier .csv ou .xlsx : "
                 "« %DOS%/sans_mel »."},
        CasUsage{"liste_sans_mel_xls",
                 {"--sans-mel=%DOS%/sans_mel.xls", "%SRC%", "%DOS%/a.ldif"},
                 "La liste des contacts sans mél doit être un fichier .csv ou .xlsx : "
                 "« %DOS%/sans_mel.xls »."},
        // the files for Outlook: as the list's, plus their own extension
        CasUsage{"outlook_vide",
                 {"--outlook=", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --outlook attend un nom de fichier."},
        CasUsage{"outlook_web_vide",
                 {"--outlook-web=", "%SRC%", "%DOS%/a.ldif"},
                 "L'option --outlook-web attend un nom de fichier."},
        CasUsage{"outlook_sans_valeur",
                 {"%SRC%", "%DOS%/a.ldif", "--outlook"},
                 "L'option --outlook attend une valeur."},
        CasUsage{"outlook_sans_destination",
                 {"--envoyer=https://carnet.exemple/", "--outlook=%DOS%/o.csv", "%SRC%"},
                 "Les options --outlook et --outlook-web accompagnent un carnet : indiquez sa "
                 "DESTINATION."},
        CasUsage{"outlook_sur_l_extraction",
                 {"--outlook=%SRC%", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook « %SRC% » ne peuvent être ni un dossier, ni "
                 "l'extraction, ni un carnet, ni un autre fichier de la commande."},
        CasUsage{"outlook_sur_le_carnet",
                 {"--outlook-web=%DOS%/./a.ldif", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook « %DOS%/a.ldif » ne peuvent être ni un dossier, ni "
                 "l'extraction, ni un carnet, ni un autre fichier de la commande."},
        CasUsage{"outlook_sur_un_dossier",
                 {"--outlook=%DOS%/sous-dossier", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook « %DOS%/sous-dossier » ne peuvent être ni un "
                 "dossier, ni l'extraction, ni un carnet, ni un autre fichier de la commande."},
        CasUsage{"outlook_sur_la_liste_sans_mel",
                 {"--sans-mel=%DOS%/l.csv", "--outlook=%DOS%/l.csv", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook « %DOS%/l.csv » ne peuvent être ni un dossier, ni "
                 "l'extraction, ni un carnet, ni un autre fichier de la commande."},
        CasUsage{"outlook_deux_fois_le_meme",
                 {"--outlook=%DOS%/o.csv", "--outlook-web=%DOS%/o.csv", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook « %DOS%/o.csv » ne peuvent être ni un dossier, ni "
                 "l'extraction, ni un carnet, ni un autre fichier de la commande."},
        CasUsage{"outlook_autre_extension",
                 {"--outlook-web=%DOS%/contacts.txt", "%SRC%", "%DOS%/a.ldif"},
                 "Les contacts pour Outlook doivent être un fichier .csv : "
                 "« %DOS%/contacts.txt »."},
        CasUsage{"par_classe_sur_un_fichier",
                 {"--par-classe", "%SRC%", "%DOS%/fichier.txt"},
                 "La destination « %DOS%/fichier.txt » n'est pas un dossier : avec "
                 "--par-classe, elle nomme le dossier des carnets."}),
    [](const auto& info) { return std::string(info.param.nom); });

// With one book per class, the list may replace no class book either, however its path is
// written; nothing is written.
TEST_F(LigneCommande, ListeSansMelSurUnCarnetDeClasse_Refusee) {
    Copier(QStringLiteral("../../examples/eleves_repartis.csv"), source);
    const QString classes = Chemin(QStringLiteral("classes"));
    ASSERT_TRUE(QDir().mkpath(classes));
    ASSERT_TRUE(EcrireOctets(classes + QStringLiteral("/CP.ldif"), "ancien CP\r\n"));
    for (const QStringList& options :
         {QStringList{QStringLiteral("--sans-mel=%DOS%/classes/CP.ldif")},
          QStringList{QStringLiteral("--format=vcf"),
                      QStringLiteral("--sans-mel=%DOS%/classes/../classes/./CP.vcf")}}) {
        const Resultat r =
            Executer(options + QStringList{QStringLiteral("--par-classe"), QStringLiteral("%SRC%"),
                                           QStringLiteral("%DOS%/classes")});
        EXPECT_EQ(r.code, 2) << r.sortie.toStdString();
        EXPECT_TRUE(r.erreurs.contains(QStringLiteral("ne peut être ni un dossier, ni "
                                                      "l'extraction, ni le carnet.")))
            << r.erreurs.toStdString();
        EXPECT_EQ(QDir(classes).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("CP.ldif")});
        EXPECT_EQ(LireOctets(classes + QStringLiteral("/CP.ldif")), QByteArray("ancien CP\r\n"));
    }
}

// The class sheets come from distributed pupils only, and replace neither the extraction
// nor a book: each refusal is a usage error, before anything is written.
TEST_F(LigneCommande, FichesRefusees) {
    const Resultat responsables =
        Executer({QStringLiteral("--fiches=%DOS%/f.pdf"), QStringLiteral("%SRC%"),
                  QStringLiteral("%DOS%/a.ldif")});
    EXPECT_EQ(responsables.code, 2);
    EXPECT_TRUE(responsables.erreurs.startsWith(
        QStringLiteral("Les fiches de classe se font à partir d'une liste détaillée des élèves "
                       "répartis dans les classes : « %1 » n'en est pas une.\n")
            .arg(QDir::toNativeSeparators(source))))
        << responsables.erreurs.toStdString();

    Copier(QStringLiteral("../../examples/eleves_repartis.csv"), source);
    for (const char* fiches : {"--fiches=%SRC%", "--fiches=%DOS%/a.ldif", "--fiches=%DOS%"}) {
        const Resultat r = Executer(
            {QString::fromUtf8(fiches), QStringLiteral("%SRC%"), QStringLiteral("%DOS%/a.ldif")});
        EXPECT_EQ(r.code, 2) << fiches;
        EXPECT_TRUE(r.erreurs.contains(QStringLiteral("ne peuvent être ni un dossier, ni "
                                                      "l'extraction, ni un carnet")))
            << r.erreurs.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("a.ldif"))));
}

TEST_F(LigneCommande, AideEtVersion) {
    const Resultat aide = Executer({QStringLiteral("--help")});
    EXPECT_EQ(aide.code, 0);
    EXPECT_EQ(aide.sortie, cli::TexteAide() + QLatin1Char('\n'));
    EXPECT_TRUE(aide.sortie.startsWith(
        QStringLiteral("Utilisation : onde2carnet [OPTIONS] EXTRACTION DESTINATION\n")));
    EXPECT_EQ(Executer({QStringLiteral("-h")}).sortie, aide.sortie);
    // an 80-column terminal shows each line whole, none cut mid-word
    for (const QString& ligne : aide.sortie.split(u'\n')) {
        qsizetype colonnes = 0;
        for (const QChar c : ligne)
            colonnes += c.isLowSurrogate() ? 0 : 1;
        EXPECT_LE(colonnes, 80) << ligne.toStdString();
    }

    const Resultat version = Executer({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.sortie, QStringLiteral("onde2carnet " ONDE_VERSION "\n"));
    EXPECT_EQ(version.erreurs, QString());
}

// --- Conversions -----------------------------------------------------------------------

const char* const BilanResponsables =
    "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél importées dans le "
    "carnet d'adresses.\n1 fiche(s) sans mél non pas été conservée(s).\n";

struct CasVCard {
    const char* nom;
    QStringList arguments;
    const char* carnet;
    const char* cartes; // folder of the expected VCards folder, from the temporary folder
};

class ConversionVCard : public LigneCommande, public ::testing::WithParamInterface<CasVCard> {};

TEST_P(ConversionVCard, CarnetUtf8EtFichesAnsi) {
    const CasVCard& c = GetParam();
    QDir(dossier.path()).mkdir(QStringLiteral("fiches"));
    const Resultat r = Executer(c.arguments);
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie, QString::fromUtf8(BilanResponsables));
    EXPECT_EQ(r.erreurs, QString());
    EXPECT_EQ(LireOctets(Chemin(QString::fromUtf8(c.carnet))),
              LireOctets(Donnees + QStringLiteral("cli/attendu/responsables_minimal.vcf")));
    EXPECT_EQ(Arbre(Chemin(QString::fromUtf8(c.cartes)) + QStringLiteral("/VCards")),
              Arbre(Donnees + QStringLiteral("cli/attendu/VCards")));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ConversionVCard,
    ::testing::Values(
        CasVCard{"format_vcf", {"--format=vcf", "%SRC%", "%DOS%/carnet.vcf"}, "carnet.vcf", "."},
        // Without --format, any extension but .ldif makes vCard entries.
        CasVCard{"autre_extension", {"%SRC%", "%DOS%/carnet.txt"}, "carnet.txt", "."},
        CasVCard{"destination_choisit", {"%SRC%", "%DOS%/c.VCF"}, "c.VCF", "."},
        CasVCard{"dossier_sortie",
                 {"--format=vcf", "--dossier-sortie=%DOS%/fiches", "%SRC%", "%DOS%/carnet"},
                 "carnet",
                 "fiches"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LigneCommande, LdifParDefaut) {
    const Resultat r = Executer({QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, QString::fromUtf8(BilanResponsables));
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("carnet.ldif")))),
              SansHorodatage(LireOctets(
                  Donnees + QStringLiteral("conversion/attendu/responsables_minimal.ldif"))));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("VCards"))));
}

// --- The format named and the destination's extension ----------------------------------

struct CasFormat {
    const char* nom;
    QStringList arguments;
    int code;
    const char* sortie;
    const char* refus;   // the usage error, for code 2
    const char* carnet;  // the book written, in the temporary folder; nullptr for none
    const char* attendu; // its expected bytes, under tests/data
};

class FormatEtDestination : public LigneCommande,
                            public ::testing::WithParamInterface<CasFormat> {};

// A single book's extension chooses its format: --format must agree with it, or the
// command is refused before anything is written. A book without extension takes the
// format named; a per-class destination is a folder, whose name chooses nothing.
TEST_P(FormatEtDestination, CodeEtMessages) {
    const CasFormat& c = GetParam();
    const Resultat r = Executer(c.arguments);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.sortie, QDir::toNativeSeparators(Remplir(QString::fromUtf8(c.sortie))));
    if (c.code == 2) {
        EXPECT_EQ(r.erreurs, QString::fromUtf8(c.refus) +
                                 QStringLiteral("\nPour l'aide : onde2carnet --help\n"));
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("responsables.csv")});
    } else {
        EXPECT_EQ(r.erreurs, QString());
    }
    if (c.carnet) {
        EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QString::fromUtf8(c.carnet)))),
                  SansHorodatage(LireOctets(Donnees + QString::fromUtf8(c.attendu))));
    }
}

const char* const CarnetLdif = "conversion/attendu/responsables_minimal.ldif";
const char* const CarnetVcf = "cli/attendu/responsables_minimal.vcf";
const char* const AucunContact =
    "Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre extraction !\n";
#define CLASSES_LAISSEES(dossier)                                                                  \
    "Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre extraction !\nLes "         \
    "carnets des classes du dossier « %DOS%/" dossier " » ont été laissés tels qu'ils "        \
    "étaient.\n"

INSTANTIATE_TEST_SUITE_P(
    Cli, FormatEtDestination,
    ::testing::Values(
        CasFormat{"ldif_en_ldif",
                  {"--format=ldif", "%SRC%", "%DOS%/a.ldif"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "a.ldif",
                  CarnetLdif},
        CasFormat{"LDIF_en_LDIF",
                  {"--format=LDIF", "%SRC%", "%DOS%/a.LDIF"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "a.LDIF",
                  CarnetLdif},
        CasFormat{"ldif_sans_extension",
                  {"--format=ldif", "%SRC%", "%DOS%/carnet"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "carnet",
                  CarnetLdif},
        CasFormat{"vcf_en_vcf",
                  {"--format=vcf", "%SRC%", "%DOS%/a.vcf"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "a.vcf",
                  CarnetVcf},
        // any extension but .ldif makes a vCard book
        CasFormat{"vcf_en_txt",
                  {"--format=vcf", "%SRC%", "%DOS%/a.txt"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "a.txt",
                  CarnetVcf},
        CasFormat{"vcf_sans_extension",
                  {"--format=vcf", "%SRC%", "%DOS%/carnet"},
                  0,
                  BilanResponsables,
                  nullptr,
                  "carnet",
                  CarnetVcf},
        CasFormat{"ldif_en_txt",
                  {"--format=ldif", "%SRC%", "%DOS%/out.txt"},
                  2,
                  "",
                  "L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un carnet en "
                  ".txt (toute extension autre que .ldif fait un carnet vcf).",
                  nullptr,
                  nullptr},
        CasFormat{"ldif_en_csv",
                  {"--format=ldif", "%SRC%", "%DOS%/x.csv"},
                  2,
                  "",
                  "L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un carnet en "
                  ".csv (toute extension autre que .ldif fait un carnet vcf).",
                  nullptr,
                  nullptr},
        // the extension named as it was written
        CasFormat{"ldif_en_VCF",
                  {"--format=ldif", "%SRC%", "%DOS%/c.VCF"},
                  2,
                  "",
                  "L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un carnet en "
                  ".VCF (toute extension autre que .ldif fait un carnet vcf).",
                  nullptr,
                  nullptr},
        // the format named is at fault, not the list of an LDIF book
        CasFormat{"ldif_en_vcf_avec_liste",
                  {"--liste", "--format=ldif", "%SRC%", "%DOS%/a.vcf"},
                  2,
                  "",
                  "L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un carnet en "
                  ".vcf (toute extension autre que .ldif fait un carnet vcf).",
                  nullptr,
                  nullptr},
        CasFormat{"vcf_en_ldif",
                  {"--format=vcf", "%SRC%", "%DOS%/a.ldif"},
                  2,
                  "",
                  "L'option --format=vcf ne vaut que pour un carnet vcf, pas pour un carnet en "
                  ".ldif.",
                  nullptr,
                  nullptr},
        CasFormat{"VCF_en_Ldif",
                  {"--format=VCF", "%SRC%", "%DOS%/a.Ldif"},
                  2,
                  "",
                  "L'option --format=vcf ne vaut que pour un carnet vcf, pas pour un carnet en "
                  ".Ldif.",
                  nullptr,
                  nullptr},
        // a responsables list makes no class book: the run goes, and finds no contact
        CasFormat{"par_classe_dossier_en_ldif",
                  {"--format=vcf", "--par-classe", "%SRC%", "%DOS%/classes.ldif"},
                  3,
                  CLASSES_LAISSEES("classes.ldif"),
                  nullptr,
                  nullptr,
                  nullptr},
        CasFormat{"par_classe_dossier_en_vcf",
                  {"--format=ldif", "--par-classe", "%SRC%", "%DOS%/classes.vcf"},
                  3,
                  CLASSES_LAISSEES("classes.vcf"),
                  nullptr,
                  nullptr,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

// A folder named as the book is told as a folder, whatever its extension.
TEST_F(LigneCommande, FormatEtDossierEnDestination_LeDossierEstNomme) {
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("carnets.vcf")));
    const Resultat r = Executer({QStringLiteral("--format=ldif"), QStringLiteral("%SRC%"),
                                 QStringLiteral("%DOS%/carnets.vcf")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.erreurs.startsWith(
        QStringLiteral("La destination « %1 » est un dossier : indiquez le fichier du carnet")
            .arg(QDir::toNativeSeparators(Chemin(QStringLiteral("carnets.vcf"))))))
        << r.erreurs.toStdString();
}

TEST_F(LigneCommande, OptionsJusquAuCarnet) {
    const Resultat r = Executer({QStringLiteral("--garder-sans-mel"), QStringLiteral("--liste"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("carnet.ldif")))),
              SansHorodatage(LireOctets(
                  Donnees + QStringLiteral("conversion/attendu/responsables_liste.ldif"))));
}

TEST_F(LigneCommande, SauvegardeDemandee) {
    QFile ancien(Chemin(QStringLiteral("carnet.ldif")));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien\r\n");
    ancien.close();
    EXPECT_EQ(Executer({QStringLiteral("--copie"), QStringLiteral("%SRC%"),
                        QStringLiteral("%DOS%/carnet.ldif")})
                  .code,
              0);
    const QStringList sauvegardes =
        QDir(dossier.path()).entryList({QStringLiteral("carnet.ldif__*.bak")}, QDir::Files);
    ASSERT_EQ(sauvegardes.size(), 1);
    EXPECT_EQ(LireOctets(Chemin(sauvegardes[0])), QByteArray("ancien\r\n"));
}

// --- One contact per parent, and who has no e-mail ------------------------------------

TEST_F(LigneCommande, RegrouperEtListeSansMél) {
    Copier(QStringLiteral("conversion/fratries.csv"), Chemin(QStringLiteral("fratries.csv")));
    const Resultat r =
        Executer({QStringLiteral("--regrouper"), QStringLiteral("--garder-sans-mel"),
                  QStringLiteral("--complet"), QStringLiteral("--liste"),
                  QStringLiteral("--sans-mel=%DOS%/sans_mel.csv"),
                  QStringLiteral("%DOS%/fratries.csv"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie, QStringLiteral("Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) "
                                       "avec mél importées dans le carnet d'adresses.\n4 fiche(s) "
                                       "sans mél ont également été ajoutée(s) !\n4 contact(s) "
                                       "regroupé(s) avec celui du même parent.\n"
                                       "Liste des contacts sans mél enregistrée : ") +
                            QDir::toNativeSeparators(Chemin(QStringLiteral("sans_mel.csv"))) +
                            QLatin1Char('\n'));
    const QString attendu = Donnees + QStringLiteral("conversion/fratries/regroupes_ldif/");
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("carnet.ldif")))),
              SansHorodatage(LireOctets(attendu + QStringLiteral("carnet.ldif"))));
    EXPECT_TRUE(MemesOctets(LireOctets(Chemin(QStringLiteral("sans_mel.csv"))),
                            LireOctets(attendu + QStringLiteral("sans_mel.csv"))));
}

TEST_F(LigneCommande, ListeSansMel_EnteteSeuleQuandTousOntUnMel) {
    // a list from an earlier run is replaced
    ASSERT_TRUE(EcrireOctets(Chemin(QStringLiteral("sans_mel.csv")), "ancienne\r\n"));
    Copier(QStringLiteral("conversion/hors_ansi.csv"), source);
    const Resultat r = Executer({QStringLiteral("--sans-mel=%DOS%/sans_mel.csv"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(
        MemesOctets(LireOctets(Chemin(QStringLiteral("sans_mel.csv"))), OctetsListeSansMél({})));
}

TEST_F(LigneCommande, ListeSansMelEnClasseur_ExtensionEnMajuscules) {
    const Resultat r = Executer({QStringLiteral("--sans-mel=%DOS%/Sans_Mel.XLSX"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    // a zip: the workbook itself is read back in tests/books and tests/acceptance
    EXPECT_TRUE(LireOctets(Chemin(QStringLiteral("Sans_Mel.XLSX"))).startsWith("PK\x03\x04"));
}

TEST_F(LigneCommande, ListeSansMelImpossible_Code1EtCarnetEcrit) {
    const Resultat r = Executer({QStringLiteral("--sans-mel=%DOS%/absent/sans_mel.csv"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.erreurs.startsWith(
        QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n")))
        << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie, QString::fromUtf8(BilanResponsables));
    // the book does not suffer from it
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("carnet.ldif")))),
              SansHorodatage(LireOctets(
                  Donnees + QStringLiteral("conversion/attendu/responsables_minimal.ldif"))));
}

// --- The contacts for Outlook ------------------------------------------------------------

// Beside the book, from the same options: each file said on the standard output with how
// many contacts it holds.
TEST_F(LigneCommande, Outlook_LesDeuxFichiersACoteDuCarnet) {
    const Resultat r = Executer({QStringLiteral("--complet"), QStringLiteral("--garder-sans-mel"),
                                 QStringLiteral("--outlook=%DOS%/outlook.csv"),
                                 QStringLiteral("--outlook-web=%DOS%/Web.CSV"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_EQ(r.erreurs, QString());
    EXPECT_EQ(r.sortie,
              QStringLiteral("Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                             "importées dans le carnet d'adresses.\n1 fiche(s) sans mél ont "
                             "également été ajoutée(s) !\n"
                             "Contacts pour Outlook (français) enregistrés : %1 (3 contacts)\n"
                             "Contacts pour Outlook.com et nouvel Outlook enregistrés : %2 (3 "
                             "contacts)\n")
                  .arg(QDir::toNativeSeparators(Chemin(QStringLiteral("outlook.csv"))),
                       QDir::toNativeSeparators(Chemin(QStringLiteral("Web.CSV")))));
    const QString attendu = Donnees + QStringLiteral("conversion/outlook/");
    EXPECT_TRUE(MemesOctets(LireOctets(Chemin(QStringLiteral("outlook.csv"))),
                            LireOctets(attendu + QStringLiteral("responsables_complet.fr.csv"))));
    EXPECT_TRUE(MemesOctets(LireOctets(Chemin(QStringLiteral("Web.CSV"))),
                            LireOctets(attendu + QStringLiteral("responsables_complet.web.csv"))));
    EXPECT_TRUE(QFileInfo::exists(Chemin(QStringLiteral("carnet.ldif"))));
}

// The letters Windows-1252 lacks: the summary names whose, and what to do; the web file
// keeps them and says nothing.
TEST_F(LigneCommande, Outlook_LesNomsAbimesNommes) {
    Copier(QStringLiteral("conversion/hors_ansi.csv"), source);
    const Resultat r = Executer({QStringLiteral("--outlook=%DOS%/outlook.csv"),
                                 QStringLiteral("--outlook-web=%DOS%/web.csv"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.vcf")});
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    const QString fin =
        QStringLiteral("Contacts pour Outlook (français) enregistrés : %1 (3 contacts)\n"
                       "Outlook (français) lit ce fichier en Windows-1252, qui n'a pas toutes "
                       "les lettres de ces contacts : chacune y devient la lettre la plus proche "
                       "(ł devient l, ầ devient â), ou « ? ».\n"
                       "- ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)\n"
                       "- TRẦN-NGUYỄN Thị Hương (M.)\n"
                       "- ȘTEFĂNESCU Ayşe Gül (MME)\n"
                       "Pour garder ces noms tels quels, enregistrez plutôt les contacts pour "
                       "« Outlook.com et nouvel Outlook ».\n"
                       "Contacts pour Outlook.com et nouvel Outlook enregistrés : %2 (3 "
                       "contacts)\n")
            .arg(QDir::toNativeSeparators(Chemin(QStringLiteral("outlook.csv"))),
                 QDir::toNativeSeparators(Chemin(QStringLiteral("web.csv"))));
    EXPECT_TRUE(r.sortie.endsWith(fin)) << r.sortie.toStdString();
}

// A run that finds nobody still writes the file, its header alone, and keeps its exit
// status.
TEST_F(LigneCommande, Outlook_AucunContact_EnteteSeule) {
    Copier(QStringLiteral("conversion/entete_seule.csv"), source);
    const Resultat r = Executer({QStringLiteral("--outlook=%DOS%/o.csv"), QStringLiteral("%SRC%"),
                                 QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.sortie.endsWith(
        QStringLiteral("Contacts pour Outlook (français) enregistrés : %1 (0 contact)\n")
            .arg(QDir::toNativeSeparators(Chemin(QStringLiteral("o.csv"))))))
        << r.sortie.toStdString();
    EXPECT_TRUE(MemesOctets(LireOctets(Chemin(QStringLiteral("o.csv"))),
                            OctetsContactsOutlook({}, {}, CibleOutlook::Francais)));
}

TEST_F(LigneCommande, OutlookImpossible_Code1EtCarnetEcrit) {
    const Resultat r = Executer({QStringLiteral("--outlook-web=%DOS%/absent/o.csv"),
                                 QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.erreurs.startsWith(
        QStringLiteral("Les contacts pour Outlook n'ont pas été enregistrés.\n")))
        << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie, QString::fromUtf8(BilanResponsables));
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("carnet.ldif")))),
              SansHorodatage(LireOctets(
                  Donnees + QStringLiteral("conversion/attendu/responsables_minimal.ldif"))));
}

TEST_F(LigneCommande, Progression_UneLigneQuiSEffaceAvantLeBilan) {
    const QStringList arguments{QStringLiteral("%SRC%"), QStringLiteral("%DOS%/carnet.ldif")};
    const Resultat sans = Executer(arguments);
    EXPECT_EQ(sans.erreurs, QString());

    const Resultat avec = Executer(arguments, cli::Progression{true, 0});
    EXPECT_EQ(avec.code, 0);
    EXPECT_EQ(avec.sortie, sans.sortie);
    const QString ligne = QStringLiteral("Traitement en cours : 4 lignes sur 4");
    EXPECT_EQ(avec.erreurs, u'\r' + ligne + u'\r' + QString(ligne.size(), u' ') + u'\r');
}

struct CasIssue {
    const char* nom;
    const char* fixture;
    QStringList options;
    const char* destination;
    int code;
    const char* sortie;
    const char* erreurs;
};

class Issue : public LigneCommande, public ::testing::WithParamInterface<CasIssue> {};

TEST_P(Issue, CodeEtMessages) {
    const CasIssue& c = GetParam();
    source = Chemin(QStringLiteral("extraction.csv"));
    Copier(QStringLiteral("conversion/") + QString::fromUtf8(c.fixture), source);
    const QStringList arguments =
        c.options + QStringList{QStringLiteral("%SRC%"), QString::fromUtf8(c.destination)};
    const Resultat r = Executer(arguments);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.sortie, QDir::toNativeSeparators(Remplir(QString::fromUtf8(c.sortie))));
    EXPECT_EQ(r.erreurs, Remplir(QString::fromUtf8(c.erreurs)));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Issue,
    ::testing::Values(
        CasIssue{"sans_mel",
                 "sans_mel.csv",
                 {},
                 "%DOS%/carnet.ldif",
                 0,
                 "Traitement terminé.\n\n1 contacts trouvés : \n0 fiche(s) avec mél importées "
                 "dans le carnet d'adresses.\n1 fiche(s) sans mél non pas été conservée(s).\n"
                 "La recherche des méls semble plutôt infructueuse.\nVous pouvez quand même "
                 "obtenir une liste en cochant l'option \"Garder les contacts sans mél\" !\n",
                 ""},
        CasIssue{"entete_seule",
                 "entete_seule.csv",
                 {},
                 "%DOS%/carnet.ldif",
                 3,
                 "Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre extraction "
                 "!\nLe carnet « %DOS%/carnet.ldif » n'a pas été créé.\n",
                 ""},
        CasIssue{"inconnue",
                 "inconnue.csv",
                 {},
                 "%DOS%/carnet.ldif",
                 3,
                 "",
                 "Type d'extraction non reconnu : vérifiez si votre fichier n'est pas "
                 "endommagé.\nNe l'ouvrez pas non plus après extraction !\n"},
        // Recognition raises: the message as the error box shows it (")" needs no stop).
        CasIssue{"vide",
                 "vide.csv",
                 {},
                 "%DOS%/carnet.ldif",
                 1,
                 "",
                 "Index de liste hors limites (0)\n"},
        // Per-class mode on a responsables list: nothing written.
        CasIssue{"par_classe_responsables",
                 "responsables.csv",
                 {"--par-classe"},
                 "%DOS%/a/b/carnets",
                 3,
                 CLASSES_LAISSEES("a/b/carnets"),
                 ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// An extraction that holds no contact: the books, cards and backups there stay byte for
// byte, no backup is made, and the list of contacts without e-mail is written all the same,
// its header alone. Exit code 3.
struct CasSansContact {
    const char* nom;
    QStringList options;
    const char* carnet;  // in carnets/, or empty for one book per class
    const char* laisses; // the line after the message
};

class SansContact : public LigneCommande, public ::testing::WithParamInterface<CasSansContact> {};

TEST_P(SansContact, RienNEstPublieEtLaListeEstEcrite) {
    const CasSansContact& c = GetParam();
    source = Chemin(QStringLiteral("extraction.csv"));
    ASSERT_TRUE(EcrireOctets(source, EnteteAnsi(TypeExtraction::ElevesRepartis)));
    const QString carnets = Chemin(QStringLiteral("carnets"));
    ASSERT_TRUE(QDir().mkpath(carnets + QStringLiteral("/VCards")));
    for (const char* nom : {"carnet.ldif", "carnet.vcf", "CP.ldif"}) {
        const QString chemin = carnets + u'/' + QLatin1String(nom);
        ASSERT_TRUE(EcrireOctets(chemin, QByteArray("ancien ") + nom + "\r\n"));
        ASSERT_TRUE(EcrireOctets(chemin + QStringLiteral("__20261213_080000.bak"),
                                 "sauvegarde d'hier\r\n"));
    }
    ASSERT_TRUE(EcrireOctets(carnets + QStringLiteral("/VCards/PETIT Lina.vcf"),
                             "BEGIN:VCARD\r\nFN:ancienne\r\nEND:VCARD\r\n"));
    const auto avant = Arbre(carnets);

    const Resultat r = Executer(
        c.options +
        QStringList{QStringLiteral("--copie"), QStringLiteral("--sans-mel=%DOS%/sans_mel.csv"),
                    QStringLiteral("%SRC%"),
                    *c.carnet ? QStringLiteral("%DOS%/carnets/") + QLatin1String(c.carnet)
                              : QStringLiteral("%DOS%/carnets")});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.erreurs, QString());
    EXPECT_EQ(
        r.sortie,
        QDir::toNativeSeparators(Remplir(
            QString::fromUtf8(AucunContact) + QString::fromUtf8(c.laisses) +
            QStringLiteral("\nListe des contacts sans mél enregistrée : %DOS%/sans_mel.csv\n"))));
    EXPECT_EQ(Arbre(carnets), avant);
    EXPECT_EQ(LireOctets(Chemin(QStringLiteral("sans_mel.csv"))),
              QByteArray("\xEF\xBB\xBFNom;Enfants;Classe;T\xC3\xA9l\xC3\xA9phone domicile;"
                         "T\xC3\xA9l\xC3\xA9phone portable;T\xC3\xA9l\xC3\xA9phone travail;Adresse;"
                         "Code postal;Commune\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SansContact,
    ::testing::Values(
        CasSansContact{"ldif",
                       {QStringLiteral("--liste")},
                       "carnet.ldif",
                       "Le carnet « %DOS%/carnets/carnet.ldif » a été laissé tel qu'il était."},
        CasSansContact{"vcard_regroupe",
                       {QStringLiteral("--regrouper"), QStringLiteral("--garder-sans-mel")},
                       "carnet.vcf",
                       "Le carnet « %DOS%/carnets/carnet.vcf » a été laissé tel qu'il était."},
        CasSansContact{"par_classe",
                       {QStringLiteral("--par-classe"), QStringLiteral("--format=vcf")},
                       "",
                       "Les carnets des classes du dossier « %DOS%/carnets » ont été laissés "
                       "tels qu'ils étaient."}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LigneCommande, ParClasse_DossierCreeAvecSesParents) {
    EXPECT_EQ(Executer({QStringLiteral("--par-classe"), QStringLiteral("%SRC%"),
                        QStringLiteral("%DOS%/a/b/carnets")})
                  .code,
              3);
    EXPECT_TRUE(QFileInfo(Chemin(QStringLiteral("a/b/carnets"))).isDir());
    EXPECT_TRUE(QDir(Chemin(QStringLiteral("a/b/carnets"))).isEmpty());
}

TEST_F(LigneCommande, EchecDuRun_UnMessageAvecPointFinalPuisSaCause) {
    const Resultat r =
        Executer({QStringLiteral("%SRC%"), QStringLiteral("%DOS%/absent/carnet.ldif")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.sortie, QString());
    EXPECT_EQ(r.erreurs,
              QStringLiteral("Erreur à l'encodage du fichier ") + QDir::toNativeSeparators(source) +
                  QStringLiteral(".\nImpossible de créer le fichier « ") +
                  QDir::toNativeSeparators(Chemin(QStringLiteral("absent/carnet.ldif"))) +
                  QStringLiteral(" » : le dossier n'existe pas.\n"));
}

// Windows takes "/" in a path as well as "\\", where the path rules see only "\\": the
// book "sortie.d/carnet" is the file "carnet", without extension, in "sortie.d", on
// every system.
TEST_F(LigneCommande, BarreObliqueDansLesChemins) {
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("sortie.d")));
    QStringList destinations{QStringLiteral("%DOS%/sortie.d/carnet")};
#ifdef Q_OS_WIN
    destinations << QStringLiteral("%DOS%\\sortie.d\\carnet")
                 << QDir::toNativeSeparators(dossier.path()) + QStringLiteral("/sortie.d\\carnet");
#endif
    for (const QString& destination : destinations) {
        SCOPED_TRACE(destination.toStdString());
        QFile::remove(Chemin(QStringLiteral("sortie.d/carnet")));
        const Resultat r = Executer({QStringLiteral("%SRC%"), destination});
        EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
        EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("sortie.d/carnet")))),
                  SansHorodatage(LireOctets(
                      Donnees + QStringLiteral("conversion/attendu/responsables_minimal.ldif"))));
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("responsables.csv"), QStringLiteral("sortie.d")}));
    }
}

// Names that Windows keeps for its devices (CON, NUL, COM1…) would reach the device:
// cards and class books under such names get a safe name, on every system, so that
// books made anywhere open on Windows.
struct CasPeripherique {
    const char* nom;
    TypeExtraction type;
    QStringList lignes; // after the header, in the ANSI code page
    QStringList options;
    const char* destination;
    QStringList fichiers; // under the destination folder
};

class NomsDePeripheriques : public LigneCommande,
                            public ::testing::WithParamInterface<CasPeripherique> {};

TEST_P(NomsDePeripheriques, DeVraisFichiersAuNomSur) {
    const CasPeripherique& c = GetParam();
    QByteArray extraction = EnteteAnsi(c.type);
    for (const QString& ligne : c.lignes)
        extraction += EncoderAnsi(ligne) + "\r\n";
    ASSERT_TRUE(EcrireOctets(source, extraction));
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("sortie")));
    const Resultat r = Executer(
        c.options + QStringList{QStringLiteral("%SRC%"), QString::fromUtf8(c.destination)});
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    const QString dossierSortie = Chemin(QStringLiteral("sortie"));
    QStringList obtenus;
    for (const auto& [nom, octets] : Arbre(dossierSortie, false)) {
        obtenus << nom;
        // a file of its own, holding what was written: not a device
        EXPECT_FALSE(octets.isEmpty()) << nom.toStdString();
    }
    EXPECT_EQ(obtenus, c.fichiers);
}

const char* const FinResponsable =
    ";1 rue "
    "Haute;69001;LYON;FRANCE;%1@exemple.fr;Oui;;;;;;ENFANT;L\u00E9a;03/03/2019;CP;;;;;;;;;;;";

QString Responsable(const char* nom, const char* prenom) {
    return QStringLiteral("MME;;%1;%2").arg(QLatin1String(nom), QLatin1String(prenom)) +
           QString::fromUtf8(FinResponsable).arg(QString::fromLatin1(nom).toLower());
}

QString ElevePar(const char* classe) {
    return QStringLiteral(
               "GIRAUD;Emma;CE1;C2;;%1;01/09/2025;;;;14/05/2018;LYON;69;FRANCE;F;;;;;;;;;"
               "Admis;GIRAUD;Sandrine;4 rue Garibaldi;69006 LYON;0601020304;"
               "s.giraud@exemple.fr;;;;;;;;;;;;;;;;;;")
        .arg(QLatin1String(classe));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, NomsDePeripheriques,
    ::testing::Values(
        CasPeripherique{"Cartes",
                        TypeExtraction::ExtractionResponsables,
                        {Responsable("CON", ""), Responsable("Aux", ""), Responsable("NUL.", "A"),
                         Responsable("COM1", ""), Responsable("LPT9", "Jean")},
                        {QStringLiteral("--format=vcf")},
                        "%DOS%/sortie/carnet.vcf",
                        {QStringLiteral("VCards/Aux_ .vcf"), QStringLiteral("VCards/COM1_ .vcf"),
                         QStringLiteral("VCards/CON_ .vcf"), QStringLiteral("VCards/LPT9 Jean.vcf"),
                         QStringLiteral("VCards/NUL_. A.vcf"), QStringLiteral("carnet.vcf")}},
        CasPeripherique{"CarnetsParClasse",
                        TypeExtraction::ElevesRepartis,
                        {ElevePar("NUL"), ElevePar("com3"), ElevePar("CON.A"), ElevePar("CP")},
                        {QStringLiteral("--par-classe"), QStringLiteral("--liste")},
                        "%DOS%/sortie",
                        {QStringLiteral("CON_.A.ldif"), QStringLiteral("CP.ldif"),
                         QStringLiteral("NUL_.ldif"), QStringLiteral("com3_.ldif")}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- The executable --------------------------------------------------------------------

// onde2carnet's lines, read through a pipe: CR LF on Windows, as its files and pipes
// expect there; the text itself is UTF-8 on every system.
QString FinsDeLigne(QString texte) {
#ifdef Q_OS_WIN
    texte.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    return texte;
}

Resultat Lancer(const QStringList& arguments, const QString& repertoire = QString()) {
    static int argc = 1;
    static char nom[] = "test_cli";
    static char* argv[] = {nom, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QProcess processus;
    processus.setWorkingDirectory(repertoire);
    processus.start(QStringLiteral(ONDE2CARNET), arguments);
    processus.waitForFinished(60000);
    return {processus.exitCode(), QString::fromUtf8(processus.readAllStandardOutput()),
            QString::fromUtf8(processus.readAllStandardError())};
}

// The online book: http:// to this computer is let through, and a server that does not
// answer is told after the books; no count, since nothing was sent.
TEST_F(LigneCommande, Executable_EnvoiVersUnServeurAbsent) {
    quint16 port = 0;
    {
        QTcpServer libre;
        ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
        port = libre.serverPort();
    }
    const QString adresse = QStringLiteral("--envoyer=http://127.0.0.1:%1/").arg(port);
    const QString injoignable =
        QStringLiteral("Serveur injoignable : 127.0.0.1:%1 (connexion refusée).\n").arg(port);
    const Resultat envoi = Lancer(
        {QStringLiteral("--format=vcf"), adresse, source, Chemin(QStringLiteral("carnet.vcf"))});
    EXPECT_EQ(envoi.code, 1);
    EXPECT_EQ(envoi.sortie, FinsDeLigne(QString::fromUtf8(BilanResponsables)));
    EXPECT_EQ(envoi.erreurs, FinsDeLigne(injoignable));
    EXPECT_TRUE(QFileInfo::exists(Chemin(QStringLiteral("carnet.vcf"))));

    const Resultat apercu = Lancer({QStringLiteral("--simuler"), adresse, source});
    EXPECT_EQ(apercu.code, 1);
    EXPECT_EQ(apercu.sortie, QString());
    EXPECT_EQ(apercu.erreurs, FinsDeLigne(injoignable));
}

TEST_F(LigneCommande, Executable_ConversionVCard) {
    const Resultat r =
        Lancer({QStringLiteral("--format=vcf"), source, Chemin(QStringLiteral("carnet.vcf"))});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, FinsDeLigne(QString::fromUtf8(BilanResponsables)));
    EXPECT_EQ(r.erreurs, QString());
    EXPECT_EQ(LireOctets(Chemin(QStringLiteral("carnet.vcf"))),
              LireOctets(Donnees + QStringLiteral("cli/attendu/responsables_minimal.vcf")));
    EXPECT_EQ(Arbre(Chemin(QStringLiteral("VCards"))),
              Arbre(Donnees + QStringLiteral("cli/attendu/VCards")));
}

TEST_F(LigneCommande, Executable_ExtractionInconnueEtVersion) {
    Copier(QStringLiteral("conversion/inconnue.csv"), Chemin(QStringLiteral("inconnue.csv")));
    const Resultat r =
        Lancer({Chemin(QStringLiteral("inconnue.csv")), Chemin(QStringLiteral("carnet.ldif"))});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.sortie, QString());
    EXPECT_EQ(r.erreurs, FinsDeLigne(MessageExtractionNonReconnue() + QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("carnet.ldif"))));

    const Resultat version = Lancer({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.sortie, FinsDeLigne(QStringLiteral("onde2carnet " ONDE_VERSION "\n")));

    EXPECT_EQ(Lancer({}).code, 2);
}

// Relative paths from the folder the program runs in, "/" included on Windows.
TEST_F(LigneCommande, Executable_CheminsRelatifs) {
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("sortie.d")));
    const Resultat r = Lancer(
        {QStringLiteral("responsables.csv"), QStringLiteral("sortie.d/carnet")}, dossier.path());
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie, FinsDeLigne(QString::fromUtf8(BilanResponsables)));
    EXPECT_EQ(SansHorodatage(LireOctets(Chemin(QStringLiteral("sortie.d/carnet")))),
              SansHorodatage(LireOctets(
                  Donnees + QStringLiteral("conversion/attendu/responsables_minimal.ldif"))));
}

// A failed run names the extraction as it was typed, "./" and ".." kept; what lay under it
// names the book in full.
TEST_F(LigneCommande, Executable_EchecNommeLExtractionCommeEcrite) {
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("travail")));
    // the folder the program finds itself in, links resolved
    const QString racine = QFileInfo(dossier.path()).canonicalFilePath();
    const struct {
        QString repertoire;
        QString extraction;
    } cas[] = {{racine, QStringLiteral("responsables.csv")},
               {racine + QStringLiteral("/travail"), QStringLiteral("./../responsables.csv")}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.extraction.toStdString());
        const Resultat r =
            Lancer({c.extraction, QStringLiteral("absent/carnet.ldif")}, c.repertoire);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.sortie, QString());
        EXPECT_EQ(r.erreurs, FinsDeLigne(QStringLiteral("Erreur à l'encodage du fichier ") +
                                         QDir::toNativeSeparators(c.extraction) +
                                         QStringLiteral(".\nImpossible de créer le fichier « ") +
                                         QDir::toNativeSeparators(
                                             c.repertoire + QStringLiteral("/absent/carnet.ldif")) +
                                         QStringLiteral(" » : le dossier n'existe pas.\n")));
    }
}

// The list's line names its file in full, as the sheets' line does, however it was typed.
TEST_F(LigneCommande, Executable_ListeSansMelRelative_SonCheminEnEntier) {
    const QString racine = QFileInfo(dossier.path()).canonicalFilePath();
    const Resultat r = Lancer({QStringLiteral("--sans-mel=sans_mel.csv"),
                               QStringLiteral("responsables.csv"), QStringLiteral("carnet.ldif")},
                              racine);
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_EQ(r.sortie,
              FinsDeLigne(QString::fromUtf8(BilanResponsables) +
                          QStringLiteral("Liste des contacts sans mél enregistrée : ") +
                          QDir::toNativeSeparators(racine + QStringLiteral("/sans_mel.csv")) +
                          QLatin1Char('\n')));
    EXPECT_EQ(r.erreurs, QString());
    EXPECT_TRUE(QFileInfo::exists(Chemin(QStringLiteral("sans_mel.csv"))));
}

// The extraction is opened once for a whole action: the checks of the files beside the
// books, the run and the class sheets all take what was read. Seen from outside, as the
// system sees the program open files.
TEST_F(LigneCommande, Executable_LExtractionOuverteUneSeuleFois) {
#ifdef Q_OS_LINUX
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace introuvable (paquet Debian strace) : ouvertures non comptées";
    const QString racine = QFileInfo(dossier.path()).canonicalFilePath();
    const QString eleves = racine + QStringLiteral("/eleves.csv");
    Copier(QStringLiteral("conversion/eleves_repartis.csv"), eleves);
    ASSERT_TRUE(QDir(racine).mkdir(QStringLiteral("classes")));
    const struct {
        const char* cas;
        QString extraction;
        QStringList options;
    } cas[] = {
        {"un carnet", racine + QStringLiteral("/responsables.csv"), {}},
        {"la liste des contacts sans mél",
         racine + QStringLiteral("/responsables.csv"),
         {QStringLiteral("--sans-mel=%DOS%/sans_mel.csv")}},
        {"par classe, la liste et les fiches",
         eleves,
         {QStringLiteral("--par-classe"), QStringLiteral("--sans-mel=%DOS%/sans_mel.csv"),
          QStringLiteral("--fiches=%DOS%/fiches.pdf")}},
        {"par classe en vcf et les fiches",
         eleves,
         {QStringLiteral("--par-classe"), QStringLiteral("--format=vcf"),
          QStringLiteral("--fiches=%DOS%/fiches.pdf")}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const QString journal = racine + QStringLiteral("/openat.txt");
        QStringList arguments{QStringLiteral("-f"),
                              QStringLiteral("-e"),
                              QStringLiteral("trace=openat"),
                              QStringLiteral("-o"),
                              journal,
                              QStringLiteral(ONDE2CARNET)};
        for (const QString& option : c.options)
            arguments << Remplir(option);
        const bool parClasse = c.options.contains(QStringLiteral("--par-classe"));
        arguments << c.extraction
                  << (parClasse ? racine + QStringLiteral("/classes")
                                : racine + QStringLiteral("/carnet.ldif"));
        QProcess processus;
        // the leak checker of a sanitized build cannot work under a tracer
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("ASAN_OPTIONS"),
                             environnement.value(QStringLiteral("ASAN_OPTIONS")) +
                                 QStringLiteral(":detect_leaks=0"));
        processus.setProcessEnvironment(environnement);
        processus.start(strace, arguments);
        ASSERT_TRUE(processus.waitForFinished(120000));
        ASSERT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
        const QString ouvertures = QString::fromUtf8(LireOctets(journal));
        if (!ouvertures.contains(QStringLiteral("openat(")))
            GTEST_SKIP() << "strace n'a rien suivi (ptrace refusé ?)";
        EXPECT_EQ(ouvertures.count(QLatin1Char('"') + c.extraction + QLatin1Char('"')), 1)
            << ouvertures.toStdString();
    }
#else
    GTEST_SKIP() << "strace réservé à Linux";
#endif
}

} // namespace
} // namespace onde
