/*
 * Checks that reading a file block by block gives the same lines as cutting all its bytes at once.
 * Each case is written to a temporary file, then read by ChargerLignes and by a LecteurLignes
 * given a small or large size. The reference is Lignes::DepuisOctets on the same bytes, so no
 * expected text is spelled out and the ANSI cases hold whatever the system's code page. A missing
 * file must throw when the reader is built.
 */
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <tuple>

namespace onde {
namespace {

struct CasLecteur {
    const char* nom;
    QByteArray octets;
};

void PrintTo(const CasLecteur& cas, std::ostream* os) {
    *os << cas.nom;
}

// The length is given because UTF-16 text holds zero bytes, at which a plain literal would be cut:
// the mark and five units make 12.
QByteArray Octets(const char* texte, qsizetype n) {
    return QByteArray(texte, n);
}

// Files whose line ends, marks and characters fall on every side of a block's end.
const CasLecteur Cas[] = {
    {"vide", ""},
    {"une_ligne", "abc"},
    {"crlf", "a\r\nbc\r\ndef\r\n"},
    {"cr_puis_lf_separes", "ab\r\ncd\r\n\r\nef\r"},
    {"cr_seuls", "a\rb\r\rc\r"},
    {"lf_cr", "a\n\rb\n\r\nc"},
    {"fins_seules", "\r\r\n\r\n\n\r"},
    {"ligne_plus_longue_qu_un_bloc", "abcdefghijklmnopqrstuvwxyz\r\nz"},
    {"ansi", "Civilit\xE9;\x80\r\nLef\xE8vre \x9C\x81\r\n"},
    {"utf8_bom", "\xEF\xBB\xBF"
                 "Civilit\xC3\xA9\r\n\xC5\x93\xF0\x9F\x98\x80x\r\n"},
    {"utf8_marque_en_tete_de_ligne", "\xEF\xBB\xBF"
                                     "a\r\n\xEF\xBB\xBF\xEF\xBB\xBF"
                                     "b\r\n\xEF\xBB\xBF\r\n"},
    {"utf8_deux_marques_au_debut", "\xEF\xBB\xBF\xEF\xBB\xBF"
                                   "a\r\nb"},
    {"utf8_caractere_tronque", "\xEF\xBB\xBF"
                               "a\xE2\x82\r\n\xC3\r\nb\xE2"},
    {"marque_ansi", "\xEF\xBB"},
    {"utf16le", Octets("\xFF\xFE"
                       "a\0\r\0\n\0\xE9\0\r\0",
                       12)},
    {"utf16be", Octets("\xFE\xFF\0a\0\n\0b", 8)},
};

QStringList EnListe(const Lignes& lignes) {
    QStringList liste;
    for (qsizetype i = 0; i < lignes.size(); ++i)
        liste.append(lignes[i].toString());
    return liste;
}

class LecteurParBlocs : public ::testing::TestWithParam<std::tuple<CasLecteur, int>> {};

TEST_P(LecteurParBlocs, DonneLesLignesDuFichierEntier) {
    const auto& [cas, taille] = GetParam();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("f.txt"));
    {
        // Leaving this scope closes the file, so its buffered bytes are on disk before the readers
        // open it.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cas.octets), cas.octets.size());
    }
    const QStringList attendu = EnListe(Lignes::DepuisOctets(cas.octets));
    EXPECT_EQ(EnListe(ChargerLignes(chemin)), attendu);

    LecteurLignes lecteur(chemin, taille);
    QStringList lues;
    Lignes bloc;
    while (lecteur.suivant(bloc)) {
        // A true return must bring at least one line; an empty file gives false at the first call.
        EXPECT_FALSE(bloc.empty());
        lues += EnListe(bloc);
    }
    EXPECT_EQ(lues, attendu);
    // Once the end is reached, asking again still gives false.
    EXPECT_FALSE(lecteur.suivant(bloc));
}

// With 3, "ab\r\ncd" is cut between CR and LF; 1 << 20 exceeds every case.
INSTANTIATE_TEST_SUITE_P(Fichiers, LecteurParBlocs,
                         ::testing::Combine(::testing::ValuesIn(Cas),
                                            ::testing::Values(3, 4, 5, 7, 1 << 20)),
                         [](const auto& info) {
                             // Test names must be unique, so the size follows the case's name, as
                             // in crlf_3.
                             return std::string(std::get<0>(info.param).nom) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(LecteurLignes, FichierAbsentLeveErreurFichier) {
    QTemporaryDir dossier;
    EXPECT_THROW(LecteurLignes(dossier.filePath(QStringLiteral("absent.txt"))), ErreurFichier);
}

} // namespace
} // namespace onde
