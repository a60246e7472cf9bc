// Both entry writers on the same four contacts, for every state of the two options,
// compared whole with books written by hand from the entry and card layouts.
#include "books/ldif.h"
#include "books/vcard.h"
#include "outils.h"
#include "platform/fichier_texte.h"

#include <QTemporaryDir>

using namespace onde;
using namespace onde::essai;

namespace {

// A clock that starts at 14 December 2026 10:30:00 and moves one second per reading,
// so that every entry shows the stamp it computed itself.
Horloge HorlogeQuiAvance() {
    auto secondes = std::make_shared<int>(0);
    return [secondes] {
        return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)).addSecs((*secondes)++);
    };
}

struct CasCarnet {
    const char* nom;
    bool ldif;
    bool nomEnfant;
    int typeCarnet; // 0 "Complet", 1 "Minimal", -1 no selection
    const char* attendu;
};

class Fiches : public testing::TestWithParam<CasCarnet> {};

TEST_P(Fiches, EgaleLeCarnetAttendu) {
    const CasCarnet& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("carnet"));
    const OptionsFiche options{cas.nomEnfant, cas.typeCarnet};

    FichierTexte carnet(chemin, Encodage::Ansi);
    const Horloge horloge = HorlogeQuiAvance();
    for (const TParent& contact : ContactsEssai()) {
        if (cas.ldif)
            EcrireFicheLDIF(carnet, contact, options, horloge);
        else
            EcrireFicheVCF(carnet, contact, options);
    }
    carnet.fermer();

    EXPECT_TRUE(MemesOctets(LireOctets(chemin), LireOctets(Donnee(cas.attendu))));
}

// Only "Complet" makes a complete entry; "Minimal" and no selection do not.
INSTANTIATE_TEST_SUITE_P(
    Options, Fiches,
    testing::Values(CasCarnet{"LdifParentMinimal", true, false, 1, "fiches_parent_minimal.ldif"},
                    CasCarnet{"LdifParentComplet", true, false, 0, "fiches_parent_complet.ldif"},
                    CasCarnet{"LdifEnfantMinimal", true, true, 1, "fiches_enfant_minimal.ldif"},
                    CasCarnet{"LdifEnfantComplet", true, true, 0, "fiches_enfant_complet.ldif"},
                    CasCarnet{"LdifParentSansChoix", true, false, -1, "fiches_parent_minimal.ldif"},
                    CasCarnet{"LdifEnfantSansChoix", true, true, -1, "fiches_enfant_minimal.ldif"},
                    CasCarnet{"VcfParentMinimal", false, false, 1, "fiches_parent_minimal.vcf"},
                    CasCarnet{"VcfParentComplet", false, false, 0, "fiches_parent_complet.vcf"},
                    CasCarnet{"VcfEnfantMinimal", false, true, 1, "fiches_enfant_minimal.vcf"},
                    CasCarnet{"VcfEnfantComplet", false, true, 0, "fiches_enfant_complet.vcf"},
                    CasCarnet{"VcfParentSansChoix", false, false, -1, "fiches_parent_minimal.vcf"},
                    CasCarnet{"VcfEnfantSansChoix", false, true, -1, "fiches_enfant_minimal.vcf"}),
    [](const testing::TestParamInfo<CasCarnet>& info) { return std::string(info.param.nom); });

} // namespace
