#include "fichiers.h"

#include "platform/balayage.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <string>
#include <tuple>

namespace onde {
namespace {

QStringList EnListe(const Lignes& lignes) {
    QStringList liste;
    for (qsizetype i = 0; i < lignes.size(); ++i)
        liste.append(lignes[i].toString());
    return liste;
}

QString Donnee(const char* nom) {
    return QStringLiteral(ONDE_TEST_DATA "/platform/") + QLatin1String(nom);
}

// ---- cutting into lines

struct CasCoupe {
    const char* nom;
    const char* texte;
    std::vector<const char*> lignes;
};

void PrintTo(const CasCoupe& cas, std::ostream* os) {
    *os << cas.nom;
}

class Coupe : public ::testing::TestWithParam<CasCoupe> {};

TEST_P(Coupe, SuitLaRegleDesFinsDeLigne) {
    const auto& cas = GetParam();
    QStringList attendu;
    for (const char* l : cas.lignes)
        attendu.append(QString::fromLatin1(l));
    EXPECT_EQ(EnListe(Lignes::DepuisTexte(QString::fromLatin1(cas.texte))), attendu);
}

// Each ending is one CR, one LF, or CR then LF: "\r\r\n" is two endings, "\n\r" too.
INSTANTIATE_TEST_SUITE_P(
    Cas, Coupe,
    ::testing::Values(CasCoupe{"vide", "", {}}, CasCoupe{"une_ligne", "a", {"a"}},
                      CasCoupe{"fin_crlf", "a\r\n", {"a"}}, CasCoupe{"fin_lf", "a\n", {"a"}},
                      CasCoupe{"fin_cr", "a\r", {"a"}}, CasCoupe{"cr_seul", "a\rb", {"a", "b"}},
                      CasCoupe{"lf_seul", "a\nb", {"a", "b"}},
                      CasCoupe{"crlf", "a\r\nb", {"a", "b"}},
                      CasCoupe{"cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
                      CasCoupe{"lf_cr", "a\n\rb", {"a", "", "b"}},
                      CasCoupe{"lf_cr_lf", "a\n\r\nb", {"a", "", "b"}},
                      CasCoupe{"cr_cr", "a\r\rb", {"a", "", "b"}},
                      CasCoupe{"ligne_vide_interieure", "a\r\n\r\nb", {"a", "", "b"}},
                      CasCoupe{"deux_sauts_finaux", "a\r\n\r\n", {"a", ""}},
                      CasCoupe{"un_saut_seul", "\r\n", {""}}, CasCoupe{"deux_lf", "\n\n", {"", ""}},
                      CasCoupe{"premiere_vide", "\nEntete;", {"", "Entete;"}},
                      CasCoupe{"blancs_gardes", " a \t\r\n b", {" a \t", " b"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Calls `f` with every text of up to `longueurMax` characters made of a letter, CR and LF.
template <typename F> void PourChaqueTexteDeFins(int longueurMax, F&& f) {
    const char alphabet[] = {'a', '\r', '\n'};
    for (int longueur = 0; longueur <= longueurMax; ++longueur) {
        int combinaisons = 1;
        for (int k = 0; k < longueur; ++k)
            combinaisons *= 3;
        for (int n = 0; n < combinaisons; ++n) {
            QByteArray texte;
            for (int k = 0, reste = n; k < longueur; ++k, reste /= 3)
                texte.append(alphabet[reste % 3]);
            f(texte);
        }
    }
}

std::string Visible(const QString& texte) {
    return QString(texte).replace(u'\r', u'R').replace(u'\n', u'N').toStdString();
}

// Every short text of line ends: the loaded lines are the lines the rule cuts, one by one.
TEST(Lignes, ToutesLesSuitesCourtesDeFinsDeLigne) {
    PourChaqueTexteDeFins(7, [](const QByteArray& octets) {
        const QString texte = QString::fromLatin1(octets);
        QStringList attendu;
        PourChaqueLigne(texte, [&](qsizetype debut, qsizetype taille) {
            attendu.append(texte.mid(debut, taille));
        });
        EXPECT_EQ(EnListe(Lignes::DepuisTexte(texte)), attendu) << Visible(texte);
    });
}

// The starts found in the bytes as they are read, one piece at a time, are those of the
// rule: every short text of line ends, cut in two at every place, alone and amid letters
// (so that its line ends fall in the sixteen-byte steps too).
TEST(Lignes, DebutsTrouvesDansLesOctetsParMorceaux) {
    PourChaqueTexteDeFins(6, [](const QByteArray& court) {
        for (const QByteArray& octets :
             {court, QByteArray(13, 'x') + court + QByteArray(17, 'y') + court}) {
            const QString texte = QString::fromLatin1(octets);
            std::vector<qsizetype> attendu;
            PourChaqueLigne(texte, [&](qsizetype debut, qsizetype) { attendu.push_back(debut); });
            if (!attendu.empty())
                attendu.push_back(texte.size());
            for (qsizetype coupe = 0; coupe <= octets.size(); ++coupe) {
                DebutsDeLignes debuts(octets.size());
                debuts.ajouter(QByteArrayView(octets).first(coupe));
                debuts.ajouter(QByteArrayView(octets).sliced(coupe));
                EXPECT_EQ(debuts.finir(), attendu) << Visible(texte) << " coupé à " << coupe;
            }
        }
    });
}

TEST(Lignes, AtHorsLimitesLeveErreurIndex) {
    const Lignes lignes = Lignes::DepuisTexte(QStringLiteral("a\nb"));
    EXPECT_EQ(lignes.at(1), u"b");
    try {
        lignes.at(2);
        FAIL() << "pas d'erreur";
    } catch (const ErreurIndex& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index de liste hors limites (2)"));
    }
    EXPECT_THROW(Lignes().at(0), ErreurIndex);
    EXPECT_THROW(lignes.at(-1), ErreurIndex);
}

// ---- a few values looked for in a block at once

// The two ways of the block scanners: the one this build uses (the vector unit's where
// there is one) and the plain loop, which must give the same masks.
struct Voie {
    const char* nom;
    quint32 (*utf16)(const char16_t*, char16_t, char16_t);
    quint32 (*utf16Seul)(const char16_t*, char16_t);
    quint32 (*octets)(const unsigned char*, char, char);
};

void PrintTo(const Voie& voie, std::ostream* os) {
    *os << voie.nom;
}

const Voie VoieDuProgramme{
    "programme",
    [](const char16_t* d, char16_t a, char16_t b) { return balayage::PositionsUtf16(d, a, b); },
    [](const char16_t* d, char16_t a) { return balayage::PositionsUtf16(d, a); },
    [](const unsigned char* o, char a, char b) { return balayage::PositionsOctets(o, a, b); }};

const Voie VoieScalaire{
    "scalaire",
    [](const char16_t* d, char16_t a, char16_t b) {
        return balayage::PositionsUtf16Scalaire(d, a, b);
    },
    [](const char16_t* d, char16_t a) { return balayage::PositionsUtf16Scalaire(d, a); },
    [](const unsigned char* o, char a, char b) {
        return balayage::PositionsOctetsScalaire(o, a, b);
    }};

// Units that are none of the values looked for, though they hold their bytes or are next
// to them: a scanner that compared bytes, or ignored a sign, would find them.
constexpr std::array<char16_t, 7> AutresUnites = {u'a',      u'\x0C',   u'\x0E',  u'\u0D0A',
                                                  u'\u0A0D', u'\u8D0D', u'\uFFFF'};
constexpr std::array<unsigned char, 6> AutresOctets = {'a', 0x0C, 0x0E, 0x8D, 0x8A, 0xFF};

std::string Nom(const ::testing::TestParamInfo<std::tuple<Voie, int>>& info) {
    return std::string(std::get<0>(info.param).nom) + "_" + std::to_string(std::get<1>(info.param));
}

class BlocUtf16 : public ::testing::TestWithParam<std::tuple<Voie, int>> {};

// A line end at place k of the block amid other units: bits 2k and 2k + 1, nothing else,
// and k the first place; a later one adds its own bits. The block starts off the vector
// unit's alignment, as a line does.
TEST_P(BlocUtf16, UneValeurAChaquePlace) {
    const auto& [voie, k] = GetParam();
    for (const char16_t autre : AutresUnites) {
        for (const char16_t valeur : {u'\r', u'\n'}) {
            std::array<char16_t, 1 + balayage::UnitesParBloc> tampon;
            tampon.fill(autre);
            char16_t* bloc = tampon.data() + 1;
            bloc[k] = valeur;
            const quint32 masque = voie.utf16(bloc, u'\r', u'\n');
            EXPECT_EQ(masque, 3u << (2 * k)) << int(autre);
            EXPECT_EQ(balayage::PremiereUnite(masque), k) << int(autre);
            EXPECT_EQ(masque & balayage::UnBitParUnite, 1u << (2 * k)) << int(autre);
            bloc[balayage::UnitesParBloc - 1] = u'\n';
            EXPECT_EQ(voie.utf16(bloc, u'\r', u'\n'), (3u << (2 * k)) | (3u << 14)) << int(autre);
            EXPECT_EQ(balayage::PremiereUnite(voie.utf16(bloc, u'\r', u'\n')), k) << int(autre);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, BlocUtf16,
                         ::testing::Combine(::testing::Values(VoieDuProgramme, VoieScalaire),
                                            ::testing::Range(0, int(balayage::UnitesParBloc))),
                         Nom);

class BlocOctets : public ::testing::TestWithParam<std::tuple<Voie, int>> {};

TEST_P(BlocOctets, UneValeurAChaquePlace) {
    const auto& [voie, k] = GetParam();
    for (const unsigned char autre : AutresOctets) {
        for (const char valeur : {'\r', '\n'}) {
            std::array<unsigned char, 1 + balayage::OctetsParBloc> tampon;
            tampon.fill(autre);
            unsigned char* bloc = tampon.data() + 1;
            bloc[k] = valeur;
            EXPECT_EQ(voie.octets(bloc, '\r', '\n'), 1u << k) << int(autre);
            bloc[balayage::OctetsParBloc - 1] = '\r';
            EXPECT_EQ(voie.octets(bloc, '\r', '\n'), (1u << k) | (1u << 15)) << int(autre);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, BlocOctets,
                         ::testing::Combine(::testing::Values(VoieDuProgramme, VoieScalaire),
                                            ::testing::Range(0, int(balayage::OctetsParBloc))),
                         Nom);

class Bloc : public ::testing::TestWithParam<Voie> {};

// Nothing found gives no bit; values past 0x7FFF (a separator such as U+FF1B, a byte of
// the ANSI page) are found as any other; every place holding one sets its bits.
TEST_P(Bloc, RienOuPartoutEtValeursHautes) {
    const Voie& voie = GetParam();
    for (const char16_t autre : AutresUnites) {
        std::array<char16_t, balayage::UnitesParBloc> bloc;
        bloc.fill(autre);
        EXPECT_EQ(voie.utf16(bloc.data(), u'\r', u'\n'), 0u) << int(autre);
        EXPECT_EQ(voie.utf16Seul(bloc.data(), u'"'), 0u) << int(autre);
        EXPECT_EQ(voie.utf16Seul(bloc.data(), autre), 0xFFFFu) << int(autre);
    }
    std::array<char16_t, balayage::UnitesParBloc> bloc = {u';', u'\uFF1B', u'a',      u'\uFF1B',
                                                          u'"', u'\uFF1B', u'\uFF1B', u'\u1BFF'};
    EXPECT_EQ(voie.utf16Seul(bloc.data(), u'\uFF1B'), 0x3CCCu);
    EXPECT_EQ(voie.utf16Seul(bloc.data(), u'"'), 0x0300u);
    EXPECT_EQ(voie.utf16(bloc.data(), u';', u'"'), 0x0303u);
    for (const unsigned char autre : AutresOctets) {
        std::array<unsigned char, balayage::OctetsParBloc> octets;
        octets.fill(autre);
        EXPECT_EQ(voie.octets(octets.data(), '\r', '\n'), 0u) << int(autre);
        EXPECT_EQ(voie.octets(octets.data(), char(autre), '\n'), 0xFFFFu) << int(autre);
    }
    std::array<unsigned char, balayage::OctetsParBloc> octets;
    octets.fill('x');
    octets[2] = octets[9] = 0xE9;
    EXPECT_EQ(voie.octets(octets.data(), '\xE9', '\r'), (1u << 2) | (1u << 9));
}

INSTANTIATE_TEST_SUITE_P(Voies, Bloc, ::testing::Values(VoieDuProgramme, VoieScalaire),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---- decoding

struct CasFichier {
    const char* nom;
    std::vector<const char16_t*> lignes;
};

void PrintTo(const CasFichier& cas, std::ostream* os) {
    *os << cas.nom;
}

class Decodage : public ::testing::TestWithParam<CasFichier> {};

TEST_P(Decodage, MarqueDOrdreDesOctetsSinonPageAnsi) {
    const auto& cas = GetParam();
    if (!essai::PageAnsi1252())
        GTEST_SKIP() << "page de code ANSI du système autre que Windows-1252";
    QStringList attendu;
    for (const char16_t* l : cas.lignes)
        attendu.append(QString::fromUtf16(l));
    const QString chemin = Donnee(cas.nom);

    EXPECT_EQ(EnListe(ChargerLignes(chemin)), attendu);

    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(EnListe(Lignes::DepuisOctets(fichier.readAll())), attendu);

    const std::optional<QString> premiere = ChargerPremiereLigne(chemin);
    if (attendu.isEmpty())
        EXPECT_FALSE(premiere.has_value());
    else
        EXPECT_EQ(premiere, attendu.front());
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, Decodage,
    ::testing::Values(
        CasFichier{"utf8_bom.txt", {u"Civilit\u00E9;Nom", u"MME;Lef\u00E8vre \u0153"}},
        CasFichier{"utf16le_bom.txt", {u"Civilit\u00E9;Nom", u"MME;Lef\u00E8vre \u0153"}},
        CasFichier{"utf16be_bom.txt", {u"Civilit\u00E9;Nom", u"MME;Lef\u00E8vre \u0153"}},
        CasFichier{"ansi.txt", {u"Civilit\u00E9;Nom", u"MME;Lef\u00E8vre \u0153"}},
        // without a mark UTF-8 is read as Windows-1252, byte by byte
        CasFichier{"utf8_sans_bom.txt",
                   {u"Civilit\u00C3\u00A9;Nom", u"MME;Lef\u00C3\u00A8vre \u00C5\u201C"}},
        CasFichier{"bom_seul.txt", {}}, CasFichier{"vide.txt", {}}),
    [](const auto& info) {
        std::string nom = info.param.nom;
        return nom.substr(0, nom.find('.'));
    });

TEST(Decodage, MarqueAilleursQuEnTeteResteDuTexte) {
    const Lignes lignes = Lignes::DepuisOctets("a\n\xEF\xBB\xBF"
                                               "b");
#ifndef Q_OS_WIN
    EXPECT_EQ(EnListe(lignes), QStringList({"a", QString::fromUtf16(u"\u00EF\u00BB\u00BFb")}));
#else
    EXPECT_EQ(lignes.size(), 2);
#endif
}

// Only the first mark is taken off: a second one is the first character of the text
// (QString::fromUtf16 would drop it, hence QChar).
TEST(Decodage, SecondeMarqueEnTeteResteDuTexte) {
    EXPECT_EQ(EnListe(Lignes::DepuisOctets("\xEF\xBB\xBF\xEF\xBB\xBF"
                                           "a\r\nb")),
              QStringList({QChar(0xFEFF) + QStringLiteral("a"), "b"}));
    EXPECT_EQ(EnListe(Lignes::DepuisOctets(QByteArrayView("\xFF\xFE\xFF\xFE"
                                                          "a\0",
                                                          6))),
              QStringList({QChar(0xFEFF) + QStringLiteral("a")}));
}

TEST(Decodage, Utf16DernierOctetOrphelinNEstPasPerdu) {
    const Lignes lignes = Lignes::DepuisOctets(QByteArrayView("\xFF\xFE"
                                                              "a\0b",
                                                              5));
    EXPECT_EQ(EnListe(lignes), QStringList({QString::fromUtf16(u"a\uFFFD")}));
}

TEST(Decodage, Utf16LesFinsDeLigneSontDesCaracteresPasDesOctets) {
    // U+0D0A holds the bytes 0D 0A but is no line end
    const Lignes lignes = Lignes::DepuisOctets(QByteArrayView("\xFE\xFF\x0D\x0A\x00\x0A\x00x", 8));
    EXPECT_EQ(EnListe(lignes), QStringList({QString::fromUtf16(u"\u0D0A"), "x"}));
}

// ---- files

class FichierTemporaire : public ::testing::Test {
protected:
    QString Ecrire(const QByteArray& octets, const char* nom = "f.txt") {
        const QString chemin = dossier.filePath(QLatin1String(nom));
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(octets), octets.size());
        return chemin;
    }
    QTemporaryDir dossier;
};

TEST_F(FichierTemporaire, FichierAbsentLeveErreurFichierQuiLeNomme) {
    const QString chemin = dossier.filePath(QStringLiteral("absent.csv"));
    try {
        ChargerLignes(chemin);
        FAIL() << "pas d'erreur";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("absent.csv"))) << e.what();
    }
    EXPECT_THROW(ChargerPremiereLigne(chemin), ErreurFichier);
}

TEST_F(FichierTemporaire, DossierAuLieuDUnFichierLeveErreurFichier) {
    EXPECT_THROW(ChargerLignes(dossier.path()), ErreurFichier);
    EXPECT_THROW(ChargerPremiereLigne(dossier.path()), ErreurFichier);
}

// The first line of a file read in pieces must be the one the whole file gives, even
// when a character straddles the end of the first piece.
TEST_F(FichierTemporaire, PremiereLigneLongueCommeLeFichierEntier) {
    // with and without a leading "b", a two-byte character straddles the first piece's end
    for (const char* debut : {"", "b"}) {
        QString longue = QLatin1String(debut);
        for (int i = 0; i < 70000; ++i)
            longue.append(i % 3 ? QChar(u'\u00E9') : QChar(u'a'));
        longue.append(QString::fromUtf16(u"\U0001F600fin"));
        const QString texte = longue + QStringLiteral("\r\nsuite\r\n");

        const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + texte.toUtf8();
        QByteArray utf16le("\xFF\xFE");
        QByteArray utf16be("\xFE\xFF");
        for (QChar c : texte) {
            utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        for (const QByteArray& octets : {utf8, utf16le, utf16be}) {
            const QString chemin = Ecrire(octets);
            EXPECT_EQ(ChargerLignes(chemin).at(0), longue);
            EXPECT_EQ(ChargerPremiereLigne(chemin), longue);
        }
        // no line end at all: the whole file is the first line
        const QString chemin = Ecrire(QByteArray("\xEF\xBB\xBF") + longue.toUtf8());
        EXPECT_EQ(ChargerPremiereLigne(chemin), longue);
    }
}

TEST_F(FichierTemporaire, PremiereLigneVideNEstPasUneAbsenceDeLigne) {
    EXPECT_EQ(ChargerPremiereLigne(Ecrire("\r\nEntete;")), QString());
    EXPECT_EQ(ChargerPremiereLigne(Ecrire("\xEF\xBB\xBF\n")), QString());
}

// ---- UTF-8 without a mark

TEST(Utf8Valide, CeQuUtf8PermetEtRienDAutre) {
    const struct {
        QByteArray octets;
        bool valide;
    } cas[] = {
        {"", true},
        {"Civilit\xC3\xA9", true},
        {"\xE2\x82\xAC \xEF\xBF\xBD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
        {"\xED\x9F\xBF \xEE\x80\x80", true}, // around the surrogates
        {"Civilit\xE9", false},              // Windows-1252
        {"\x80", false},                     // a continuation alone
        {"\xC3", false},                     // cut short at the end
        {"\xC3(", false},                    // cut short by another character
        {"\xC0\xAF", false},                 // overlong
        {"\xE0\x80\xAF", false},             // overlong
        {"\xF0\x80\x80\xAF", false},         // overlong
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF\xFE", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Utf8Valide(c.octets), c.valide) << c.octets.toHex(' ').toStdString();
}

TEST_F(FichierTemporaire, Utf8SansMarque_LuEnUtf8OuRien) {
    const QString texte = QString::fromUtf16(u"Civilit\u00E9;Nom\r\nMME;Lef\u00E8vre \u0153");
    const QStringList lignes{QString::fromUtf16(u"Civilit\u00E9;Nom"),
                             QString::fromUtf16(u"MME;Lef\u00E8vre \u0153")};
    const QString sansMarque = Ecrire(texte.toUtf8());
    ASSERT_TRUE(ChargerLignesUtf8(sansMarque));
    EXPECT_EQ(EnListe(*ChargerLignesUtf8(sansMarque)), lignes);
    EXPECT_EQ(ChargerPremiereLigneUtf8(sansMarque), lignes[0]);
    EXPECT_TRUE(FichierUtf8SansMarque(sansMarque));

    // a mark: the loading rule reads it already
    const QString marque = Ecrire(QByteArray("\xEF\xBB\xBF") + texte.toUtf8());
    EXPECT_FALSE(ChargerLignesUtf8(marque).has_value());
    EXPECT_EQ(ChargerPremiereLigneUtf8(marque), std::nullopt);
    EXPECT_FALSE(FichierUtf8SansMarque(marque));

    // a first line of UTF-8, a second that is not
    const QString melange = Ecrire(lignes[0].toUtf8() + "\r\nMME;Lef\xE8vre");
    EXPECT_FALSE(ChargerLignesUtf8(melange).has_value());
    EXPECT_EQ(ChargerPremiereLigneUtf8(melange), lignes[0]);
    EXPECT_FALSE(FichierUtf8SansMarque(melange));

    // a first line that is not
    EXPECT_EQ(ChargerPremiereLigneUtf8(Ecrire("Civilit\xE9;Nom\r\n")), std::nullopt);
    EXPECT_EQ(ChargerPremiereLigneUtf8(Ecrire("")), std::nullopt);
    EXPECT_EQ(ChargerPremiereLigneUtf8(Ecrire("\r\nNom")), QString());
}

// Read a piece at a time, a character across two pieces is whole, a wrong byte far into the
// file is seen.
TEST_F(FichierTemporaire, Utf8SansMarque_LeFichierEntierCompte) {
    const QByteArray debut(64 * 1024 - 1, 'a');
    EXPECT_TRUE(FichierUtf8SansMarque(Ecrire(debut + "\xC3\xA9")));
    EXPECT_FALSE(FichierUtf8SansMarque(Ecrire(debut + "\xC3")));
    EXPECT_FALSE(FichierUtf8SansMarque(Ecrire(debut + QByteArray(300 * 1024, 'b') + "\xE9")));
    const QString longue = QString(70000, u'\u00E9');
    EXPECT_EQ(ChargerPremiereLigneUtf8(Ecrire(longue.toUtf8() + "\nsuite")), longue);
}

} // namespace
} // namespace onde
