// A run stopped when asked: at the start, part-way or once every row is written, in every
// way the run walks its rows, it publishes nothing. The folder holds, byte for byte, what
// it held before: the old book, the backups, the cards of an earlier run (some replaced by
// then, some made), and no temporary file.

#include "essai_conversion.h"

#include "conversion/annulation.h"
#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace onde {
namespace {

using namespace essai;

// `n` distributed pupils, alternately in CP and CE1; two pupils in a row have the same
// parents, whom one contact per parent merges.
QByteArray Freres(int n) {
    QByteArray octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        const QByteArray f = QByteArray::number(i / 2);
        octets += "BERNARD;Lou" + k + ";CP;C2;;" + (i % 2 ? "CE1" : "CP") +
                  ";01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;"
                  "BERNARD;Anne" +
                  f + ";2 rue Neuve;69002 LYON;0601020304;anne" + f + "@exemple.fr;BERNARD;Marc" +
                  f + ";2 rue Neuve;69002 LYON;0601020305;marc" + f + "@exemple.fr;;;;;;;;;;\r\n";
    }
    return octets;
}

enum class Quand {
    Avant,  // asked before the run starts
    Milieu, // at the first progress past half the rows
    Fin,    // at the last progress: every row written, nothing published yet
};

struct CasAnnulation {
    const char* nom;
    const char* extension;
    bool parClasse;
    bool copie;
    bool regrouper;
    bool liste;
    int fils;
    Quand quand;
    bool premierRun = false; // nothing in the folder yet: no book, no cards, no VCards
};

void PrintTo(const CasAnnulation& cas, std::ostream* flux) {
    *flux << cas.nom;
}

const QByteArray AncienCarnet = "ancien carnet\r\n";
const QByteArray AncienneSauvegarde = "sauvegarde d'hier\r\n";
const QByteArray AncienneCarte = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:ancienne\r\nEND:VCARD\r\n";

// Lots side by side need 8192 rows or more; cards take long to write, and progress is told
// every 4096 rows.
int Rangees(const CasAnnulation& cas) {
    return QByteArrayView(cas.extension) == ".vcf" ? 4500 : 10000;
}

class Annulee : public ::testing::TestWithParam<CasAnnulation> {
protected:
    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        const CasAnnulation& cas = GetParam();
        dossier = racine.filePath(QStringLiteral("carnets"));
        ASSERT_TRUE(QDir().mkpath(dossier));
        p.source = racine.filePath(QStringLiteral("extraction.csv"));
        ASSERT_TRUE(EcrireOctets(p.source, cas.parClasse || cas.regrouper
                                               ? Freres(Rangees(cas))
                                               : Responsables(Rangees(cas))));
        p.extension = QLatin1String(cas.extension);
        p.parClasse = cas.parClasse;
        carnet = QDir(dossier).filePath(
            (cas.parClasse ? QStringLiteral("CP") : QStringLiteral("carnet")) +
            QLatin1String(cas.extension));
        p.destination = cas.parClasse ? dossier : carnet;
        p.outDir = dossier;
        p.dossierCourant = racine.path();
        p.encodage = Encodage::Utf8;
        p.regrouper = cas.regrouper;
        p.listeDiffusion = cas.liste;
        p.listeSansMél = true;
        p.fils = cas.fils;
        p.fiche.taille = TailleCarnet::Complet;
    }

    // What a whole run leaves, then an earlier state over it: the old book and a backup of
    // the day before; of the cards, one in three with an old content, one in three gone.
    std::map<QString, QByteArray> Preparer() {
        const ResultatRun complet = LancerConversion(p, {}, Moment);
        EXPECT_EQ(complet.issue, IssueRun::Terminee);
        const auto fait = Arbre(racine.path());
        EXPECT_TRUE(EcrireOctets(carnet, AncienCarnet));
        EXPECT_TRUE(
            EcrireOctets(carnet + QStringLiteral("__20261213_080000.bak"), AncienneSauvegarde));
        const QDir cartes(QDir(dossier).filePath(QStringLiteral("VCards")));
        int k = 0;
        for (const QString& nom : cartes.entryList(QDir::Files)) {
            if (k % 3 == 0) {
                EXPECT_TRUE(EcrireOctets(cartes.filePath(nom), AncienneCarte));
            } else if (k % 3 == 1) {
                EXPECT_TRUE(QFile::remove(cartes.filePath(nom)));
            }
            ++k;
        }
        return fait;
    }

    QTemporaryDir racine;
    QString dossier;
    QString carnet;
    ParametresRun p;
};

TEST_P(Annulee, RienNEstPublieEtToutEstCommeAvant) {
    const CasAnnulation& cas = GetParam();
    p.copie = false;
    const auto fait = cas.premierRun ? std::map<QString, QByteArray>{} : Preparer();
    p.copie = cas.copie;
    const auto avant = Arbre(racine.path());

    Annulation annulation;
    if (cas.quand == Quand::Avant)
        annulation.annuler();
    // told from the threads of the run, one at a time
    std::atomic<qsizetype> arret{-1};
    std::atomic<qsizetype> lignesEnTout{-1};
    const Avancement avancement = [&](qsizetype lignes, qsizetype total) {
        lignesEnTout = total;
        const bool maintenant = cas.quand == Quand::Fin ? lignes == total : 2 * lignes >= total;
        if (maintenant && !annulation.demandee()) {
            arret = lignes;
            annulation.annuler();
        }
    };
    const ResultatRun resultat = LancerConversion(p, avancement, Moment, &annulation);

    EXPECT_EQ(resultat.issue, IssueRun::Annulee) << resultat.cause.toStdString();
    EXPECT_EQ(resultat.messages, QStringList{MessageRunAnnule()});
    EXPECT_EQ(resultat.carnets, QStringList());
    EXPECT_EQ(resultat.dossierCartes, QString());
    EXPECT_TRUE(resultat.sansMél.empty());
    switch (cas.quand) {
    case Quand::Avant:
        EXPECT_EQ(arret, -1);
        break;
    case Quand::Milieu:
        EXPECT_GT(arret, 0);
        EXPECT_LT(arret, lignesEnTout);
        break;
    case Quand::Fin:
        EXPECT_GE(arret, Rangees(cas));
        EXPECT_EQ(arret, lignesEnTout);
        break;
    }
    EXPECT_EQ(Differences(avant, Arbre(racine.path())), QStringList());
    if (cas.premierRun)
        return;

    // The same run, with a stop that nobody asks for, writes what a run that cannot be
    // stopped wrote.
    const Annulation jamais;
    p.copie = false;
    EXPECT_EQ(LancerConversion(p, {}, Moment, &jamais).issue, IssueRun::Terminee);
    auto refait = Arbre(racine.path());
    refait.erase(QDir(racine.path()).relativeFilePath(carnet) +
                 QStringLiteral("__20261213_080000.bak"));
    EXPECT_EQ(refait, fait);
}

const CasAnnulation CasDAnnulation[] = {
    // one book, one thread
    {"Ldif_Avant", ".ldif", false, false, false, false, 1, Quand::Avant},
    {"Ldif_Milieu", ".ldif", false, false, false, false, 1, Quand::Milieu},
    {"Ldif_Fin", ".ldif", false, false, false, false, 1, Quand::Fin},
    // lots written side by side, behind a list worked out side by side
    {"LdifLots_Milieu", ".ldif", false, false, false, true, 2, Quand::Milieu},
    {"LdifLots_Fin", ".ldif", false, false, false, true, 2, Quand::Fin},
    // cards made and replaced while the rows are walked
    {"VCard_Avant", ".vcf", false, false, false, false, 1, Quand::Avant},
    {"VCard_Milieu", ".vcf", false, false, false, false, 1, Quand::Milieu},
    {"VCard_Fin", ".vcf", false, false, false, false, 1, Quand::Fin},
    {"VCardPremierRun_Milieu", ".vcf", false, false, false, false, 1, Quand::Milieu, true},
    // a book per class
    {"ParClasse_Milieu", ".ldif", true, false, false, true, 2, Quand::Milieu},
    {"ParClasseVCard_Milieu", ".vcf", true, false, false, false, 1, Quand::Milieu},
    {"ParClasseVCard_Fin", ".vcf", true, false, false, false, 1, Quand::Fin},
    // the backup made, then put back
    {"Copie_Milieu", ".ldif", false, true, false, false, 1, Quand::Milieu},
    {"Copie_Fin", ".ldif", false, true, false, false, 2, Quand::Fin},
    {"CopieParClasseVCard_Fin", ".vcf", true, true, false, false, 1, Quand::Fin},
    // one contact per parent: every row read first, then the books and the cards
    {"Regrouper_Milieu", ".ldif", false, false, true, true, 1, Quand::Milieu},
    {"RegrouperVCard_Fin", ".vcf", false, true, true, false, 1, Quand::Fin},
    {"RegrouperParClasseVCard_Fin", ".vcf", true, false, true, false, 1, Quand::Fin},
};

INSTANTIATE_TEST_SUITE_P(Annulation, Annulee, ::testing::ValuesIn(CasDAnnulation),
                         [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
