// Both entry writers on the same four contacts, for every state of the two options,
// compared whole with books written by hand from the entry and card layouts.
#include "books/ldif.h"
#include "books/vcard.h"
#include "contacts_essai.h"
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
    TailleCarnet taille;
    const char* attendu;
};

class Fiches : public testing::TestWithParam<CasCarnet> {};

TEST_P(Fiches, EgaleLeCarnetAttendu) {
    const CasCarnet& cas = GetParam();
    const OptionsFiche options{cas.nomEnfant, cas.taille};

    EcrivainLignes carnet(Encodage::Ansi);
    const Horloge horloge = HorlogeQuiAvance();
    for (const TParent& contact : ContactsEssai()) {
        if (cas.ldif)
            EcrireFicheLDIF(carnet, contact, options, horloge);
        else
            EcrireFicheVCF(carnet, contact, options);
    }
    EXPECT_TRUE(MemesOctets(carnet.octets(), LireOctets(DonneeLivres(cas.attendu))));
}

// The window's "no selection" reaches the writers as a minimal book (its own tests).
constexpr TailleCarnet Complet = TailleCarnet::Complet;
constexpr TailleCarnet Minimal = TailleCarnet::Minimal;
INSTANTIATE_TEST_SUITE_P(
    Options, Fiches,
    testing::Values(
        CasCarnet{"LdifParentMinimal", true, false, Minimal, "fiches_parent_minimal.ldif"},
        CasCarnet{"LdifParentComplet", true, false, Complet, "fiches_parent_complet.ldif"},
        CasCarnet{"LdifEnfantMinimal", true, true, Minimal, "fiches_enfant_minimal.ldif"},
        CasCarnet{"LdifEnfantComplet", true, true, Complet, "fiches_enfant_complet.ldif"},
        CasCarnet{"VcfParentMinimal", false, false, Minimal, "fiches_parent_minimal.vcf"},
        CasCarnet{"VcfParentComplet", false, false, Complet, "fiches_parent_complet.vcf"},
        CasCarnet{"VcfEnfantMinimal", false, true, Minimal, "fiches_enfant_minimal.vcf"},
        CasCarnet{"VcfEnfantComplet", false, true, Complet, "fiches_enfant_complet.vcf"}),
    [](const testing::TestParamInfo<CasCarnet>& info) { return std::string(info.param.nom); });

} // namespace
