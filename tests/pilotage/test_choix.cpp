// The choices as plain values, without any window: each rule that ties them together.

#include "conversion/messages.h"
#include "fichiers.h"
#include "pilotage/choix.h"
#include "platform/erreur.h"
#include "platform/fichier_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace onde;
using essai::Donnee;
using essai::EcrireOctets;
using essai::LireOctets;

namespace {

// Choices in a folder of their own, with the extractions of tests/data/ui, and what they
// told the user.
class Essai {
public:
    // The path can be taken from dossier because that member is declared before choix, and members
    // are built in declaration order. Each Essai therefore has a settings path in a temporary
    // folder of its own, and one test's choices can't reach another's.
    Essai() : choix(dossier.filePath(QStringLiteral("convertisseur.ini"))) {
        // Connecting a lambda without a context object makes Qt call it directly while the signal
        // is emitted. No event loop is needed, and a text is in dits by the time the call that
        // caused it returns.
        QObject::connect(&choix, &Choix::aDire, [this](const QString& texte) { dits << texte; });
        QObject::connect(&choix, &Choix::lancement,
                         [this](bool possible) { decisions << possible; });
    }

    // The expected paths go through toNativeSeparators because the tests compare them as plain
    // strings with what Choix gives back; on Windows a slash against a backslash would be enough
    // to fail.
    QString chemin(const QString& nom) const {
        return QDir::toNativeSeparators(dossier.filePath(nom));
    }
    // QFile::copy never overwrites, so copying the same fixture twice leaves the first copy in
    // place and gives the same path. The "repartis.csv" case of ChoixExtraction relies on this, as
    // it copies that file once as the earlier extraction and again as the one under test.
    QString copie(const char* fixture) const {
        const QString cible = chemin(QString::fromUtf8(fixture));
        QFile::copy(Donnee(QStringLiteral("ui/") + QString::fromUtf8(fixture)), cible);
        return cible;
    }

    // Must stay declared before choix: the constructor reads it to build choix, and since
    // destruction runs in reverse order the folder is removed only after choix is gone.
    QTemporaryDir dossier;
    Choix choix;
    // Texts sent by aDire, oldest first. Tests compare the whole list, so a repeated or unexpected
    // message fails as surely as a missing one.
    QStringList dits;
    // each time the rule on the run was asked
    QList<bool> decisions;
};

// --- The extraction chosen ---------------------------------------------------------------

struct CasExtraction {
    const char* fixture;
    TypeExtraction type;
    bool classesPossibles;
    int taille;         // after the choice, from complete
    // Left empty for "repartis.csv", where the name is not compared because per-class books remain
    // possible.
    const char* carnet; // the book's default name
    // Read after choisirParClasse(false) has been called in the cases where classes are not
    // possible, so it describes that state and not the one right after choosing the extraction.
    bool lancerPossible;
    const char* séparateur;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the struct. Without it a failing case would be shown as raw bytes instead of its fixture
// name.
void PrintTo(const CasExtraction& c, std::ostream* os) {
    *os << c.fixture;
}

class ChoixExtraction : public testing::TestWithParam<CasExtraction> {};

// The extraction under test is chosen on top of an earlier one with different choices, so the
// checks show both what is recomputed and what is kept.
TEST_P(ChoixExtraction, typeClassesTailleNomEtLancement) {
    const CasExtraction& c = GetParam();
    Essai e;
    // Starting from 0 makes a change visible: "non_repartis.csv" must move the size to 1, while
    // the other three fixtures must leave it at 0.
    e.choix.choisirTaille(0);
    // a per-class choice left from the extraction before
    e.choix.choisirExtraction(e.copie("repartis.csv"));
    // Comes after "repartis.csv" is chosen, since that is the extraction for which classes are
    // possible. The tick must then survive a second "repartis.csv" and fall with the other three
    // fixtures.
    e.choix.choisirParClasse(true);

    const QString source = e.copie(c.fixture);
    EXPECT_EQ(e.choix.choisirExtraction(source), c.type);
    EXPECT_EQ(e.choix.typeExtraction(), c.type);
    EXPECT_EQ(e.choix.source(), source);
    EXPECT_EQ(e.choix.classesPossibles(), c.classesPossibles);
    // Same expected value as the line before on purpose: the tick was set earlier, so it holds
    // exactly when the new extraction still allows classes.
    EXPECT_EQ(e.choix.parClasse(), c.classesPossibles);
    EXPECT_EQ(e.choix.taille(), c.taille);
    EXPECT_EQ(e.choix.etat().inDir, QDir::toNativeSeparators(e.dossier.path()));
    EXPECT_EQ(e.choix.dossierExtraction(), QDir::toNativeSeparators(e.dossier.path()));
    if (!c.classesPossibles) {
        // back to a single book: it takes the extraction's name
        e.choix.choisirParClasse(false);
        // A bare file name, with no folder: "responsables.csv" gives "responsables.ldif".
        EXPECT_EQ(e.choix.carnet(), QString::fromUtf8(c.carnet));
    }
    // For "inconnue.csv" this is true only because choisirParClasse(false) has just given the book
    // a name; ChoixExtractionInconnue shows the run refused when that call is not made.
    EXPECT_EQ(e.choix.lancerPossible(), c.lancerPossible);
    // the online book needs contacts, not a book
    EXPECT_EQ(e.choix.enLignePossible(), c.type != TypeExtraction::ExtractionInconnue);
    EXPECT_EQ(e.choix.etat().séparateur, QString::fromUtf8(c.séparateur));
    EXPECT_TRUE(e.dits.isEmpty()) << e.dits.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Types, ChoixExtraction,
    testing::Values(CasExtraction{"responsables.csv", TypeExtraction::ExtractionResponsables, false,
                                  0, "responsables.ldif", true, ";"},
                    CasExtraction{"repartis.csv", TypeExtraction::ElevesRepartis, true, 0, "", true,
                                  ";"},
                    CasExtraction{"non_repartis.csv", TypeExtraction::ElevesNonRepartis, false, 1,
                                  "non_repartis.ldif", true, ";"},
                    // the separator of the last extraction recognised stays
                    CasExtraction{"inconnue.csv", TypeExtraction::ExtractionInconnue, false, 0,
                                  "inconnue.ldif", true, ";"}));

// With no earlier extraction and no call to choisirParClasse, an unrecognised file gives the book
// no default name, and an empty book name keeps the run out of reach.
TEST(ChoixExtractionInconnue, laisseLeCarnetVide) {
    Essai e;
    e.choix.choisirExtraction(e.copie("inconnue.csv"));
    EXPECT_EQ(e.choix.carnet(), QString());
    EXPECT_FALSE(e.choix.lancerPossible());
    EXPECT_FALSE(e.choix.classesPossibles());
}

// The source is recorded before the failure and stays after the exception, so the user's path is
// not lost. inDir is not updated, and here it is still empty because nothing was chosen before.
TEST(ChoixExtractionDossierAbsent, leditEtGardeLeChoix) {
    Essai e;
    const QString absente = e.chemin(QStringLiteral("nulle/part/responsables.csv"));
    EXPECT_THROW(e.choix.choisirExtraction(absente), ErreurFichier);
    EXPECT_EQ(e.choix.source(), absente);
    EXPECT_EQ(e.choix.etat().inDir, QString());
}

// --- The book's name and the format --------------------------------------------------------

struct CasFormat {
    const char* nom;
    // 0 stands for LDIF and 1 for vCard, as the extensions expected in the table show.
    int formatAvant;
    const char* carnetChoisi; // confirmed in the book dialog, relative to the folder; "" none
    // Here -1 means that choisirFormat is not called a second time. In CasLancer the format really
    // is unselected, by passing -1 to it.
    int formatApres;          // then chosen; -1 none
    const char* carnet;       // expected, relative to the folder when a book was chosen
    const char* extension;
    int format;
    bool listePossible;
    bool liste; // ticked before: a vCard format takes it away
};

void PrintTo(const CasFormat& c, std::ostream* os) {
    *os << c.nom;
}

class ChoixFormat : public testing::TestWithParam<CasFormat> {};

// The order of calls matters. The list is ticked while LDIF is the format, so a later vCard format
// has something to take away; the book comes between the two format choices, so that its extension
// can change the format and a later format can change its extension.
TEST_P(ChoixFormat, nomExtensionEtListe) {
    const CasFormat& c = GetParam();
    Essai e;
    e.choix.choisirExtraction(e.copie("responsables.csv"));
    e.choix.choisirListeDiffusion(true);
    e.choix.choisirFormat(c.formatAvant);
    const bool choisi = *c.carnetChoisi != '\0';
    if (choisi)
        e.choix.choisirCarnet(e.chemin(QString::fromUtf8(c.carnetChoisi)));
    if (c.formatApres >= 0)
        e.choix.choisirFormat(c.formatApres);

    const QString attendu = QString::fromUtf8(c.carnet);
    // A default name is compared bare, while a book confirmed in the dialog keeps its full path,
    // even when a format change rewrites its extension.
    EXPECT_EQ(e.choix.carnet(), choisi ? e.chemin(attendu) : attendu);
    // True only when the name came through choisirCarnet; a later format change does not reset it.
    EXPECT_EQ(e.choix.etat().nomManuel, choisi);
    EXPECT_EQ(e.choix.etat().extension, QString::fromUtf8(c.extension));
    EXPECT_EQ(e.choix.format(), c.format);
    EXPECT_EQ(e.choix.etat().encodage, Encodage::Utf8);
    EXPECT_EQ(e.choix.listeDiffusionPossible(), c.listePossible);
    // Going back to LDIF makes the list available again but does not restore the tick: "VCF puis
    // LDIF" ends with listePossible true and liste false.
    EXPECT_EQ(e.choix.listeDiffusion(), c.liste);
    EXPECT_TRUE(e.choix.lancerPossible());
}

// Trace of "extension en capitales": format 1 unticks the list, then "ÉCOLE.LDIF" is confirmed,
// the format becomes 0, and the extension is rewritten in lower case while the base name keeps its
// capitals.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChoixFormat,
    testing::Values(
        CasFormat{"LDIF", 0, "", -1, "responsables.ldif", ".ldif", 0, true, true},
        CasFormat{"VCF", 1, "", -1, "responsables.vcf", ".vcf", 1, false, false},
        CasFormat{"VCF puis LDIF", 1, "", 0, "responsables.ldif", ".ldif", 0, true, false},
        CasFormat{"carnet nommé puis VCF", 0, "carnets/parents.ldif", 1, "carnets/parents.vcf",
                  ".vcf", 1, false, false},
        CasFormat{"carnet VCF en LDIF", 0, "école.vcf", -1, "école.vcf", ".vcf", 1, false, false},
        CasFormat{"extension en capitales", 1, "ÉCOLE.LDIF", -1, "ÉCOLE.ldif", ".ldif", 0, true,
                  false},
        // any other extension leaves the format shown, and the list, as they were
        CasFormat{"autre extension", 0, "notes.txt", -1, "notes.txt", ".txt", 0, true, true}));

// The second extraction would by default suggest a name drawn from "repartis", but a book the user
// has named is not replaced.
TEST(ChoixCarnet, nommeSurvitALExtractionSuivante) {
    Essai e;
    e.choix.choisirExtraction(e.copie("responsables.csv"));
    e.choix.choisirCarnet(e.chemin(QStringLiteral("parents.ldif")));
    e.choix.choisirExtraction(e.copie("repartis.csv"));
    EXPECT_EQ(e.choix.carnet(), e.chemin(QStringLiteral("parents.ldif")));
}

// --- What enables the run -----------------------------------------------------------------

struct CasLancer {
    const char* nom;
    const char* fixture;
    // Passed to choisirCarnet as it stands, without the folder, unlike in CasFormat. The bare
    // "responsables.csv" must still be recognised as the extraction itself.
    const char* carnet; // confirmed in the book dialog; "" none
    bool parClasse;
    bool sansFormat; // the format unselected before per-class is chosen
    bool lancerPossible;
    int messages; // 0 none, 1 book over the extraction, 2 no format
};

void PrintTo(const CasLancer& c, std::ostream* os) {
    *os << c.nom;
}

class ChoixLancer : public testing::TestWithParam<CasLancer> {};

// The format is unselected before per-class is ticked, so the message expected in the "sans
// format" case comes while ticking classes with no format to write them in.
TEST_P(ChoixLancer, boutonEtMessage) {
    const CasLancer& c = GetParam();
    Essai e;
    const QString source = e.copie(c.fixture);
    e.choix.choisirExtraction(source);
    if (*c.carnet != '\0')
        e.choix.choisirCarnet(QString::fromUtf8(c.carnet));
    if (c.sansFormat)
        e.choix.choisirFormat(-1);
    if (c.parClasse)
        e.choix.choisirParClasse(true);
    EXPECT_EQ(e.choix.lancerPossible(), c.lancerPossible);
    // Not every path has to emit lancement, so an empty list is accepted. When there were signals,
    // the last must agree with lancerPossible, or a button driven by the signal would show a stale
    // state.
    if (!e.decisions.isEmpty()) {
        EXPECT_EQ(e.decisions.last(), c.lancerPossible);
    }
    QStringList attendus;
    if (c.messages == 1)
        attendus << MessageCarnetEgalExtraction();
    if (c.messages == 2)
        attendus << TexteSansFormat();
    // Compares the full list: with messages at 0 nothing may have been said, and otherwise the
    // text must appear exactly once.
    EXPECT_EQ(e.dits, attendus);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChoixLancer,
    testing::Values(CasLancer{"carnet à côté", "responsables.csv", "", false, false, true, 0},
                    CasLancer{"carnet nommé comme l'extraction", "responsables.csv",
                              "responsables.csv", false, false, false, 1},
                    CasLancer{"par classe", "repartis.csv", "", true, false, true, 0},
                    CasLancer{"par classe sans format", "repartis.csv", "", true, true, false, 2},
                    CasLancer{"extraction inconnue", "inconnue.csv", "", false, false, false, 0}));

// The per-class books' folder, once chosen, leaves the run button as it was.
TEST(ChoixDossierDesClasses, creeSansDeciderDuLancement) {
    Essai e;
    e.choix.choisirExtraction(e.copie("repartis.csv"));
    e.choix.choisirParClasse(true);
    const QString classes = e.chemin(QStringLiteral("carnets/classes"));
    // Until a folder is chosen for the classes, the extraction's own folder is proposed.
    EXPECT_EQ(e.choix.dossierPourLesClasses(), QDir::toNativeSeparators(e.dossier.path()));
    // Drops the decisions caused by the setup, so that the check below sees only what
    // choisirDossierDesClasses emits.
    e.decisions.clear();
    e.choix.choisirDossierDesClasses(classes);
    // Neither "carnets" nor "classes" existed, so the call has to create both levels.
    EXPECT_TRUE(QFileInfo(classes).isDir());
    // In per-class mode the book field holds the folder, not a file name.
    EXPECT_EQ(e.choix.carnet(), classes);
    EXPECT_EQ(e.choix.etat().outDir, classes);
    EXPECT_TRUE(e.decisions.isEmpty());
    // the next dialog opens there
    EXPECT_EQ(e.choix.dossierPourLesClasses(), classes);
}

// Without an extraction there is nothing to name a book after: both calls must pass silently, and
// the run stays refused.
TEST(ChoixLancerSansExtraction, neChangeRien) {
    Essai e;
    e.choix.choisirFormat(1);
    e.choix.choisirParClasse(false);
    EXPECT_FALSE(e.choix.lancerPossible());
    EXPECT_TRUE(e.dits.isEmpty());
}

// --- Named after a child, or one contact per parent ----------------------------------------

struct CasExclusion {
    bool nomEnfant;
    bool regrouper;
    bool nomEnfantPossible;
    bool regrouperPossible;
};

class ChoixExclusion : public testing::TestWithParam<CasExclusion> {};

// Each option's availability is the opposite of the other's tick. With nomEnfant ticked,
// nomEnfantPossible stays true so it can be unticked, and regrouperPossible becomes false.
TEST_P(ChoixExclusion, chacuneHorsDePorteeQuandLAutreEstChoisie) {
    const CasExclusion& c = GetParam();
    Essai e;
    e.choix.choisirNomEnfant(c.nomEnfant);
    e.choix.choisirRegrouper(c.regrouper);
    EXPECT_EQ(e.choix.nomEnfantPossible(), c.nomEnfantPossible);
    EXPECT_EQ(e.choix.regrouperPossible(), c.regrouperPossible);
}

INSTANTIATE_TEST_SUITE_P(Cas, ChoixExclusion,
                         testing::Values(CasExclusion{false, false, true, true},
                                         CasExclusion{true, false, true, false},
                                         CasExclusion{false, true, false, true}));

// --- The run's parameters -----------------------------------------------------------------

struct CasParametres {
    const char* nom;
    bool parClasse;
    const char* carnet;      // confirmed, relative to the folder; "" the default name
    const char* outDir;      // chosen for the classes, relative to the folder; "" none
    const char* destination; // relative to the folder
    const char* sortie;      // the output folder given to the run, relative to the folder
};

void PrintTo(const CasParametres& c, std::ostream* os) {
    *os << c.nom;
}

class ChoixParametres : public testing::TestWithParam<CasParametres> {};

TEST_P(ChoixParametres, cheminsAbsolusEtDossierDeSortieExistant) {
    const CasParametres& c = GetParam();
    Essai e;
    // Only "carnets" is created. "absent" is left out on purpose, so that the table covers a book
    // whose folder exists and one whose folder does not.
    ASSERT_TRUE(QDir().mkpath(e.chemin(QStringLiteral("carnets"))));
    const QString source = e.copie("repartis.csv");
    e.choix.choisirExtraction(source);
    e.choix.choisirGarderSansMél(true);
    e.choix.choisirCopie(true);
    e.choix.choisirTaille(0);
    e.choix.choisirRegrouper(true);
    if (*c.carnet != '\0')
        e.choix.choisirCarnet(e.chemin(QString::fromUtf8(c.carnet)));
    if (c.parClasse)
        e.choix.choisirParClasse(true);
    if (*c.outDir != '\0')
        e.choix.choisirDossierDesClasses(e.chemin(QString::fromUtf8(c.outDir)));

    // Taken after all the choices, as a snapshot for the run. The checks below compare its paths
    // in full, never relative ones.
    const ParametresRun p = e.choix.parametresDuRun();
    // An empty entry in the table stands for the extraction's folder itself; the others are
    // resolved below it.
    const auto absolu = [&](const char* relatif) {
        return *relatif == '\0' ? QDir::toNativeSeparators(e.dossier.path())
                                : e.chemin(QString::fromUtf8(relatif));
    };
    EXPECT_EQ(p.source, source);
    EXPECT_EQ(p.dossierCourant, QDir::toNativeSeparators(e.dossier.path()));
    EXPECT_EQ(p.destination, absolu(c.destination));
    EXPECT_EQ(p.outDir, absolu(c.sortie));
    // The run must get an output folder that is already there, even when the folder of the chosen
    // book is missing.
    EXPECT_TRUE(QFileInfo(p.outDir).isDir());
    EXPECT_EQ(p.parClasse, c.parClasse);
    EXPECT_TRUE(p.garderSansMél);
    EXPECT_TRUE(p.copie);
    EXPECT_TRUE(p.regrouper);
    EXPECT_FALSE(p.fiche.nomEnfant);
    EXPECT_TRUE(p.listeSansMél);
    EXPECT_EQ(p.fiche.taille, TailleCarnet::Complet);
    EXPECT_EQ(p.encodage, Encodage::Utf8);

    // what the run leaves to the next
    ResultatRun resultat;
    // Nothing chosen above leads to ".vcf", so finding it in the state afterwards proves it was
    // taken from the run's result.
    resultat.extension = QStringLiteral(".vcf");
    e.choix.apresLeRun(p, resultat);
    EXPECT_EQ(e.choix.etat().outDir, p.outDir);
    EXPECT_EQ(e.choix.etat().extension, QStringLiteral(".vcf"));
}

// Trace of "dossier du carnet absent": the destination stays "absent/parents.ldif", but outDir
// falls back to the extraction's folder because "absent" does not exist. With
// "carnets/parents.ldif" the folder is there and outDir is "carnets".
INSTANTIATE_TEST_SUITE_P(
    Cas, ChoixParametres,
    testing::Values(
        CasParametres{"carnet à côté de l'extraction", false, "", "", "repartis.ldif", ""},
        CasParametres{"carnet ailleurs", false, "carnets/parents.ldif", "", "carnets/parents.ldif",
                      "carnets"},
        // the cards' folder is the extraction's while the book's does not exist
        CasParametres{"dossier du carnet absent", false, "absent/parents.ldif", "",
                      "absent/parents.ldif", ""},
        CasParametres{"par classe sans dossier", true, "", "", "", ""},
        CasParametres{"par classe dans un dossier", true, "", "classes", "classes", "classes"}));

// The book's folder exists when the book is chosen and is removed before parametresDuRun. The
// fallback to the extraction's folder must therefore depend on the disk at the moment the
// parameters are made, not on an earlier check.
TEST(ChoixParametresCarnet, carnetsDAvantSansLeurDossier) {
    Essai e;
    ASSERT_TRUE(QDir().mkpath(e.chemin(QStringLiteral("carnets"))));
    e.choix.choisirExtraction(e.copie("responsables.csv"));
    e.choix.choisirCarnet(e.chemin(QStringLiteral("carnets/parents.ldif")));
    ASSERT_TRUE(QDir(e.chemin(QStringLiteral("carnets"))).removeRecursively());
    EXPECT_EQ(e.choix.parametresDuRun().outDir, QDir::toNativeSeparators(e.dossier.path()));
}

// --- The settings ---------------------------------------------------------------------------

struct CasReglages {
    const char* nom;
    // Appended as raw text after the section header and two window keys, so each key needs its own
    // line end, and accented letters are written as UTF-8 bytes.
    const char* fichier; // the section's keys
    int format;
    const char* extension;
    bool nomEnfant;
    bool regrouper;
    int taille;
};

void PrintTo(const CasReglages& c, std::ostream* os) {
    *os << c.nom;
}

class ChoixReglages : public testing::TestWithParam<CasReglages> {};

TEST_P(ChoixReglages, lusSurLesChoix) {
    const CasReglages& c = GetParam();
    Essai e;
    ASSERT_TRUE(
        EcrireOctets(e.choix.cheminReglages(),
                     QByteArray("[Convertisseur]\nHaut=150\nStyle=Ruby Graphite\n") + c.fichier));
    Reglages fenetre;
    // Deliberately different from the style in the file, so that the check on lus.style shows the
    // file's value winning over the one passed in.
    fenetre.style = QStringLiteral("Glossy");
    const Reglages lus = e.choix.lireReglages(fenetre);
    // the window's own values come back with what the file holds
    EXPECT_EQ(lus.haut, 150);
    // The file written above has no key for this value, so 300 shows that an absent key does not
    // turn it into zero.
    EXPECT_EQ(lus.gauche, 300);
    EXPECT_EQ(lus.style, QStringLiteral("Ruby Graphite"));
    EXPECT_EQ(e.choix.format(), c.format);
    EXPECT_EQ(e.choix.etat().extension, QString::fromUtf8(c.extension));
    EXPECT_EQ(e.choix.nomEnfant(), c.nomEnfant);
    EXPECT_EQ(e.choix.regrouper(), c.regrouper);
    EXPECT_EQ(e.choix.taille(), c.taille);
    // An extension read from the settings is not a name given by the user, so the next extraction
    // may still set the default name.
    EXPECT_FALSE(e.choix.etat().nomManuel);
}

// Starting from format 0, ".LDIF" changes nothing and keeps its capitals, whereas ".VCF" switches
// to format 1 and is rewritten as ".vcf". A missing "Type de carnet" gives 1, while 0 and -1 are
// kept as read. When both exclusive options are set, nomEnfant stays and regrouper is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChoixReglages,
    testing::Values(CasReglages{"rien", "", 0, "", false, false, 1},
                    CasReglages{"LDIF gardé tel quel", "Extension du carnet=.LDIF\n", 0, ".LDIF",
                                false, false, 1},
                    // the format shown changes: it follows as for the user's own choice
                    CasReglages{"VCF", "Extension du carnet=.VCF\nType de carnet=0\n", 1, ".vcf",
                                false, false, 0},
                    CasReglages{"les deux options exclusives: la plus ancienne reste",
                                "Patronymes invers\xC3\xA9s=1\nUn seul contact par parent=1\n", 0,
                                "", true, false, 1},
                    CasReglages{"un contact par parent",
                                "Un seul contact par parent=1\nType de carnet=-1\n", 0, "", false,
                                true, -1}));

// The folder "neuf" does not exist beforehand, so saving has to create it. Essai serves only for
// its temporary folder here; the choices under test are separate objects.
TEST(ChoixReglagesFichier, enregistresAuCheminDonne) {
    Essai e;
    const QString ini = e.chemin(QStringLiteral("neuf/convertisseur.ini"));
    Choix choix(ini);
    choix.choisirCopie(true);
    choix.choisirFormat(1);
    // The style belongs to the window, so it is filled in on the returned settings before saving,
    // as a caller would do.
    Reglages r = choix.reglagesActuels();
    r.style = QStringLiteral("Glossy");
    choix.enregistrerReglages(r);

    // A second object on the same file shares no memory with the first, so what it holds can only
    // have come through the disk.
    Choix relus(ini);
    const Reglages lus = relus.lireReglages(Reglages());
    EXPECT_TRUE(relus.copie());
    EXPECT_EQ(relus.format(), 1);
    EXPECT_EQ(relus.etat().extension, QStringLiteral(".vcf"));
    EXPECT_EQ(lus.style, QStringLiteral("Glossy"));
}

// The online book's account goes to the settings after the other keys, the password never;
// a file that never had one gets none of its keys.
TEST(ChoixReglagesFichier, compteEnLigneSansMotDePasse) {
    Essai e;
    const QString ini = e.chemin(QStringLiteral("convertisseur.ini"));
    // Saved without ever being given an account, to get the reference file that must stay free of
    // account keys.
    Choix sans(ini);
    sans.enregistrerReglages(sans.reglagesActuels());
    EXPECT_FALSE(LireOctets(ini).contains("ligne"));

    Choix choix(ini);
    // The last argument is the choice to remember the password, read back below through
    // memoriserMotDePasse. The password itself is not a parameter.
    choix.choisirCompteEnLigne(QStringLiteral("https://dav.exemple.fr/carnets/école/"),
                               QStringLiteral("secrétariat"), true);
    choix.enregistrerReglages(choix.reglagesActuels());
    const QByteArray octets = LireOctets(ini);
    // Position of a key written before the account's; each account line must be found further on.
    const qsizetype fin = octets.indexOf("Extension du carnet=");
    // The leading line break ties each match to the start of a line. The first literal is cut
    // after \xA9 because the "c" that follows is a hexadecimal digit and would otherwise be read
    // as part of the escape. A line that is absent gives -1, which can't exceed fin, so it fails
    // too.
    for (const char* ligne : {"\nCarnet en ligne=https://dav.exemple.fr/carnets/\xC3\xA9"
                              "cole/",
                              "\nUtilisateur du carnet en ligne=secr\xC3\xA9tariat",
                              "\nM\xC3\xA9moriser le mot de passe=1"})
        EXPECT_GT(octets.indexOf(ligne), fin) << ligne;

    Choix relus(ini);
    // The returned window settings are not needed: the account is read into relus itself, where
    // the accessors below find it.
    relus.lireReglages(Reglages());
    EXPECT_EQ(relus.adresseEnLigne(), QStringLiteral("https://dav.exemple.fr/carnets/école/"));
    EXPECT_EQ(relus.utilisateurEnLigne(), QStringLiteral("secrétariat"));
    EXPECT_TRUE(relus.memoriserMotDePasse());
}

} // namespace
