// Hostile names: surnames, first names and class values that look like paths, hold
// control characters, are too long for a file name or differ only in case. A run
// writes only into its output folder and the VCards folder under it; a name the file
// system refuses fails the run with its one message and loses nothing already written.

#include "essai_conversion.h"

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"
#include "extraction/entetes.h"
#include "platform/encodage.h"
#include "platform/erreur.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

namespace onde {
namespace {

using namespace essai;

// Marks every name that tries to leave the output folder, so that an escape is easy to
// find in the folders around it.
const QString Evasion = QStringLiteral("EVASION_h9");

struct CasNom {
    const char* nom;
    const char* valeur;      // UTF-8; %RACINE% is the temporary folder
    bool refuse;             // too long for a file name: the vCard and per-class runs fail
    const char* autreValeur; // a second row's value, for names that differ only in case
};

void PrintTo(const CasNom& cas, std::ostream* flux) {
    *flux << cas.nom;
}

enum class Mode { Ldif, VCard, ParClasseLdif, ParClasseVCard };

const char* NomMode(Mode m) {
    switch (m) {
    case Mode::Ldif:
        return "Ldif";
    case Mode::VCard:
        return "VCard";
    case Mode::ParClasseLdif:
        return "ParClasseLdif";
    case Mode::ParClasseVCard:
        return "ParClasseVCard";
    }
    return "";
}

const std::string Long300(300, 'L');

const CasNom CasNoms[] = {
    {"RemonteeSlash",
     "../../"
     "EVASION_h9",
     false, nullptr},
    {"RemonteeAntislash",
     "..\\..\\"
     "EVASION_h9",
     false, nullptr},
    {"CheminAbsolu",
     "%RACINE%/../"
     "EVASION_h9",
     false, nullptr},
    {"LecteurWindows",
     "C:\\"
     "EVASION_h9",
     false, nullptr},
    {"LecteurSansAntislash",
     "C:"
     "EVASION_h9",
     false, nullptr},
    {"PointPoint", "..", false, nullptr},
    {"Point", ".", false, nullptr},
    {"Vide", "", false, nullptr},
    {"Controles",
     "A\x01"
     "B\x1f"
     "C\tD\x7f"
     "E",
     false, nullptr},
    {"CaracteresInterdits", "<a>|b?*\"c\"", false, nullptr},
    {"NePasSeulementEnCasse", "Dupont", false, "DUPONT"},
    {"TroisCentsCaracteres", Long300.c_str(), true, nullptr},
};

class NomsHostiles : public ::testing::TestWithParam<std::tuple<CasNom, Mode>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        ancienCourant = QDir::currentPath();
        // A name without folder would land in the current folder: make it the output.
        QDir().mkpath(racine.filePath(QStringLiteral("sortie")));
        QDir::setCurrent(racine.filePath(QStringLiteral("sortie")));
    }
    void TearDown() override { QDir::setCurrent(ancienCourant); }

    QString Valeur(const char* texte) const {
        return QString::fromUtf8(texte).replace(QStringLiteral("%RACINE%"), racine.path());
    }

    // Three distributed pupils: the hostile value is the surname of the first
    // responsable, the first name of the second and the class of the middle row.
    QByteArray Extraction(const QString& valeur, const QString& autre) const {
        QString texte =
            EntetesConnues()[size_t(TypeExtraction::ElevesRepartis)] + QStringLiteral("\r\n");
        const auto ligne = [](const QString& classe, const QString& nom0, const QString& prénom1,
                              const QString& k) {
            return QStringLiteral("PETIT;Lina%1;CP;C2;;%2;01/09/2026;;;;01/01/2020;LYON;69;"
                                  "FRANCE;F;;;;;;;;;Admis;%3;Anne;2 rue Neuve;69002 LYON;"
                                  "0601020304;anne%1@exemple.fr;PETIT;%4;2 rue Neuve;"
                                  "69002 LYON;0601020305;marc%1@exemple.fr;;;;;;;;;;\r\n")
                .arg(k, classe, nom0, prénom1);
        };
        texte += ligne(QStringLiteral("CE1"), QStringLiteral("PETIT"), QStringLiteral("Marc"),
                       QStringLiteral("1"));
        texte += ligne(valeur, valeur, valeur, QStringLiteral("2"));
        texte += ligne(autre.isNull() ? QStringLiteral("CP") : autre,
                       autre.isNull() ? QStringLiteral("ROUX") : autre,
                       autre.isNull() ? QStringLiteral("Paul") : autre, QStringLiteral("3"));
        QByteArray octets;
        EncoderAnsi(texte, octets);
        return octets;
    }

    QTemporaryDir racine;
    QString ancienCourant;
};

// The names in `dossier` that carry the escape mark.
QStringList Evades(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("*") + Evasion + QStringLiteral("*")},
                                   QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST_P(NomsHostiles, RienHorsDuDossierDeSortie) {
    const auto& [cas, mode] = GetParam();
    const bool vcard = mode == Mode::VCard || mode == Mode::ParClasseVCard;
    const bool parClasse = mode == Mode::ParClasseLdif || mode == Mode::ParClasseVCard;
    const QString extension = vcard ? QStringLiteral(".vcf") : QStringLiteral(".ldif");
    const QString sortie = racine.filePath(QStringLiteral("sortie"));
    const QString parent = QFileInfo(racine.path()).absolutePath();

    // Earlier books and a backup that the run must leave as they are.
    QDir(racine.path()).mkpath(QStringLiteral("source"));
    QDir(racine.path()).mkpath(QStringLiteral("voisin"));
    EcrireOctets(racine.filePath(QStringLiteral("voisin/carnet") + extension), "voisin\r\n");
    const QString carnet = QDir(sortie).filePath(
        (parClasse ? QStringLiteral("CE1") : QStringLiteral("carnet")) + extension);
    EcrireOctets(carnet, "ancien carnet\r\n");

    ParametresRun p;

    EtatRun etat;
    p.source = racine.filePath(QStringLiteral("source/extraction.csv"));
    EcrireOctets(p.source, Extraction(Valeur(cas.valeur),
                                      cas.autreValeur ? Valeur(cas.autreValeur) : QString()));
    p.destination = parClasse ? sortie : carnet;
    etat.extension = extension;
    p.encodage = Encodage::Utf8;
    etat.outDir = sortie;
    p.parClasse = parClasse;
    p.copie = true;

    const auto avant = Arbre(racine.path());
    const QStringList evadesAvant = Evades(parent);
    HoteEnregistreur hote;
    std::optional<QString> message;
    try {
        LancerConversion(p, etat, hote, Moment);
    } catch (const Erreur& e) {
        message = e.message();
    }
    const auto apres = Arbre(racine.path());

    // Nothing written outside the output folder, nothing lost anywhere.
    EXPECT_EQ(Evades(parent), evadesAvant);
    const QString sauvegarde =
        QDir(racine.path()).relativeFilePath(carnet) + QStringLiteral("__20261214_090507.bak");
    for (const auto& [nom, octets] : apres) {
        EXPECT_TRUE(nom == QLatin1String("sortie") || nom.startsWith(QLatin1String("sortie/")) ||
                    avant.count(nom))
            << "écrit hors du dossier de sortie : " << nom.toStdString();
        EXPECT_FALSE(nom.contains(Evasion) && !nom.startsWith(QLatin1String("sortie/")))
            << nom.toStdString();
    }
    // An LDIF book names no file after a contact: only a per-class book can be refused.
    const bool echecAttendu = cas.refuse && mode != Mode::Ldif;
    for (const auto& [nom, octets] : avant) {
        if (nom == QDir(racine.path()).relativeFilePath(carnet) && !echecAttendu) {
            ASSERT_TRUE(apres.count(sauvegarde)) << "pas de sauvegarde du carnet";
            EXPECT_EQ(apres.at(sauvegarde), QByteArray("ancien carnet\r\n"));
            continue;
        }
        ASSERT_TRUE(apres.count(nom)) << nom.toStdString() << " a disparu";
        EXPECT_EQ(apres.at(nom), octets) << nom.toStdString() << " a changé";
    }
    // Every card is a file right inside VCards.
    for (const auto& [nom, octets] : apres) {
        if (nom.startsWith(QLatin1String("sortie/VCards/"))) {
            EXPECT_FALSE(nom.mid(14).contains(QLatin1Char('/'))) << nom.toStdString();
        }
    }

    if (echecAttendu) {
        EXPECT_EQ(message, QStringLiteral("Erreur à l'encodage du fichier ") + p.source);
        EXPECT_TRUE(hote.messages.isEmpty()) << hote.messages.join(u'|').toStdString();
        // the cards written before the refused one go, the backup is put back
        EXPECT_EQ(apres, avant);
        return;
    }
    EXPECT_EQ(message, std::nullopt);
    ASSERT_FALSE(hote.messages.isEmpty());
    EXPECT_TRUE(hote.messages.first().startsWith(QStringLiteral("Traitement terminé.\n\n6 ")))
        << hote.messages.first().toStdString();
    // Every contact is in a book of the output folder.
    qsizetype entrees = 0;
    for (const auto& [nom, octets] : apres) {
        if (!nom.startsWith(QLatin1String("sortie/")) ||
            nom.startsWith(QLatin1String("sortie/VCards/")) || !nom.endsWith(extension))
            continue;
        entrees += octets.count(vcard ? "BEGIN:VCARD" : "objectclass: top");
    }
    EXPECT_EQ(entrees, 6);
}

INSTANTIATE_TEST_SUITE_P(Nom, NomsHostiles,
                         ::testing::Combine(::testing::ValuesIn(CasNoms),
                                            ::testing::Values(Mode::Ldif, Mode::VCard,
                                                              Mode::ParClasseLdif,
                                                              Mode::ParClasseVCard)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nom) + "_" +
                                    NomMode(std::get<1>(info.param));
                         });

} // namespace
} // namespace onde
