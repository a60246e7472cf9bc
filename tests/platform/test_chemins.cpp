/*
 * Checks, on strings alone, how a path is split into folder, name and extension, how an extension
 * is swapped, how a text becomes a usable file name, and how a folder and a name are joined.
 * Tables of literals each go through one parameterized test body, and the PrintTo overloads, found
 * through the namespace of the row type, label a failing row. The splitting table is chosen per
 * platform because separators differ; the other expectations are shared.
 */
#include "platform/chemins.h"

#include <gtest/gtest.h>

#include <QDir>

namespace onde {
namespace {

// Folder and name put together give the path back: the folder keeps its final separator, and the
// extension keeps its dot.
struct CasChemin {
    const char* chemin;
    const char* dossier;
    const char* nom;
    const char* extension;
    const char* avecLdif; // ChangerExtension(chemin, ".ldif")
};

void PrintTo(const CasChemin& cas, std::ostream* os) {
    *os << '"' << cas.chemin << '"';
}

class Parties : public ::testing::TestWithParam<CasChemin> {};

TEST_P(Parties, DossierNomExtension) {
    const auto& cas = GetParam();
    const QString chemin = QString::fromUtf8(cas.chemin);
    EXPECT_EQ(PartieDossier(chemin), QString::fromUtf8(cas.dossier));
    EXPECT_EQ(PartieNom(chemin), QString::fromUtf8(cas.nom));
    EXPECT_EQ(PartieExtension(chemin), QString::fromUtf8(cas.extension));
    EXPECT_EQ(ChangerExtension(chemin, u".ldif"), QString::fromUtf8(cas.avecLdif));
}

#ifdef Q_OS_WIN
// Backslash and colon end a folder part; a forward slash is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Windows, Parties,
    ::testing::Values(CasChemin{"C:\\Ecole\\eleves.csv", "C:\\Ecole\\", "eleves.csv", ".csv",
                                "C:\\Ecole\\eleves.ldif"},
                      CasChemin{"C:eleves.csv", "C:", "eleves.csv", ".csv", "C:eleves.ldif"},
                      CasChemin{"a/b.c\\d", "a/b.c\\", "d", "", "a/b.c\\d.ldif"},
                      CasChemin{"CM1/CM2.csv", "", "CM1/CM2.csv", ".csv", "CM1/CM2.ldif"}));
#else
// Just the last dot of the name counts: "archive.tar.gz" becomes "archive.tar.ldif", while the dot
// in "/ecole.d/" is ignored and ".ldif" is appended. ".profil" is all extension, which leaves
// "/a/.ldif". A backslash is an ordinary character here, so the Windows path has no folder.
INSTANTIATE_TEST_SUITE_P(
    Unix, Parties,
    ::testing::Values(
        CasChemin{"/home/ecole/eleves.csv", "/home/ecole/", "eleves.csv", ".csv",
                  "/home/ecole/eleves.ldif"},
        CasChemin{"eleves.csv", "", "eleves.csv", ".csv", "eleves.ldif"},
        CasChemin{"/ecole.d/eleves", "/ecole.d/", "eleves", "", "/ecole.d/eleves.ldif"},
        CasChemin{"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar.ldif"},
        CasChemin{"/a/.profil", "/a/", ".profil", ".profil", "/a/.ldif"},
        CasChemin{"fin.", "", "fin.", ".", "fin.ldif"}, CasChemin{"/a/", "/a/", "", "", "/a/.ldif"},
        CasChemin{"", "", "", "", ".ldif"},
        CasChemin{"C:\\Ecole\\eleves.csv", "", "C:\\Ecole\\eleves.csv", ".csv",
                  "C:\\Ecole\\eleves.ldif"},
        CasChemin{"/cl\u00E9s/\u00E9l\u00E8ves.CSV", "/cl\u00E9s/", "\u00E9l\u00E8ves.CSV", ".CSV",
                  "/cl\u00E9s/\u00E9l\u00E8ves.ldif"}));
#endif

struct CasNomSur {
    const char16_t* nom;
    const char16_t* sur;
};

void PrintTo(const CasNomSur& cas, std::ostream* os) {
    *os << '"' << QString::fromUtf16(cas.nom).toStdString() << '"';
}

class NomSur : public ::testing::TestWithParam<CasNomSur> {};

TEST_P(NomSur, CaracteresInterditsEtPeripheriques) {
    EXPECT_EQ(NomDeFichierSur(GetParam().nom), QString::fromUtf16(GetParam().sur));
}

// Each forbidden character becomes one underscore, so the length stays the same. For a device name
// the underscore goes in before the first dot or the trailing spaces: "NUL.tar.gz" gives
// "NUL_.tar.gz". "CON:" gets one underscore, not two, as the replaced colon already breaks the
// device name.
INSTANTIATE_TEST_SUITE_P(
    Chemins, NomSur,
    ::testing::Values(CasNomSur{u"CM1/CM2 <a>:\"b\"\\|?*\t\u00E9.", u"CM1_CM2 _a___b______\u00E9."},
                      CasNomSur{u"", u""},
                      // Windows' device names, whatever the case and whatever follows the first dot
                      CasNomSur{u"CON", u"CON_"}, CasNomSur{u"prn", u"prn_"},
                      CasNomSur{u"Aux", u"Aux_"}, CasNomSur{u"nul.a", u"nul_.a"},
                      CasNomSur{u"NUL.tar.gz", u"NUL_.tar.gz"}, CasNomSur{u"COM1", u"COM1_"},
                      CasNomSur{u"com9.CM1", u"com9_.CM1"}, CasNomSur{u"LPT0", u"LPT0_"},
                      CasNomSur{u"lpt5", u"lpt5_"}, CasNomSur{u"COM\u00B2", u"COM\u00B2_"},
                      // a contact without a first name: "NOM " before ".vcf"
                      CasNomSur{u"CON ", u"CON_ "}, CasNomSur{u"AUX  .b", u"AUX_  .b"},
                      // near misses stay as they are
                      CasNomSur{u"CONTE", u"CONTE"}, CasNomSur{u"COM10", u"COM10"},
                      CasNomSur{u"LPT", u"LPT"}, CasNomSur{u"COMA", u"COMA"},
                      CasNomSur{u"AUX PARENTS", u"AUX PARENTS"}, CasNomSur{u"a.CON", u"a.CON"},
                      CasNomSur{u"CON:", u"CON_"}));

// A separator already at the end is not doubled, and an empty folder gives the bare name, not a
// path at the root.
TEST(Chemins, JoindreAvecLeSeparateurNatif) {
    const QString sep = QDir::separator();
    const QString nom = QStringLiteral("a.vcf");
    EXPECT_EQ(JoindreChemin(QStringLiteral("dossier"), nom), "dossier" + sep + "a.vcf");
    EXPECT_EQ(JoindreChemin("dossier" + sep, nom), "dossier" + sep + "a.vcf");
    EXPECT_EQ(JoindreChemin(QString(), nom), nom);
}

} // namespace
} // namespace onde
