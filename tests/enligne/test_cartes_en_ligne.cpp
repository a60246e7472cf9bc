// The online book's cards: who a contact is (UID), the card's bytes, the cards of a run.
#include "enligne/carte_en_ligne.h"
#include "enligne/uid.h"

#include "fichiers.h"
#include "octets_gtest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace onde {
namespace {

TParent Personne(const QString& nom, const QString& prénom, const QString& mél,
                 const QString& adresse = {}) {
    TParent c;
    c.nom = nom;
    c.prénom = prénom;
    c.mél = mél;
    c.adresse = adresse;
    c.code_postal = QStringLiteral("75001");
    c.commune = QStringLiteral("Paris");
    return c;
}

// The UUIDs below were worked out apart from the program, from the rule: UUID v5 in the
// program's namespace of "name 0x1F first name" (case folded) 0x1F e-mail (case folded),
// or, without e-mail, 0x1F address 0x1F postcode 0x1F town 0x1F country.
struct CasUid {
    const char* nom;
    TParent contact;
    const char* uuid;
};

class Uid : public testing::TestWithParam<CasUid> {};

TEST_P(Uid, SuitLaRegleDesPersonnes) {
    const QUuid uuid = UuidDePersonne(GetParam().contact);
    EXPECT_EQ(uuid.toString(QUuid::WithoutBraces), QString::fromLatin1(GetParam().uuid));
    // the same again: nothing of the moment or of the machine goes into it
    EXPECT_EQ(UuidDePersonne(GetParam().contact), uuid);
}

INSTANTIATE_TEST_SUITE_P(
    Personnes, Uid,
    testing::Values(CasUid{"Mel", Personne(u"MARTIN"_s, u"Paul"_s, u"paul@exemple.fr"_s),
                           "13b29ae4-9b6d-58f5-9afb-c3ea480e3783"},
                    // the same person whatever the letter case of the e-mail
                    CasUid{"MelEnCapitales", Personne(u"MARTIN"_s, u"Paul"_s, u"PAUL@exemple.FR"_s),
                           "13b29ae4-9b6d-58f5-9afb-c3ea480e3783"},
                    // a namesake with another e-mail is someone else
                    CasUid{"Homonyme", Personne(u"MARTIN"_s, u"Paul"_s, u"autre@exemple.fr"_s),
                           "84e6f16c-c6ed-5347-8a05-98f1fb4fdbe6"},
                    CasUid{"SansMelParAdresse", Personne(u"MARTIN"_s, u"Paul"_s, {}, u"1 rue A"_s),
                           "09e48a19-5f64-5560-8454-a6a43338dd79"}),
    [](const testing::TestParamInfo<CasUid>& info) { return std::string(info.param.nom); });

TEST(Uid, LaMarqueVeutLeNomEtLUidDuMemeUuid) {
    const QUuid uuid = QUuid::fromString(u"13b29ae4-9b6d-58f5-9afb-c3ea480e3783");
    const QString nom = NomDeRessource(uuid);
    EXPECT_EQ(nom, u"onde-13b29ae4-9b6d-58f5-9afb-c3ea480e3783.vcf"_s);
    EXPECT_EQ(UidDeCarte(uuid), u"urn:uuid:13b29ae4-9b6d-58f5-9afb-c3ea480e3783"_s);
    EXPECT_TRUE(CarteDuProgramme(nom, UidDeCarte(uuid)));
    // servers may rewrite the UID in capitals
    EXPECT_TRUE(CarteDuProgramme(nom, u"URN:UUID:13B29AE4-9B6D-58F5-9AFB-C3EA480E3783"_s));
    // a card the user put there, or one copied under the program's name with another UID
    EXPECT_FALSE(CarteDuProgramme(u"13b29ae4-9b6d-58f5-9afb-c3ea480e3783.vcf"_s, UidDeCarte(uuid)));
    EXPECT_FALSE(CarteDuProgramme(nom, u"urn:uuid:84e6f16c-c6ed-5347-8a05-98f1fb4fdbe6"_s));
    EXPECT_FALSE(CarteDuProgramme(nom, {}));
    EXPECT_FALSE(UuidDeRessource(u"onde-13B29AE4-9B6D-58F5-9AFB-C3EA480E3783.vcf"));
    EXPECT_FALSE(UuidDeRessource(u"onde-{13b29ae4-9b6d-58f5-9afb-c3ea480e37}.vcf"));
    EXPECT_FALSE(UuidDeRessource(u"onde-.vcf"));
}

TParent Vietnamienne() {
    TParent c = Personne(u"NGUYỄN"_s, u"Thị Hồng"_s, u"Thi.Hong@Exemple.fr"_s);
    c.civilité = u"Mme"_s;
    c.enfants = u"NGUYỄN Minh * NGUYỄN Lan"_s;
    c.classe = u"CM1 A * CE2, B * CM1 A"_s;
    return c;
}

TParent Polonaise() {
    TParent c = Personne(u"ŻÓŁĆ/WIŚNIEWSKA?#"_s, u"Łucja"_s, u"lucja@exemple.pl"_s,
                         u"  12 rue de l'Église "_s);
    c.civilité = u"M."_s;
    c.enfants = u"ŻÓŁĆ Zoë"_s;
    c.classe = u"CP;1"_s;
    c.commune = u"Saint-Étienne"_s;
    c.code_postal = u"42000"_s;
    c.téléphone_maison = u"04 77 00 00 01"_s;
    c.téléphone_portable = u"06 00 00 00 02"_s;
    return c;
}

TEST(CarteEnLigne, Version4OctetPourOctet) {
    const CarteEnLigne carte = FaireCarteEnLigne(Vietnamienne(), {}, VersionVCard::V4);
    EXPECT_TRUE(essai::MemesOctets(carte.octets,
                                   essai::LireOctets(essai::Donnee(u"enligne/attendu_v4.vcf"_s))));
    EXPECT_EQ(carte.nomRessource, u"onde-d3ab50c1-8f3c-5d18-bf2c-b677a32d2d47.vcf"_s);
    EXPECT_EQ(carte.nom, u"Thị Hồng NGUYỄN"_s);
}

TEST(CarteEnLigne, Version3CompleteOctetPourOctet) {
    OptionsFiche complet;
    complet.taille = TailleCarnet::Complet;
    const CarteEnLigne carte = FaireCarteEnLigne(Polonaise(), complet, VersionVCard::V3);
    EXPECT_TRUE(essai::MemesOctets(carte.octets,
                                   essai::LireOctets(essai::Donnee(u"enligne/attendu_v3.vcf"_s))));
    // a resource name that needs no escape, whatever the person's name holds
    EXPECT_EQ(carte.nomRessource, u"onde-b9a3a3ae-0ba5-53f2-b0e0-5b746336602f.vcf"_s);
}

TEST(CarteEnLigne, LEmpreinteSuitLeContenu) {
    TParent contact = Vietnamienne();
    const QByteArray avant = FaireCarteEnLigne(contact, {}, VersionVCard::V4).empreinte;
    contact.enfants += u" * NGUYỄN Bảo"_s;
    const CarteEnLigne apres = FaireCarteEnLigne(contact, {}, VersionVCard::V4);
    EXPECT_NE(apres.empreinte, avant);
    EXPECT_EQ(apres.uuid, UuidDePersonne(Vietnamienne()));
}

// Values are escaped as vCard wants them, so that a server that reads them (Radicale
// cuts an unescaped FN at its first comma) keeps them whole.
TEST(CarteEnLigne, ValeursEchappeesOctetPourOctet) {
    TParent c = Personne(u"DUPONT; DURAND"_s, u"Anne, Marie"_s, u"Anne@Exemple.fr"_s,
                         u"3 bd Gambetta, bât. B\\2"_s);
    c.civilité = u"Mme"_s;
    c.commune = u"Lyon"_s;
    c.code_postal = u"69001"_s;
    c.enfants = u"DUPONT Léo (CP) * DURAND Zoé (CE1)"_s;
    c.classe = u"CP * CE1"_s;
    c.téléphone_portable = u"06 00 00 00 03"_s;
    OptionsFiche complet;
    complet.taille = TailleCarnet::Complet;
    const CarteEnLigne carte = FaireCarteEnLigne(c, complet, VersionVCard::V4);
    EXPECT_TRUE(essai::MemesOctets(
        carte.octets, essai::LireOctets(essai::Donnee(u"enligne/attendu_echappee.vcf"_s))));
}

// One card per person: every child and every class of that person's contacts, the first
// contact's texts, in the place where the person was first met.
TEST(CartesDuCarnet, UneCarteParPersonneQuiNommeChaqueEnfant) {
    TParent premier = Personne(u"MARTIN"_s, u"Paul"_s, u"paul@exemple.fr"_s);
    premier.patronyme = u"MARTIN Paul"_s;
    premier.enfants = u"MARTIN Léa (CP)"_s;
    premier.classe = u"CP"_s;
    const TParent autre = Personne(u"DURAND"_s, u"Anne"_s, u"anne@exemple.fr"_s);
    TParent encore = premier;
    encore.nom = u"Martin"_s;
    encore.mél = u"Paul@Exemple.fr"_s;
    encore.enfants = u"MARTIN Tom (CM1)"_s;
    encore.classe = u"CM1"_s;
    TParent jumeau = premier;
    jumeau.enfants = u"MARTIN Lou (CP)"_s;
    const TParent homonyme = Personne(u"MARTIN"_s, u"Paul"_s, u"autre@exemple.fr"_s);

    for (const bool nomEnfant : {false, true}) {
        OptionsFiche options;
        options.nomEnfant = nomEnfant;
        const std::vector<CarteEnLigne> cartes =
            CartesDuCarnet({premier, autre, encore, jumeau, homonyme}, options, VersionVCard::V4);
        ASSERT_EQ(cartes.size(), 3u);
        EXPECT_EQ(cartes[0].uuid, UuidDePersonne(premier));
        EXPECT_EQ(cartes[0].uuid, UuidDePersonne(encore));
        const QByteArray enfants = "MARTIN L\xc3\xa9"
                                   "a (CP) * MARTIN Tom (CM1) * MARTIN Lou (CP)";
        const QByteArray& octets = cartes[0].octets;
        if (nomEnfant) {
            // named after every child, the parent in the note
            EXPECT_TRUE(octets.contains("\r\nFN:" + enfants + "\r\n")) << octets.toStdString();
            EXPECT_TRUE(octets.contains("\r\nNOTE:MARTIN Paul\r\n")) << octets.toStdString();
        } else {
            EXPECT_TRUE(octets.contains("\r\nNICKNAME:" + enfants + "\r\n"))
                << octets.toStdString();
            EXPECT_TRUE(octets.contains("\r\nNOTE:" + enfants + "\r\n")) << octets.toStdString();
        }
        EXPECT_TRUE(octets.contains("\r\nEMAIL;PREF=1:paul@exemple.fr\r\n"));
        EXPECT_TRUE(octets.contains("\r\nCATEGORIES:CP,CM1\r\n")) << octets.toStdString();
        EXPECT_EQ(cartes[1].uuid, UuidDePersonne(autre));
        EXPECT_EQ(cartes[2].uuid, UuidDePersonne(homonyme));
    }
}

} // namespace
} // namespace onde
