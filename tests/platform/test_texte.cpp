/*
 * Pins down how text is lowered, compared without case and read as an integer. The first two tests
 * call the functions directly on literals. Integer reading is table-driven: each CasEntier row
 * goes through LireEntier, and what comes back is compared with the row's flags and value.
 */
#include "platform/texte.h"

#include <gtest/gtest.h>

namespace onde {
namespace {

TEST(Texte, MinusculesAsciiSeulement) {
    // Just A to Z are lowered: É and È come back as they were.
    EXPECT_EQ(MinusculesAscii(u"CARNET.LDIF \u00C9l\u00C8ve"),
              QString::fromUtf16(u"carnet.ldif \u00C9l\u00C8ve"));
}

TEST(Texte, MemeTexteSansCasseAccentsCompris) {
    EXPECT_TRUE(MemeTexteSansCasse(u"Civilité", u"CIVILITÉ"));
    EXPECT_TRUE(MemeTexteSansCasse(u"mme", u"MME"));
    // A trailing space makes the texts differ, so trimming before the comparison would break this.
    EXPECT_FALSE(MemeTexteSansCasse(u"MME", u"MME "));
    EXPECT_FALSE(MemeTexteSansCasse(u"e", u"é"));
}

// One row: the text, whether a bare x may open a hexadecimal number, whether reading must succeed,
// then the expected parts, ignored when `lu` is false.
struct CasEntier {
    const char16_t* texte;
    bool prefixeX;
    bool lu;
    quint64 valeur;
    bool negatif;
    bool hexadecimal;
};

class LireEntierTexte : public ::testing::TestWithParam<CasEntier> {};

TEST_P(LireEntierTexte, SigneChiffresEtPrefixes) {
    const CasEntier& cas = GetParam();
    const std::optional<EntierLu> lu = LireEntier(cas.texte, cas.prefixeX);
    ASSERT_EQ(lu.has_value(), cas.lu);
    // A refused text leaves the optional empty, and the checks below dereference it.
    if (!lu)
        return;
    EXPECT_EQ(lu->valeurAbsolue, cas.valeur);
    EXPECT_EQ(lu->negatif, cas.negatif);
    EXPECT_EQ(lu->hexadecimal, cas.hexadecimal);
}

// Sign and magnitude are apart: -$10 gives 16 with negatif set. The magnitude has 64 bits:
// 18446744073709551615 passes, but $ then 1 and sixteen zeros, 2^64, is refused.
INSTANTIATE_TEST_SUITE_P(
    Texte, LireEntierTexte,
    ::testing::Values(CasEntier{u"42", false, true, 42, false, false},
                      CasEntier{u"-17", false, true, 17, true, false},
                      CasEntier{u"+8", false, true, 8, false, false},
                      CasEntier{u"0x1f", false, true, 31, false, true},
                      CasEntier{u"0XFF", false, true, 255, false, true},
                      CasEntier{u"-$10", false, true, 16, true, true},
                      CasEntier{u"x1F", true, true, 31, false, true},
                      CasEntier{u"x1F", false, false, 0, false, false},
                      CasEntier{u"FFFFFFFFFFFFFFFF", false, false, 0, false, false},
                      CasEntier{u"$FFFFFFFFFFFFFFFF", false, true, ~quint64(0), false, true},
                      CasEntier{u"$10000000000000000", false, false, 0, false, false},
                      CasEntier{u"18446744073709551615", false, true, ~quint64(0), false, false},
                      // what Qt's own conversion would take, but an integer field does not
                      CasEntier{u" 1", false, false, 0, false, false},
                      CasEntier{u"1 ", false, false, 0, false, false},
                      CasEntier{u"+-1", false, false, 0, false, false},
                      CasEntier{u"0x", false, false, 0, false, false},
                      CasEntier{u"$", false, false, 0, false, false},
                      CasEntier{u"", false, false, 0, false, false},
                      CasEntier{u"1,5", false, false, 0, false, false},
                      CasEntier{u"\u0661", false, false, 0, false, false}));

} // namespace
} // namespace onde
