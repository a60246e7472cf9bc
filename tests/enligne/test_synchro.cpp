// The plan of a send: the run's cards against the server's, and the texts it is told in.
#include "enligne/synchro.h"
#include "enligne/uid.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace onde {
namespace {

TParent Personne(const QString& nom, const QString& mél, const QString& enfants = {}) {
    TParent c;
    c.nom = nom;
    c.prénom = u"Jo"_s;
    c.mél = mél;
    c.enfants = enfants;
    return c;
}

CarteEnLigne Carte(const TParent& contact) {
    return FaireCarteEnLigne(contact, {}, VersionVCard::V4);
}

// A card of the program on the server, as its text reads back (maybe rewritten).
CarteServeur SurServeur(const CarteEnLigne& carte, const char* etag) {
    CarteServeur s;
    s.nomRessource = carte.nomRessource;
    s.url = QUrl(u"https://carnet.exemple/paul/ecole/"_s + carte.nomRessource);
    s.etag = QString::fromLatin1(etag);
    LireChampsCarte(carte.octets, s);
    return s;
}

const TParent A = Personne(u"ALPHA"_s, u"a@exemple.fr"_s);
const TParent B = Personne(u"BRAVO"_s, u"b@exemple.fr"_s);
const TParent C = Personne(u"CHARLIE"_s, u"c@exemple.fr"_s);
const TParent D = Personne(u"DELTA"_s, u"d@exemple.fr"_s);

// A card the user made, which only looks like one of the program's.
CarteServeur Etrangere(const char* nom, const QString& uid) {
    CarteServeur s;
    s.nomRessource = QString::fromLatin1(nom);
    s.url = QUrl(u"https://carnet.exemple/paul/ecole/"_s + s.nomRessource);
    s.etag = u"\"x\""_s;
    s.uid = uid;
    s.nom = u"Quelqu'un"_s;
    return s;
}

struct CasPlan {
    const char* nom;
    std::vector<TParent> run;
    std::vector<CarteServeur> serveur;
    bool entiere;
    // expected: one sign a card in order ('+', '~', '-', '=') and whether the guard stops it
    const char* gestes;
    bool garde;
};

class Plans : public testing::TestWithParam<CasPlan> {};

TEST_P(Plans, GestesEtGarde) {
    std::vector<CarteEnLigne> cartes;
    for (const TParent& c : GetParam().run)
        cartes.push_back(Carte(c));
    const Plan plan = FairePlan(cartes, GetParam().serveur, GetParam().entiere);
    std::string gestes;
    for (const Operation& op : plan.operations)
        gestes += op.geste == Geste::Ajouter    ? '+'
                  : op.geste == Geste::Modifier ? '~'
                  : op.geste == Geste::Retirer  ? '-'
                                                : '=';
    EXPECT_EQ(gestes, GetParam().gestes);
    EXPECT_EQ(plan.retraitsExcessifs(), GetParam().garde);
    for (const Operation& op : plan.operations) {
        // changes and removals go to the server's own resource, with the ETag read
        if (op.geste == Geste::Modifier || op.geste == Geste::Retirer) {
            EXPECT_TRUE(op.url.path().contains(u"/paul/ecole/onde-"_s));
            EXPECT_FALSE(op.etag.isEmpty());
        }
        if (op.geste == Geste::Ajouter) {
            EXPECT_TRUE(op.nomRessource.startsWith(u"onde-"_s));
        }
    }
}

TParent Change(TParent c) {
    c.enfants = u"Un enfant de plus"_s;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Plans,
    testing::Values(
        CasPlan{"CarnetVide", {A, B}, {}, true, "++", false},
        CasPlan{"RienAChanger",
                {A, B},
                {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\"")},
                true,
                "==",
                false},
        CasPlan{"UnChange",
                {A, Change(B)},
                {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\"")},
                true,
                "=~",
                false},
        CasPlan{"UnParti",
                {A, B},
                {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\""),
                 SurServeur(Carte(C), "\"3\"")},
                true,
                "==-",
                false},
        // a card that is not the program's stays, whatever its name or UID looks like
        CasPlan{"EtrangeresIntactes",
                {A},
                {SurServeur(Carte(A), "\"1\""), Etrangere("perso.vcf", UidDeCarte(Carte(B).uuid)),
                 Etrangere(Carte(C).nomRessource.toLatin1().constData(), u"urn:uuid:autre"_s),
                 Etrangere("onde-x.vcf", u"urn:uuid:x"_s)},
                true,
                "=",
                false},
        // half of the program's cards may go; more is refused without --forcer
        CasPlan{"MoitieRetiree",
                {A, B},
                {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\""),
                 SurServeur(Carte(C), "\"3\""), SurServeur(Carte(D), "\"4\"")},
                true,
                "==--",
                false},
        CasPlan{"PlusDeLaMoitie",
                {A},
                {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\""),
                 SurServeur(Carte(C), "\"3\"")},
                true,
                "=--",
                true},
        CasPlan{"ExtractionVide",
                {},
                {SurServeur(Carte(A), "\"1\""), Etrangere("perso.vcf", u"urn:uuid:p"_s)},
                true,
                "-",
                true},
        // an extraction not read whole removes nothing
        CasPlan{"ExtractionIncomplete",
                {A, Change(B)},
                {SurServeur(Carte(B), "\"2\""), SurServeur(Carte(C), "\"3\""),
                 SurServeur(Carte(D), "\"4\"")},
                false,
                "+~",
                false}),
    [](const testing::TestParamInfo<CasPlan>& info) { return std::string(info.param.nom); });

TEST(ChampsCarte, CommeUnServeurLesReecrit) {
    CarteServeur s;
    LireChampsCarte("BEGIN:VCARD\r\nVERSION:4.0\r\nitem1.FN;CHARSET=UTF-8:Zo\xc3\xa9 \\, "
                    "MAR\r\n TIN\r\nuid:URN:UUID:ABC\r\nx-onde-empreinte:AB\r\n\tCD\r\n"
                    "END:VCARD\r\n",
                    s);
    EXPECT_EQ(s.nom, u"Zoé , MARTIN"_s);
    EXPECT_EQ(s.uid, u"URN:UUID:ABC"_s);
    EXPECT_EQ(s.empreinte, "abcd");
}

TEST(TextesEnvoi, BilanEtApercu) {
    Bilan b;
    b.ajoutés = 3;
    b.modifiés = 1;
    b.inchangés = 40;
    b.conflits = 2;
    EXPECT_EQ(TexteBilan(b),
              u"Carnet en ligne : 3 ajoutés, 1 modifiés, 0 retirés, 40 inchangés, 2 en conflit."_s);
    const Plan plan =
        FairePlan({Carte(A), Carte(Change(B))},
                  {SurServeur(Carte(B), "\"2\""), SurServeur(Carte(C), "\"3\"")}, true);
    EXPECT_EQ(TexteApercu(plan), u"Aperçu du carnet en ligne : 1 à ajouter, 1 à modifier, 1 à "
                                 "retirer, 0 inchangés.\n+ Jo ALPHA\n~ Jo BRAVO\n- Jo CHARLIE"_s);
}

} // namespace
} // namespace onde
