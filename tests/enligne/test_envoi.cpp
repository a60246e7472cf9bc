// The online book's steps that need no server: the address typed, a new book's address.

#include "enligne/envoi.h"

#include <gtest/gtest.h>

using namespace onde;

namespace {

struct CasSaisie {
    const char* saisie;
    const char* adresse;
};

class AdresseTapee : public testing::TestWithParam<CasSaisie> {};

TEST_P(AdresseTapee, httpsQuandRienNEstDit) {
    EXPECT_EQ(AdresseSaisie(QString::fromUtf8(GetParam().saisie)).toString(),
              QString::fromUtf8(GetParam().adresse));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AdresseTapee,
    testing::Values(CasSaisie{"dav.exemple.fr/remote.php/dav",
                              "https://dav.exemple.fr/remote.php/dav"},
                    CasSaisie{"  https://dav.exemple.fr/  ", "https://dav.exemple.fr/"},
                    CasSaisie{"http://127.0.0.1:5232/", "http://127.0.0.1:5232/"},
                    CasSaisie{"", ""}));

struct CasNouveau {
    const char* nom;
    std::vector<const char*> existants; // paths of the books already there
    const char* adresse;
};

class NouveauCarnet : public testing::TestWithParam<CasNouveau> {};

TEST_P(NouveauCarnet, formeSimpleJamaisDejaPrise) {
    const QUrl domicile(QStringLiteral("https://dav.exemple.fr/carnets/secretariat/"));
    std::vector<CarnetTrouve> existants;
    for (const char* chemin : GetParam().existants)
        existants.push_back({domicile.resolved(QUrl(QString::fromUtf8(chemin))), {}, {}});
    EXPECT_EQ(AdresseNouveauCarnet(domicile, QString::fromUtf8(GetParam().nom), existants),
              domicile.resolved(QUrl(QString::fromUtf8(GetParam().adresse))));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NouveauCarnet,
    testing::Values(CasNouveau{"Parents d'élèves — CM1/CM2 #2", {}, "parents-d-eleves-cm1-cm2-2/"},
                    CasNouveau{"École Œuvre Ça", {}, "ecole-oeuvre-ca/"},
                    CasNouveau{"Łódź", {}, "lodz/"}, CasNouveau{"???", {}, "carnet/"},
                    CasNouveau{"CP", {"cp/", "cp-2/"}, "cp-3/"},
                    CasNouveau{"Une très longue liste de tous les parents des élèves de l'école",
                               {},
                               "une-tres-longue-liste-de-tous-les-parent/"}));

} // namespace
