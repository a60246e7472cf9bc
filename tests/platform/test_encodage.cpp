#include "fichiers.h"

#include "platform/encodage.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace onde {
namespace {

// Elsewhere than on Windows the ANSI code page is Windows-1252; on Windows it is the
// system's, and these byte values hold when it is that same one.
#define SAUF_SI_AUTRE_PAGE_ANSI()                                                                  \
    if (!essai::PageAnsi1252())                                                                    \
    GTEST_SKIP() << "page de code ANSI du système autre que Windows-1252"

TEST(DecoderAnsi, HautDeLaTableEtOctetsNonDefinis) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    QByteArray octets;
    for (int b = 0x80; b <= 0x9F; ++b)
        octets.append(char(b));
    const QString attendu = QString::fromUtf16(
        u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D"
        u"\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
        u"\u0153\u009D\u017E\u0178");
    EXPECT_EQ(DecoderAnsi(octets), attendu);
}

TEST(DecoderAnsi, LatinUnEtAscii) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    EXPECT_EQ(DecoderAnsi("Civilit\xE9 \xA0\xFF"),
              QString::fromUtf16(u"Civilit\u00E9 \u00A0\u00FF"));
    EXPECT_EQ(DecoderAnsi(QByteArrayView("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

TEST(EncoderAnsi, ChaqueOctetFaitLAllerRetour) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    QByteArray tous;
    for (int b = 0; b < 256; ++b)
        tous.append(char(b));
    EXPECT_EQ(EncoderAnsi(DecoderAnsi(tous)), tous);
}

struct CasSubstitution {
    const char16_t* texte;
    const char* attendu;
};

class Substitution : public ::testing::TestWithParam<CasSubstitution> {};

TEST_P(Substitution, PremierCaractereDeLaDecompositionSinonPointDInterrogation) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    const auto& cas = GetParam();
    EXPECT_EQ(EncoderAnsi(QString::fromUtf16(cas.texte)), QByteArray(cas.attendu));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Substitution,
    ::testing::Values(CasSubstitution{u"\u0151", "o"},         // ő
                      CasSubstitution{u"\u015F", "s"},         // ş
                      CasSubstitution{u"Erd\u0151s", "Erdos"}, // in a word
                      CasSubstitution{u"\u01D6", "\xFC"}, // ǖ: first is ü, which the code page has
                      CasSubstitution{u"\u1E7B", "u"},    // ṻ: ū, then u
                      CasSubstitution{u"\u4E2D", "?"},    // CJK
                      CasSubstitution{u"a\U0001F600b",
                                      "a?b"},          // one character outside the BMP, one "?"
                      CasSubstitution{u"\uFB01", "?"}, // ﬁ: only a compatibility decomposition
                      CasSubstitution{u"\u2126", "?"}, // Ω ohm: decomposes to a Greek letter
                      CasSubstitution{u"x\xD800y", "x?y"}, // lone surrogate
                      CasSubstitution{u"\u0080", "?"},     // 0x80 is the euro sign, not U+0080
                      CasSubstitution{u"\u20AC\u0152\u00E9", "\x80\x8C\xE9"},
                      CasSubstitution{u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"}));

TEST(EncoderAnsi, JamaisLeCaractereDeSubstitution) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    // Qt's own encoder writes 0x1A for what the code page lacks; a book must never hold it
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c == 0x1A)
            continue;
        const QString texte = QString(QChar(char16_t(c)));
        const QByteArray octets = EncoderAnsi(texte);
        ASSERT_EQ(octets.size(), 1) << "U+" << std::hex << unsigned(c);
        ASSERT_NE(octets[0], '\x1A') << "U+" << std::hex << unsigned(c);
    }
}

TEST(EncoderAnsi, AjouteALaSuite) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    QByteArray sortie = "deb:";
    EncoderAnsi(u"\u00E9t\u00E9", sortie);
    EXPECT_EQ(sortie, QByteArray("deb:\xE9t\xE9"));
}

// Windows-1252 itself on every system, whatever its code page: the nearest letter for one
// it lacks, and whether anything was replaced.
struct CasWindows1252 {
    const char16_t* texte;
    const char* attendu;
    bool exact;
};

class Windows1252 : public ::testing::TestWithParam<CasWindows1252> {};

TEST_P(Windows1252, LettreLaPlusProche) {
    const auto& cas = GetParam();
    QByteArray sortie = "deb:";
    EXPECT_EQ(EncoderWindows1252(QString::fromUtf16(cas.texte), sortie), cas.exact);
    EXPECT_EQ(sortie, QByteArray("deb:") + cas.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Windows1252,
    ::testing::Values(CasWindows1252{u"", "", true}, CasWindows1252{u"Anaïs", "Ana\xEFs", true},
                      CasWindows1252{u"\u20AC\u0152\u0153\u0178", "\x80\x8C\x9C\x9F", true},
                      // Polish: the ogonek and the acute decompose, the stroke does not
                      CasWindows1252{u"\u0141ukasz \u0105\u015B\u017C\u0142", "Lukasz aszl", false},
                      // Vietnamese: the first letter of the decomposition that the code page has
                      CasWindows1252{u"Tr\u1EA6n Th\u1ECB H\u01B0\u01A1ng \u0110\u1EE9c",
                                     "Tr\xC2n Thi Huong Duc", false},
                      // Romanian and Turkish
                      CasWindows1252{u"\u0218tef\u0103nescu Ay\u015Fe \u0131\u0130",
                                     "Stefanescu Ayse iI", false},
                      CasWindows1252{u"\u4E2D\U0001F600", "??", false},
                      CasWindows1252{u"x\xD800y", "x?y", false}));

TEST(EncoderUtf8, AjouteALaSuite) {
    QByteArray sortie = BomUtf8;
    EncoderUtf8(u"\u00E9\u0151", sortie);
    EXPECT_EQ(sortie, QByteArray("\xEF\xBB\xBF\xC3\xA9\xC5\x91"));
}

#ifdef Q_OS_WIN
// The system's own code page, whichever it is: make windows-test runs this program under
// several (Wine takes it from the locale).
struct CasPageSysteme {
    UINT page;
    const char* octets;
    const char16_t* texte;
};

const CasPageSysteme PagesConnues[] = {
    {1252, "\x80\xE9\x9C", u"\u20AC\u00E9\u0153"},    {1250, "\x8A\xE8\xF8", u"\u0160\u010D\u0159"},
    {1251, "\xC0\xE9\xFF", u"\u0410\u0439\u044F"},    {932, "\x82\xA0\x93\xFA", u"\u3042\u65E5"},
    {65001, "\xC3\xA9\xE6\x97\xA5", u"\u00E9\u65E5"},
};

TEST(PageAnsi, CelleDuSysteme) {
    const UINT page = GetACP();
    const auto cas = std::find_if(std::begin(PagesConnues), std::end(PagesConnues),
                                  [page](const CasPageSysteme& c) { return c.page == page; });
    if (cas == std::end(PagesConnues))
        GTEST_SKIP() << "page de code " << page << " absente de la table";
    SCOPED_TRACE(page);
    const QString texte = QString::fromUtf16(cas->texte);
    EXPECT_EQ(DecoderAnsi(cas->octets), texte);
    EXPECT_EQ(EncoderAnsi(texte), QByteArray(cas->octets));

    // A file is read in pieces of 64 KiB: the first ends one byte into the characters,
    // inside the first of them when it takes several bytes.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("extraction.csv"));
    const qsizetype avant = 64 * 1024 - 1;
    const QByteArray octets = QByteArray(avant, 'x') + QByteArray(cas->octets).repeated(3);
    const QString attendu = QString(avant, QLatin1Char('x')) + texte.repeated(3);
    EnregistrerFichier(chemin, octets + "\r\nfin");
    const Lignes lignes = ChargerLignes(chemin);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0], attendu);
    EXPECT_EQ(ChargerPremiereLigne(chemin), attendu);
}
#endif

} // namespace
} // namespace onde
