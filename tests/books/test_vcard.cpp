#include "books/vcard.h"

#include "outils.h"
#include "platform/fichier_texte.h"

#include <QTemporaryDir>

using namespace onde;
using namespace onde::essai;

namespace {

struct CasCarnet {
    const char* nom;
    bool nomEnfant;
    int typeCarnet;
    const char* attendu;
};

class CarnetVCF : public testing::TestWithParam<CasCarnet> {};

// The four test contacts written as cards, compared whole with the book written by
// hand from the card layout.
TEST_P(CarnetVCF, EgaleLeCarnetAttendu) {
    const CasCarnet& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("carnet.vcf"));

    FichierTexte carnet(chemin, Encodage::Ansi);
    for (const TParent& contact : ContactsEssai())
        EcrireFicheVCF(carnet, contact, OptionsFiche{cas.nomEnfant, cas.typeCarnet});
    carnet.fermer();

    EXPECT_TRUE(MemesOctets(LireOctets(chemin), LireOctets(Donnee(cas.attendu))));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CarnetVCF,
    testing::Values(CasCarnet{"ParentMinimal", false, 1, "fiches_parent_minimal.vcf"},
                    CasCarnet{"ParentComplet", false, 0, "fiches_parent_complet.vcf"},
                    CasCarnet{"EnfantMinimal", true, 1, "fiches_enfant_minimal.vcf"},
                    CasCarnet{"EnfantComplet", true, 0, "fiches_enfant_complet.vcf"},
                    CasCarnet{"ParentSansChoix", false, -1, "fiches_parent_minimal.vcf"},
                    CasCarnet{"EnfantSansChoix", true, -1, "fiches_enfant_minimal.vcf"}),
    [](const testing::TestParamInfo<CasCarnet>& info) { return std::string(info.param.nom); });

// Only the street loses what lies below code 33 at its ends; inside it, and in the
// town, blanks and controls stay.
TEST(CarteVCF, AdresseSeuleRognee) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("carte.vcf"));
    TParent contact;
    contact.adresse = QStringLiteral("\x01\x1F \t1\true  !\r\n ");
    contact.commune = QStringLiteral(" \tVILLE ");
    FichierTexte carte(chemin, Encodage::Ansi);
    EcrireFicheVCF(carte, contact, OptionsFiche{false, 0});
    carte.fermer();
    const QByteArray attendu = "BEGIN:VCARD\r\n"
                               "VERSION:4.0\r\n"
                               "EMAIL;PREF=1:\r\n"
                               "FN: \r\n"
                               "NICKNAME:\r\n"
                               "NOTE:\r\n"
                               "N:;;;;\r\n"
                               "ADR;TYPE=home:;;1\true  !; \tVILLE ;;;\r\n"
                               "TEL;TYPE=home;VALUE=TEXT:\r\n"
                               "TEL;TYPE=work;VALUE=TEXT:\r\n"
                               "TEL;TYPE=cell;VALUE=TEXT:\r\n"
                               "END:VCARD\r\n";
    EXPECT_TRUE(MemesOctets(LireOctets(chemin), attendu));
}

} // namespace
