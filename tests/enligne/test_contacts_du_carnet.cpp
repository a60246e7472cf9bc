// The online book holds the vCard book's contacts: the same people, in the same order,
// with the same options, one card per card of the VCards folder.
#include "conversion/conversion.h"
#include "enligne/carte_en_ligne.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace onde {
namespace {

struct CasContacts {
    const char* nom;
    const char* exemple;
    bool garderSansMél;
    bool regrouper;
    bool parClasse;
    bool nomEnfant;
};

class ContactsDuCarnet_ : public testing::TestWithParam<CasContacts> {};

// Every FN of the vCard files under `dossier`, each file's in order, files by name.
QStringList Noms(const QString& chemin) {
    QFile fichier(chemin);
    fichier.open(QIODevice::ReadOnly);
    QStringList noms;
    static const QRegularExpression fn(u"^FN:(.*)\\r$"_s, QRegularExpression::MultilineOption);
    auto it = fn.globalMatch(QString::fromUtf8(fichier.readAll()));
    while (it.hasNext())
        noms << it.next().captured(1);
    return noms;
}

TEST_P(ContactsDuCarnet_, CeuxDuCarnetVCard) {
    const CasContacts& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    ParametresRun p;
    p.source = QStringLiteral(ONDE_EXAMPLES "/") + QString::fromLatin1(cas.exemple);
    p.extension = u".vcf"_s;
    p.encodage = Encodage::Utf8;
    p.garderSansMél = cas.garderSansMél;
    p.regrouper = cas.regrouper;
    p.parClasse = cas.parClasse;
    p.fiche.nomEnfant = cas.nomEnfant;
    p.dossierCourant = dossier.path();
    p.outDir = dossier.path();
    p.destination = cas.parClasse ? dossier.path() : dossier.filePath(u"carnet.vcf"_s);
    const ResultatRun resultat = LancerConversion(p);
    ASSERT_EQ(resultat.issue, IssueRun::Terminee) << resultat.cause.toStdString();

    const ContactsDuCarnet contacts = ContactsDuCarnetVCard(p, LireExtraction(p.source));
    EXPECT_TRUE(contacts.entiers);
    QStringList noms;
    for (const TParent& c : contacts.contacts)
        noms << (cas.nomEnfant ? c.enfants : c.prénom + u' ' + c.nom);
    QStringList carnet;
    for (const QString& livre : resultat.carnets)
        carnet += Noms(livre);
    if (cas.parClasse) {
        // the class books follow the classes, the online book the extraction
        noms.sort();
        carnet.sort();
    }
    EXPECT_EQ(noms, carnet);

    // one online card per card of the VCards folder
    const std::vector<CarteEnLigne> cartes =
        CartesDuCarnet(contacts.contacts, p.fiche, VersionVCard::V4);
    EXPECT_EQ(qsizetype(cartes.size()), QDir(resultat.dossierCartes).entryList(QDir::Files).size());
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, ContactsDuCarnet_,
    testing::Values(
        CasContacts{"Responsables", "responsables.csv", false, false, false, false},
        CasContacts{"ResponsablesSansMel", "responsables.csv", true, false, false, false},
        CasContacts{"ElevesRepartis", "eleves_repartis.csv", false, false, false, false},
        CasContacts{"ElevesRegroupes", "eleves_repartis.csv", true, true, false, false},
        CasContacts{"ElevesParClasse", "eleves_repartis.csv", false, false, true, false},
        CasContacts{"ElevesNomEnfant", "eleves_repartis.csv", false, false, false, true},
        CasContacts{"NonRepartis", "eleves_non_repartis.csv", false, false, false, false}),
    [](const testing::TestParamInfo<CasContacts>& info) { return std::string(info.param.nom); });

TEST(ContactsDuCarnet, LigneFautiveLesContactsDAvantGardesMaisPasEntiers) {
    // the example's header and first rows, then a row cut short
    QFile exemple(QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv"));
    ASSERT_TRUE(exemple.open(QIODevice::ReadOnly));
    const QList<QByteArray> lignes = exemple.readAll().split('\n');
    QTemporaryDir dossier;
    ParametresRun p;
    p.source = dossier.filePath(u"coupee.csv"_s);
    QFile coupee(p.source);
    ASSERT_TRUE(coupee.open(QIODevice::WriteOnly));
    coupee.write(lignes[0] + '\n' + lignes[1] + '\n' + lignes[2] + "\nx\r\n");
    coupee.close();
    const ContactsDuCarnet contacts = ContactsDuCarnetVCard(p, LireExtraction(p.source));
    EXPECT_FALSE(contacts.entiers);
    EXPECT_FALSE(contacts.cause.isEmpty());
    EXPECT_FALSE(contacts.contacts.empty());
}

} // namespace
} // namespace onde
