/*
 * Checks how one line of text is cut into a row of fields and how that row behaves afterwards.
 * Each non-empty line of the table goes through DecouperLigne as bare text and again as a line
 * held by Lignes, and ChampSimple must then agree field by field or give no answer. The later
 * tests cover index errors, a row that outlives its Lignes, moves, and replacing the last field.
 */
#include "extraction/rangee.h"
#include "platform/erreur.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace onde {
namespace {

QStringList Champs(const Rangee& rangee) {
    QStringList liste;
    for (qsizetype i = 0; i < rangee.size(); ++i)
        liste.append(rangee[i].toString());
    return liste;
}

struct CasLigne {
    // Ends up in the test name, so it must be unique in the table and hold only ASCII letters,
    // digits and underscores.
    const char* nom;
    const char* ligne;
    const char* séparateur;
    QStringList champs;
};

void PrintTo(const CasLigne& cas, std::ostream* os) {
    *os << cas.nom;
}

class Decoupe : public ::testing::TestWithParam<CasLigne> {};

TEST_P(Decoupe, ChampsDeLaLigne) {
    const auto& cas = GetParam();
    const QString ligne = QString::fromUtf8(cas.ligne);
    const QString séparateur = QString::fromUtf8(cas.séparateur);
    EXPECT_EQ(Champs(DecouperLigne(ligne, séparateur)), cas.champs);
    if (!ligne.isEmpty()) {
        // the same through the loaded lines, where the row shares the text
        const Lignes lignes = Lignes::DepuisTexte(QStringLiteral("entete\r\n") + ligne);
        EXPECT_EQ(Champs(DecouperLigne(lignes, 1, séparateur)), cas.champs);
    }
    // One field alone, as a walk that reads one field of each row takes it: the same
    // field, or no answer for a line that must be cut whole.
    if (ligne.isEmpty())
        return;
    // With quotes in the line, a separator may belong to a value, so finding a field by counting
    // separators could give a wrong one.
    const bool simple = séparateur.size() == 1 && !ligne.contains(u'"');
    // Runs one past the last field on purpose: for "a;;b;" indexes 0 to 3 must match and 4 must
    // throw.
    for (qsizetype i = 0; i <= cas.champs.size(); ++i) {
        if (!simple) {
            EXPECT_FALSE(ChampSimple(ligne, séparateur, i)) << i;
        } else if (i < cas.champs.size()) {
            EXPECT_EQ(ChampSimple(ligne, séparateur, i), cas.champs[i]) << i;
        } else {
            EXPECT_THROW(ChampSimple(ligne, séparateur, i), ErreurIndex) << i;
        }
    }
}

// Empty fields are kept, so "a;;b;" gives four and ";" gives two. With an even number of quotes, a
// separator inside a pair stays even in mid-field: ab"c;d"e;f gives abc;de and f. A line of
// nothing but quotes gives no field, yet "";"" gives two empty ones.
INSTANTIATE_TEST_SUITE_P(
    Cas, Decoupe,
    ::testing::Values(
        CasLigne{"champs_vides_gardes", "a;;b;", ";", {"a", "", "b", ""}},
        CasLigne{"separateur_en_tete", ";a", ";", {"", "a"}},
        CasLigne{"separateur_seul", ";", ";", {"", ""}},
        CasLigne{"sans_separateur", "abc", ";", {"abc"}},
        CasLigne{"autre_separateur", "a;b", ",", {"a;b"}},
        CasLigne{"blancs_gardes", " a ; b ", ";", {" a ", " b "}}, CasLigne{"vide", "", ";", {}},
        CasLigne{"deux_guillemets_seuls", "\"\"", ";", {}},
        CasLigne{"quatre_guillemets_seuls", "\"\"\"\"", ";", {}},
        CasLigne{"valeurs_vides_entre_guillemets", "\"\";\"\"", ";", {"", ""}},
        // a separator between an opening and a closing quote stays in the value
        CasLigne{"separateur_entre_guillemets", "\"x;y\";z", ";", {"x;y", "z"}},
        CasLigne{"adresse_avec_virgule",
                 "\"LEROY\",\"12, rue des Lilas\",\"69001 LYON\",\"paul.leroy@exemple.fr\"",
                 ",",
                 {"LEROY", "12, rue des Lilas", "69001 LYON", "paul.leroy@exemple.fr"}},
        CasLigne{"guillemets_au_milieu", "ab\"c;d\"e;f", ";", {"abc;de", "f"}},
        CasLigne{"guillemets_sans_separateur", "\"a\";\"b\"", ";", {"a", "b"}},
        // an odd count cannot be paired: every quote goes, every separator cuts
        CasLigne{"guillemet_impair", "a\"b;c", ";", {"ab", "c"}},
        CasLigne{"trois_guillemets", "\"x;y\";\"z", ";", {"x", "y", "z"}},
        CasLigne{"guillemet_seul", "\"", ";", {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Rangee, AtHorsLimitesLeveErreurIndex) {
    const Rangee rangee = DecouperLigne(u"a;b", u";");
    EXPECT_EQ(rangee.at(1), u"b");
    try {
        rangee.at(2);
        FAIL() << "pas d'erreur";
    } catch (const ErreurIndex& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index de liste hors limites (2)"));
    }
    EXPECT_THROW(rangee.at(-1), ErreurIndex);
    EXPECT_THROW(Rangee().at(0), ErreurIndex);
}

TEST(Rangee, SurvitAuxLignesEtAuDeplacement) {
    Rangee rangee;
    {
        // Lignes is destroyed at the end of this block while rangee lives on, so the row must keep
        // its text valid by itself.
        Lignes lignes = Lignes::DepuisTexte(QStringLiteral("e\nun;deux;trois\n\"x;y\";z"));
        rangee = DecouperLigne(lignes, 1, u";");
        Rangee autre = DecouperLigne(lignes, 2, u";");
        EXPECT_EQ(Champs(autre), QStringList({"x;y", "z"}));
        EXPECT_THROW(DecouperLigne(lignes, 3, u";"), ErreurIndex);
    }
    const Rangee deplacee = std::move(rangee);
    EXPECT_EQ(Champs(deplacee), QStringList({"un", "deux", "trois"}));
}

TEST(Rangee, RemplacerDernier) {
    Rangee rangee = DecouperLigne(u"a;b;c", u";");
    rangee.RemplacerDernier(QStringLiteral("suite"));
    EXPECT_EQ(Champs(rangee), QStringList({"a", "b", "suite"}));
    // The new text is not part of the cut line, so a move must carry it along with the other
    // fields.
    const Rangee deplacee = std::move(rangee);
    EXPECT_EQ(Champs(deplacee), QStringList({"a", "b", "suite"}));

    Rangee vide = DecouperLigne(u"\"\"", u";");
    // A line of only quotes has no last field, and the call must not create one.
    vide.RemplacerDernier(QStringLiteral("x"));
    EXPECT_TRUE(vide.empty());
}

TEST(Rangee, DeValeurs) {
    const Rangee rangee = Rangee::DeValeurs({"a", "", "c"});
    EXPECT_EQ(Champs(rangee), QStringList({"a", "", "c"}));
    EXPECT_TRUE(Rangee::DeValeurs({}).empty());
}

// A doubled quote is not read as an escaped one: both go, and no pairing is needed.
TEST(SansGuillemets, ToutGuillemetDisparait) {
    EXPECT_EQ(SansGuillemets(u"\"a\"b\"\"c\""), QStringLiteral("abc"));
    EXPECT_EQ(SansGuillemets(u"\"\""), QString());
}

} // namespace
} // namespace onde
