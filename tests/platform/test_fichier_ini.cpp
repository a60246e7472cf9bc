#include "disques.h"
#include "fichiers.h"
#include "platform/erreur.h"
#include "platform/fichier_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using onde::FichierIni;
using onde::essai::Immuable;
using onde::essai::LireOctets;

namespace {

const QString Donnees = QStringLiteral(ONDE_TEST_DATA "/platform/ini/");

void Ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(octets), octets.size());
}

// The line end a new file gets on this platform.
QByteArray Natif(QByteArray texte) {
#ifdef Q_OS_WIN
    texte.replace("\n", "\r\n");
#endif
    return texte;
}

class FichierIniTest : public ::testing::Test {
protected:
    QString chemin(const QString& nom) const { return dossier.filePath(nom); }
    QTemporaryDir dossier;
};

// ---- saving in place -------------------------------------------------------------

struct CasEnPlace {
    const char* entree;
    const char* attendu;
    bool ansi = false; // the file is written in Windows-1252
};

class EnregistrementEnPlace : public FichierIniTest,
                              public ::testing::WithParamInterface<CasEnPlace> {};

TEST_P(EnregistrementEnPlace, ChangeSeulementLesClesEcrites) {
    if (GetParam().ansi && !onde::essai::PageAnsi1252())
        GTEST_SKIP() << "page de code ANSI du système autre que Windows-1252";
    const QString ini = chemin(QStringLiteral("reglages.ini"));
    ASSERT_TRUE(QFile::copy(Donnees + QLatin1String(GetParam().entree), ini));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);

    FichierIni f(ini);
    f.ecrireEntier(u"Convertisseur", u"Haut", 120);                     // existing key
    f.ecrireEntier(u"CONVERTISSEUR", u"gauche", -7);                    // other case, spaces kept
    f.ecrireTexte(u"Convertisseur", u"Dossier entrée", u"/tmp/élèves"); // new key
    f.ecrireBooleen(u"Convertisseur", u"Backup", true);                 // after the previous one
    f.ecrireTexte(u"Vide", u"Clé", u"x");                               // section of comments only
    f.ecrireTexte(u"Fenêtre", u"Hauteur", u"5");                        // last section
    f.ecrireTexte(u"Licence", u"Notice", u"Licence MIT © 2026");        // new section
    f.enregistrer();

    EXPECT_EQ(LireOctets(ini), LireOctets(Donnees + QLatin1String(GetParam().attendu)));

    const FichierIni relu(ini);
    EXPECT_EQ(relu.lireTexte(u"Autre", u"Clé inconnue", {}), QStringLiteral("valeur gardée"));
    EXPECT_EQ(relu.lireTexte(u"Convertisseur", u"Dossier entrée", {}),
              QStringLiteral("/tmp/élèves"));
    EXPECT_EQ(relu.lireEntier(u"Convertisseur", u"Gauche", 0), -7);
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, EnregistrementEnPlace,
    ::testing::Values(CasEnPlace{"sections_lf.ini", "sections_lf_attendu.ini"},
                      // CR LF kept, the byte-order mark kept, a last line without line end
                      CasEnPlace{"sections_crlf_bom.ini", "sections_crlf_bom_attendu.ini"},
                      // an older file in the ANSI code page comes back in UTF-8
                      CasEnPlace{"sections_ansi.ini", "sections_ansi_attendu.ini", true}),
    [](const auto& info) {
        const std::string nom = info.param.entree;
        return nom.substr(0, nom.find('.'));
    });

TEST_F(FichierIniTest, SansFichierLePremierEnregistrementLeCree) {
    const QString ini = chemin(QStringLiteral("neuf.ini"));
    FichierIni f(ini);
    EXPECT_FALSE(f.contientCle(u"Convertisseur", u"Haut"));
    EXPECT_EQ(f.lireEntier(u"Convertisseur", u"Haut", 100), 100);
    EXPECT_EQ(f.lireTexte(u"Convertisseur", u"Style", QStringLiteral("Glossy")),
              QStringLiteral("Glossy"));
    f.ecrireEntier(u"Convertisseur", u"Haut", 100);
    f.ecrireTexte(u"Convertisseur", u"Style", u"Glossy");
    f.ecrireTexte(u"Licence", u"Notice", u"MIT");
    f.ecrireEntier(u"Convertisseur", u"Gauche", 300);
    f.enregistrer();
    EXPECT_EQ(LireOctets(ini), Natif("[Convertisseur]\nHaut=100\nStyle=Glossy\nGauche=300\n"
                                     "\n[Licence]\nNotice=MIT\n"));
}

TEST_F(FichierIniTest, ClesEtValeursSurviventAUnEnregistrementEtUneRelecture) {
    const QString ini = chemin(QStringLiteral("aller_retour.ini"));
    const QList<std::pair<QString, QString>> valeurs = {
        {QStringLiteral("Dossier entrée"), QStringLiteral("/home/élève/Données ÉCOLE")},
        {QStringLiteral("Contact sans mél"), QStringLiteral("1")},
        {QStringLiteral("Patronymes inversés"), QStringLiteral("0")},
        {QStringLiteral("Vide"), QString()},
        {QStringLiteral("Espaces"), QStringLiteral("  deux espaces de chaque côté  ")},
        {QStringLiteral("Espaces à droite"), QStringLiteral("fin  ")},
        {QStringLiteral("Espaces à gauche"), QStringLiteral("  début")},
        {QStringLiteral("Guillemets"), QStringLiteral("\"cité\"")},
        {QStringLiteral("Égal"), QStringLiteral("a=b;c #d")},
        {QStringLiteral("Emoji"), QStringLiteral("😀 ok")},
    };
    {
        FichierIni f(ini);
        for (const auto& [cle, valeur] : valeurs)
            f.ecrireTexte(u"Réglages", cle, valeur);
        f.ecrireTexte(u"Réglages", u"Deux lignes", u"un\r\ndeux\ntrois");
        f.enregistrer();
    }
    const FichierIni relu(ini);
    for (const auto& [cle, valeur] : valeurs)
        EXPECT_EQ(relu.lireTexte(u"réglages", cle, QStringLiteral("?")), valeur)
            << cle.toStdString();
    // a line break would split the line and let a value forge keys
    EXPECT_EQ(relu.lireTexte(u"Réglages", u"Deux lignes", {}), QStringLiteral("un  deux trois"));
    EXPECT_EQ(LireOctets(ini), Natif("[R\xC3\xA9glages]\n"
                                     "Dossier entr\xC3\xA9"
                                     "e=/home/\xC3\xA9l\xC3\xA8ve/Donn\xC3\xA9"
                                     "es \xC3\x89"
                                     "COLE\n"
                                     "Contact sans m\xC3\xA9l=1\n"
                                     "Patronymes invers\xC3\xA9s=0\n"
                                     "Vide=\n"
                                     "Espaces=\"  deux espaces de chaque c\xC3\xB4t\xC3\xA9  \"\n"
                                     "Espaces \xC3\xA0 droite=\"fin  \"\n"
                                     "Espaces \xC3\xA0 gauche=\"  d\xC3\xA9"
                                     "but\"\n"
                                     "Guillemets=\"\"cit\xC3\xA9\"\"\n"
                                     "\xC3\x89gal=a=b;c #d\n"
                                     "Emoji=\xF0\x9F\x98\x80 ok\n"
                                     "Deux lignes=un  deux trois\n"));
}

// A key is looked for in its own section only: the same name further down belongs to
// another section and stays as it is.
TEST_F(FichierIniTest, UneCleNouvelleNeRemplacePasCelleDUneAutreSection) {
    const QString ini = chemin(QStringLiteral("deux_sections.ini"));
    Ecrire(ini, "[Convertisseur]\nHaut=1\n[Autre]\nStyle=perso\n");
    FichierIni f(ini);
    f.ecrireTexte(u"Convertisseur", u"Style", u"Glossy");
    f.enregistrer();
    EXPECT_EQ(LireOctets(ini), QByteArray("[Convertisseur]\nHaut=1\nStyle=Glossy\n"
                                          "[Autre]\nStyle=perso\n"));
    EXPECT_EQ(FichierIni(ini).lireTexte(u"Autre", u"Style", {}), QStringLiteral("perso"));
}

// ---- reading values --------------------------------------------------------------

const QByteArray Valeurs = "Avant=hors section\n"
                           "[ Valeurs ]\n"
                           "Décimal=42\n"
                           "Négatif=-17\n"
                           "Plus=+8\n"
                           "Hexa=0x1F\n"
                           "HexaMaj=0XfF\n"
                           "Dollar=$2A\n"
                           "DollarNégatif=-$10\n"
                           "Espaces=   12   \n"
                           "Mot=douze\n"
                           "Vide=\n"
                           "Virgule=1.5\n"
                           "Max=2147483647\n"
                           "Min=-2147483648\n"
                           "Trop=2147483648\n"
                           "HexaTrop=0x100000000\n"
                           "DollarSeul=$\n"
                           "Zéro=0\n"
                           "Deux=2\n"
                           "MoinsUn=-1\n"
                           "ZéroHexa=0x0\n"
                           "Oui=oui\n"
                           "Double=premier\n"
                           "double=second\n"
                           "  Indenté  =  \"entre guillemets\"  \n"
                           "; Commentaire=non\n"
                           "[Suite]\n"
                           "Décimal=7\n";

struct CasEntier {
    const char16_t* cle;
    int attendu; // the default is 999
};

class LectureEntier : public FichierIniTest, public ::testing::WithParamInterface<CasEntier> {};

TEST_P(LectureEntier, DecimalHexadecimalOuDefaut) {
    Ecrire(chemin(QStringLiteral("v.ini")), Valeurs);
    const FichierIni f(chemin(QStringLiteral("v.ini")));
    EXPECT_EQ(f.lireEntier(u"Valeurs", GetParam().cle, 999), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Valeurs, LectureEntier,
    ::testing::Values(CasEntier{u"Décimal", 42}, CasEntier{u"Négatif", -17}, CasEntier{u"Plus", 8},
                      CasEntier{u"Hexa", 31}, CasEntier{u"HexaMaj", 255}, CasEntier{u"Dollar", 42},
                      CasEntier{u"DollarNégatif", -16}, CasEntier{u"Espaces", 12},
                      CasEntier{u"Mot", 999}, CasEntier{u"Vide", 999}, CasEntier{u"Virgule", 999},
                      CasEntier{u"Max", 2147483647}, CasEntier{u"Min", -2147483647 - 1},
                      CasEntier{u"Trop", 999}, CasEntier{u"HexaTrop", 999},
                      CasEntier{u"DollarSeul", 999}, CasEntier{u"Absente", 999},
                      CasEntier{u"Avant", 999}, CasEntier{u"Commentaire", 999}));

TEST_F(FichierIniTest, BooleensTextesEtNoms) {
    Ecrire(chemin(QStringLiteral("v.ini")), Valeurs);
    const FichierIni f(chemin(QStringLiteral("v.ini")));
    for (const bool defaut : {false, true}) {
        EXPECT_FALSE(f.lireBooleen(u"Valeurs", u"Zéro", defaut));
        EXPECT_FALSE(f.lireBooleen(u"Valeurs", u"ZéroHexa", defaut));
        EXPECT_TRUE(f.lireBooleen(u"Valeurs", u"Deux", defaut));
        EXPECT_TRUE(f.lireBooleen(u"Valeurs", u"MoinsUn", defaut));
        EXPECT_EQ(f.lireBooleen(u"Valeurs", u"Oui", defaut), defaut);
        EXPECT_EQ(f.lireBooleen(u"Valeurs", u"Absente", defaut), defaut);
    }
    // names without regard to case, the first of two keys, the first section only
    EXPECT_EQ(f.lireTexte(u"VALEURS", u"dOUBLE", {}), QStringLiteral("premier"));
    EXPECT_EQ(f.lireTexte(u"Valeurs", u"DÉCIMAL", {}), QStringLiteral("42"));
    EXPECT_EQ(f.lireTexte(u"Suite", u"Décimal", {}), QStringLiteral("7"));
    EXPECT_EQ(f.lireTexte(u"Valeurs", u"Indenté", {}), QStringLiteral("entre guillemets"));
    EXPECT_EQ(f.lireTexte(u"Valeurs", u"Vide", QStringLiteral("défaut")), QString());
    EXPECT_TRUE(f.contientCle(u"Valeurs", u"Vide"));
    EXPECT_EQ(f.lireTexte(u"Valeurs", u"Absente", QStringLiteral("défaut")),
              QStringLiteral("défaut"));
    EXPECT_EQ(f.lireTexte(u"Absente", u"Décimal", QStringLiteral("défaut")),
              QStringLiteral("défaut"));
}

TEST_F(FichierIniTest, TexteLuJusqua2047Caracteres) {
    const QString ini = chemin(QStringLiteral("long.ini"));
    const QString exact(2047, u'é');
    const QString long_(3000, u'é');
    // a surrogate pair across the limit is not cut in half
    const QString paire = QString(2046, u'a') + QStringLiteral("😀") + QStringLiteral("fin");
    {
        FichierIni f(ini);
        f.ecrireTexte(u"S", u"Exact", exact);
        f.ecrireTexte(u"S", u"Long", long_);
        f.ecrireTexte(u"S", u"Paire", paire);
        f.enregistrer();
    }
    const FichierIni f(ini);
    EXPECT_EQ(f.lireTexte(u"S", u"Exact", {}), exact);
    EXPECT_EQ(f.lireTexte(u"S", u"Long", {}), long_.left(2047));
    EXPECT_EQ(f.lireTexte(u"S", u"Paire", {}), QString(2046, u'a'));
}

// ---- failures --------------------------------------------------------------------

// Saving must fail with the message that names the file.
void AttendreErreurEcriture(const FichierIni& f) {
    try {
        f.enregistrer();
        ADD_FAILURE() << "the save should have failed";
    } catch (const onde::ErreurFichier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Impossible d'écrire dans %1")
                                   .arg(QDir::toNativeSeparators(f.chemin())));
    }
}

class EnregistrementImpossible : public FichierIniTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(EnregistrementImpossible, LAncienFichierResteEntier) {
    const bool dossierImmuable = GetParam();
    const QString sousDossier = chemin(QStringLiteral("reglages"));
    ASSERT_TRUE(QDir().mkpath(sousDossier));
    const QString ini = sousDossier + QStringLiteral("/convertisseur.ini");
    const QByteArray ancien = "[Convertisseur]\nHaut=5\n[Autre]\nCl\xC3\xA9=1\n";
    Ecrire(ini, ancien);

    FichierIni f(ini);
    f.ecrireEntier(u"Convertisseur", u"Haut", 6);
    f.ecrireTexte(u"Convertisseur", u"Style", u"Glossy");

    const Immuable verrou(dossierImmuable ? sousDossier : ini);
    if (!verrou.ok())
        GTEST_SKIP() << "chattr +i refusé ici : impossible de rendre un fichier non modifiable";
    AttendreErreurEcriture(f);
    EXPECT_EQ(LireOctets(ini), ancien);
    EXPECT_EQ(QDir(sousDossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("convertisseur.ini")});
}

INSTANTIATE_TEST_SUITE_P(Verrous, EnregistrementImpossible, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "DossierImmuable" : "FichierImmuable");
                         });

TEST_F(FichierIniTest, UnCheminIllisibleNEstJamaisRemplace) {
    // a folder where the file should be: read as empty, never replaced
    const QString ini = chemin(QStringLiteral("dossier.ini"));
    ASSERT_TRUE(QDir().mkpath(ini + QStringLiteral("/dedans")));
    FichierIni f(ini);
    EXPECT_EQ(f.lireEntier(u"Convertisseur", u"Haut", 100), 100);
    f.ecrireEntier(u"Convertisseur", u"Haut", 1);
    AttendreErreurEcriture(f);
    EXPECT_TRUE(QFileInfo(ini + QStringLiteral("/dedans")).isDir());
}

// ---- where the settings live -----------------------------------------------------

// The executable's name without its extension, ".ini", beside the executable or in the
// user's folder; joined with the platform's separator.
TEST(CheminFichierIni, BesideTheExecutableOrInTheUsersFolder) {
#ifdef Q_OS_WIN
    const QString utilisateur = QStringLiteral("C:\\Users\\léa\\AppData\\Local\\convertisseur");
    EXPECT_EQ(
        onde::CheminFichierIni(QStringLiteral("E:\\onde.2\\convertisseur.exe"), true, utilisateur),
        QStringLiteral("E:\\onde.2\\convertisseur.ini"));
    EXPECT_EQ(onde::CheminFichierIni(QStringLiteral("C:/Programmes/Convertisseur.exe"), true,
                                     utilisateur),
              QStringLiteral("C:\\Programmes\\Convertisseur.ini"));
    EXPECT_EQ(onde::CheminFichierIni(
                  QStringLiteral("C:\\Program Files\\Convertisseur ONDE\\convertisseur.exe"), false,
                  utilisateur),
              utilisateur + QStringLiteral("\\convertisseur.ini"));
    EXPECT_EQ(onde::CheminFichierIni(QStringLiteral("C:\\Program Files\\conv.ertisseur.exe"), false,
                                     utilisateur),
              utilisateur + QStringLiteral("\\conv.ertisseur.ini"));
#else
    const QString utilisateur = QStringLiteral("/home/léa/.config/convertisseur");
    EXPECT_EQ(
        onde::CheminFichierIni(QStringLiteral("/opt/onde.2/convertisseur"), true, utilisateur),
        QStringLiteral("/opt/onde.2/convertisseur.ini"));
    EXPECT_EQ(onde::CheminFichierIni(QStringLiteral("C:/Programmes/Convertisseur.exe"), true,
                                     utilisateur),
              QStringLiteral("C:/Programmes/Convertisseur.ini"));
    EXPECT_EQ(onde::CheminFichierIni(QStringLiteral("/usr/bin/convertisseur"), false, utilisateur),
              QStringLiteral("/home/léa/.config/convertisseur/convertisseur.ini"));
    EXPECT_EQ(
        onde::CheminFichierIni(QStringLiteral("/usr/bin/conv.ertisseur.bin"), false, utilisateur),
        QStringLiteral("/home/léa/.config/convertisseur/conv.ertisseur.ini"));
#endif
}

TEST(DossierSysteme, InstalledFoldersOnly) {
#ifdef Q_OS_WIN
    // Program Files as the system names it, in any case and with either separator
    const QString programmes = qEnvironmentVariable("ProgramFiles");
    ASSERT_FALSE(programmes.isEmpty());
    EXPECT_TRUE(onde::DossierSysteme(programmes));
    EXPECT_TRUE(onde::DossierSysteme(programmes + QStringLiteral("\\Convertisseur ONDE")));
    EXPECT_TRUE(onde::DossierSysteme(QDir::fromNativeSeparators(programmes).toUpper() +
                                     QStringLiteral("/Convertisseur ONDE")));
    const QString programmes32 = qEnvironmentVariable("ProgramFiles(x86)");
    if (!programmes32.isEmpty())
        EXPECT_TRUE(onde::DossierSysteme(programmes32 + QStringLiteral("\\Convertisseur ONDE")));
    EXPECT_TRUE(
        onde::DossierSysteme(qEnvironmentVariable("SystemRoot") + QStringLiteral("\\System32")));
    EXPECT_FALSE(onde::DossierSysteme(programmes + QStringLiteral(" ONDE\\convertisseur")));
    EXPECT_FALSE(onde::DossierSysteme(QStringLiteral("E:\\Convertisseur ONDE")));
    EXPECT_FALSE(onde::DossierSysteme(QDir::homePath() + QStringLiteral("/Documents")));
#else
    EXPECT_TRUE(onde::DossierSysteme(QStringLiteral("/usr/bin")));
    EXPECT_TRUE(onde::DossierSysteme(QStringLiteral("/usr/local/bin")));
    EXPECT_FALSE(onde::DossierSysteme(QStringLiteral("/usrlocal/bin")));
    EXPECT_FALSE(onde::DossierSysteme(QStringLiteral("/home/ecole/convertisseur")));
#endif
    EXPECT_FALSE(onde::DossierSysteme(QDir::tempPath()));
}

TEST_F(FichierIniTest, DossierInscriptibleEssaieVraiment) {
    EXPECT_TRUE(onde::DossierInscriptible(dossier.path()));
    EXPECT_FALSE(onde::DossierInscriptible(chemin(QStringLiteral("absent"))));
    const Immuable verrou(dossier.path());
    if (!verrou.ok())
        GTEST_SKIP() << "chattr +i refusé ici : impossible de rendre un dossier non modifiable";
    EXPECT_FALSE(onde::DossierInscriptible(dossier.path()));
    // the trial leaves nothing behind
    EXPECT_TRUE(
        QDir(dossier.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
