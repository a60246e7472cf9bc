// The plan of a send: the run's cards against the server's, someone else's changes, and the
// texts it is told in.
#include "enligne/synchro.h"
#include "enligne/textes.h"
#include "enligne/uid.h"

#include <QCryptographicHash>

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

// A card of the program on the server, its text as given (maybe rewritten).
CarteServeur SurServeur(const CarteEnLigne& carte, const char* etag, QByteArray texte = {}) {
    CarteServeur s;
    s.nomRessource = carte.nomRessource;
    s.url = QUrl(u"https://carnet.exemple/paul/ecole/"_s + carte.nomRessource);
    s.etag = QString::fromLatin1(etag);
    s.lue = LireCarte(texte.isEmpty() ? carte.octets : texte);
    return s;
}

// The card's text with a line put before its end, as a webmail or a phone adds a field.
QByteArray Ajoute(const CarteEnLigne& carte, const QByteArray& ligne) {
    QByteArray texte = carte.octets;
    texte.replace("END:VCARD\r\n", ligne + "\r\nEND:VCARD\r\n");
    return texte;
}

QByteArray SansMarque(const CarteEnLigne& carte) {
    QByteArray texte = carte.octets;
    const qsizetype debut = texte.indexOf("X-ONDE-EMPREINTE:");
    texte.remove(debut, texte.indexOf('\n', debut) - debut + 1);
    return texte;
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
    s.lue.uid = uid;
    s.lue.nom = u"Quelqu'un"_s;
    return s;
}

struct CasPlan {
    const char* nom;
    std::vector<TParent> run;
    std::vector<CarteServeur> serveur;
    bool entiere;
    // expected: one sign a card in order ('+', '~', '-', '=', '!' left as it is) and
    // whether the guard stops it
    const char* gestes;
    bool garde;
};

class Plans : public testing::TestWithParam<CasPlan> {};

TEST_P(Plans, GestesEtGarde) {
    std::vector<CarteEnLigne> cartes;
    for (const TParent& c : GetParam().run)
        cartes.push_back(Carte(c));
    const Plan plan = FairePlan(cartes, GetParam().serveur, GetParam().entiere, {});
    std::string gestes;
    for (const Operation& op : plan.operations)
        gestes += op.geste == Geste::Ajouter    ? '+'
                  : op.geste == Geste::Modifier ? '~'
                  : op.geste == Geste::Retirer  ? '-'
                  : op.geste == Geste::Laisser  ? '!'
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
        // someone added a phone to the card of a person who changes, and to one who
        // leaves: both left as they are
        CasPlan{"EditeesAvantLEnvoi",
                {A, Change(B)},
                {SurServeur(Carte(A), "\"1\""),
                 SurServeur(Carte(B), "\"2\"", Ajoute(Carte(B), "TEL;TYPE=cell:06 11 22 33 44")),
                 SurServeur(Carte(C), "\"3\"", Ajoute(Carte(C), "TEL;TYPE=cell:06 11 22 33 44"))},
                true,
                "=!!",
                false},
        // a field the program writes, changed by hand: its mark no longer matches
        CasPlan{"ValeurChangeeALaMain",
                {Change(A)},
                {SurServeur(Carte(A), "\"1\"",
                            QByteArray(Carte(A).octets)
                                .replace("EMAIL;PREF=1:a@exemple.fr",
                                         "EMAIL;PREF=1:autre@exemple.fr"))},
                true,
                "!",
                false},
        // another client dropped the mark: a card that still holds what the run writes is
        // kept; once the person changes, it is someone else's
        CasPlan{"SansMarqueInchangee",
                {A},
                {SurServeur(Carte(A), "\"1\"", SansMarque(Carte(A)))},
                true,
                "=",
                false},
        CasPlan{"SansMarqueChangee",
                {Change(A)},
                {SurServeur(Carte(A), "\"1\"", SansMarque(Carte(A)))},
                true,
                "!",
                false},
        CasPlan{
            "SansMarquePartie",
            {A},
            {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(B), "\"2\"", SansMarque(Carte(B)))},
            true,
            "=!",
            false},
        // an edit that already says what the run would write: nothing to do
        CasPlan{"EditeeCommeLeRun",
                {Change(A)},
                {SurServeur(Carte(A), "\"1\"",
                            QByteArray(Carte(A).octets)
                                .replace("NICKNAME:\r\n", "NICKNAME:Un enfant de plus\r\n")
                                .replace("NOTE:\r\n", "NOTE:Un enfant de plus\r\n"))},
                true,
                "=",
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

// A parent whose e-mail changed is a new card and the old one removed, told as one change
// of address: not a removal for the guard, not an addition in the counts.
TEST(ChangementsDAdresse, UneSeuleFoisDansLApercu) {
    const TParent ancien = Personne(u"ECHO"_s, u"echo@ancien.fr"_s);
    const TParent nouveau = Personne(u"ECHO"_s, u"echo@nouveau.fr"_s);
    const Plan plan =
        FairePlan({Carte(A), Carte(nouveau)},
                  {SurServeur(Carte(A), "\"1\""), SurServeur(Carte(ancien), "\"2\"")}, true, {});
    EXPECT_EQ(plan.ajouts, 0);
    EXPECT_EQ(plan.retraits, 0);
    EXPECT_EQ(plan.changementsDAdresse, 1);
    EXPECT_FALSE(plan.retraitsExcessifs());
    EXPECT_TRUE(plan.aEnvoyer());
    // the server still gets the new card and the removal of the old one
    ASSERT_EQ(plan.operations.size(), 3u);
    EXPECT_EQ(plan.operations[1].geste, Geste::Ajouter);
    EXPECT_EQ(plan.operations[2].geste, Geste::Retirer);
    EXPECT_EQ(plan.operations[1].autre, 2);
    EXPECT_EQ(TexteComptesApercu(plan),
              u"0 à ajouter, 1 à modifier, 0 à retirer, 1 inchangé, 0 en conflit"_s);
    EXPECT_EQ(TexteApercu(plan), u"Aperçu du carnet en ligne : 0 à ajouter, 1 à modifier, 0 à "
                                 "retirer, 1 inchangé, 0 en conflit.\n"
                                 "~ Jo ECHO (mél : echo@ancien.fr → echo@nouveau.fr)"_s);
    EXPECT_EQ(TexteNomsApercu(plan, true, {}),
              u"À modifier (1) :\n  Jo ECHO (mél : echo@ancien.fr → echo@nouveau.fr)"_s);
    // two people of one name: who is who cannot be told, nothing is paired
    const Plan deux = FairePlan({Carte(nouveau), Carte(Personne(u"ECHO"_s, u"echo@autre.fr"_s))},
                                {SurServeur(Carte(ancien), "\"2\"")}, true, {});
    EXPECT_EQ(deux.changementsDAdresse, 0);
    EXPECT_EQ(deux.ajouts, 2);
}

// What servers do to a card's text on their own never makes it look edited; what a person
// does always does.
struct CasLecture {
    const char* nom;
    QByteArray texte;
    bool programme; // its fields are all the program's
    bool intacte;
};

TParent Complet() {
    TParent c = Personne(u"ZOÉ, L'HÔTE; x"_s, u"z@exemple.fr"_s,
                         u"MERCIER Zoé (CP) * MERCIER Théo (CM1)"_s);
    c.adresse = u"3 bd Gambetta, bât. B"_s;
    c.commune = u"LE BOIS-D'OINGT"_s;
    c.code_postal = u"69620"_s;
    c.téléphone_portable = u"0639980075"_s;
    c.classe = u"CP * CM1"_s;
    return c;
}

OptionsFiche EnComplet() {
    OptionsFiche o;
    o.taille = TailleCarnet::Complet;
    return o;
}

QByteArray Texte(const TParent& c, const OptionsFiche& o, VersionVCard v) {
    return FaireCarteEnLigne(c, o, v).octets;
}

const QByteArray MarqueComplet =
    FaireCarteEnLigne(Complet(), EnComplet(), VersionVCard::V4).empreinte;

class Lectures : public testing::TestWithParam<CasLecture> {};

TEST_P(Lectures, CommeLesServeursLesReecrivent) {
    const CarteLue lue = LireCarte(GetParam().texte);
    EXPECT_EQ(lue.champs.has_value(), GetParam().programme);
    EXPECT_EQ(lue.intacte, GetParam().intacte);
    if (lue.champs && GetParam().intacte) {
        EXPECT_TRUE(MemesChamps(*lue.champs, ChampsDe(Complet(), EnComplet())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Serveurs, Lectures,
    testing::Values(
        CasLecture{"CommeEcrite4", Texte(Complet(), EnComplet(), VersionVCard::V4), true, true},
        CasLecture{"CommeEcrite3", Texte(Complet(), EnComplet(), VersionVCard::V3), true, true},
        // Radicale: properties sorted, N and ADR with every component, nothing else
        CasLecture{
            "Radicale",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + UidDeCarte(UuidDePersonne(Complet())).toUtf8() +
                "\r\nADR;TYPE=home:;;3 bd Gambetta\\, bât. B;LE BOIS-D'OINGT;;69620;\r\n"
                "CATEGORIES:CP,CM1\r\nEMAIL;PREF=1:z@exemple.fr\r\n"
                "FN:Jo ZOÉ\\, L'HÔTE\\; x\r\nN:ZOÉ\\, L'HÔTE\\; x;Jo;;;\r\n"
                "NICKNAME:MERCIER Zoé (CP) * MERCIER Théo (CM1)\r\n"
                "NOTE:MERCIER Zoé (CP) * MERCIER Théo (CM1)\r\n"
                "TEL;TYPE=cell;VALUE=TEXT:0639980075\r\nTEL;TYPE=home;VALUE=TEXT:\r\n"
                "TEL;TYPE=work;VALUE=TEXT:\r\nX-ONDE-EMPREINTE:" +
                MarqueComplet + "\r\nEND:VCARD\r\n",
            true, true},
        // a 3.0 server: its own product id, types in capitals and added, lines folded at 75,
        // empty phones dropped, the UID in capitals
        CasLecture{
            "Version3Repliee",
            "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Sabre//Sabre VObject 2.1.7//EN\n"
            "UID:" +
                UidDeCarte(UuidDePersonne(Complet())).toUpper().toUtf8() +
                "\nFN:Jo ZOÉ\\, L'HÔTE\\; x\nN:ZOÉ\\, L'HÔTE\\; x;Jo;;;\n"
                "EMAIL;TYPE=INTERNET;TYPE=PREF:z@exemple.fr\n"
                "NICKNAME:MERCIER Zoé (CP) * MERCIER Th\n éo (CM1)\n"
                "NOTE:MERCIER Zoé (CP) * MERCIER Théo (CM1)\n"
                "item1.ADR;TYPE=\"HOME,POSTAL\":;;3 bd Gambetta\\, bât. B;LE BOIS-D'OINGT;;69620\n"
                "TEL;TYPE=CELL,VOICE:0639980075\nCATEGORIES:CP,CM1\n"
                "X-ONDE-EMPREINTE:" +
                MarqueComplet.toUpper() + "\nEND:VCARD\n",
            true, true},
        // a phone added by hand: someone else's
        CasLecture{"TelephoneAjoute",
                   Ajoute(FaireCarteEnLigne(Complet(), EnComplet(), VersionVCard::V4),
                          "TEL;TYPE=cell:06 11 22 33 44"),
                   false, false},
        CasLecture{
            "AnniversaireAjoute",
            Ajoute(FaireCarteEnLigne(Complet(), EnComplet(), VersionVCard::V4), "BDAY:2015-04-01"),
            false, false},
        CasLecture{"NoteChangee",
                   Texte(Complet(), EnComplet(), VersionVCard::V4)
                       .replace("NOTE:MERCIER", "NOTE:Appeler le soir ; MERCIER"),
                   true, false}),
    [](const testing::TestParamInfo<CasLecture>& info) { return std::string(info.param.nom); });

// Cards of the program's first writing, whose values were not escaped, are still found
// untouched: no send rewrites the schools' books.
TEST(PremiereEcriture, CartesTrouveesIntactes) {
    const QString uid = UidDeCarte(UuidDePersonne(Complet()));
    const QByteArray brute =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nEMAIL;PREF=1:z@exemple.fr\r\nFN:Jo ZOÉ, L'HÔTE; x\r\n"
        "NICKNAME:MERCIER Zoé (CP) * MERCIER Théo (CM1)\r\n"
        "NOTE:MERCIER Zoé (CP) * MERCIER Théo (CM1)\r\nN:ZOÉ, L'HÔTE; x;Jo;;;\r\n"
        "ADR;TYPE=home:;;3 bd Gambetta, bât. B;LE BOIS-D'OINGT;;69620;\r\n"
        "TEL;TYPE=home;VALUE=TEXT:\r\nTEL;TYPE=work;VALUE=TEXT:\r\n"
        "TEL;TYPE=cell;VALUE=TEXT:0639980075\r\nUID:" +
        uid.toUtf8() + "\r\nCATEGORIES:CP,CM1\r\n";
    const QByteArray marque =
        QCryptographicHash::hash(brute + "END:VCARD\r\n", QCryptographicHash::Sha256).toHex();
    const CarteLue lue = LireCarte(brute + "X-ONDE-EMPREINTE:" + marque + "\r\nEND:VCARD\r\n");
    EXPECT_TRUE(lue.intacte);
    ASSERT_TRUE(lue.champs);
    EXPECT_EQ(lue.champs->fn, u"Jo ZOÉ, L'HÔTE; x"_s);
}

TEST(ChampsCarte, CommeUnServeurLesReecrit) {
    const CarteLue lue =
        LireCarte("BEGIN:VCARD\r\nVERSION:4.0\r\nitem1.FN;CHARSET=UTF-8:Zo\xc3\xa9 \\, "
                  "MAR\r\n TIN\r\nuid:URN:UUID:ABC\r\nx-onde-empreinte:AB\r\n\tCD\r\n"
                  "END:VCARD\r\n");
    EXPECT_EQ(lue.nom, u"Zoé , MARTIN"_s);
    EXPECT_EQ(lue.uid, u"URN:UUID:ABC"_s);
    EXPECT_EQ(lue.marque, "abcd");
    EXPECT_FALSE(lue.intacte);
}

TEST(TextesEnvoi, BilanEtApercuAccordes) {
    Bilan b;
    b.ajoutés = 3;
    b.modifiés = 1;
    b.inchangés = 40;
    b.enConflit = {{u"Zoé MARTIN"_s, u"modifiée par quelqu'un d'autre"_s},
                   {u"Léo PETIT"_s, u"modifiée par quelqu'un d'autre pendant l'envoi"_s}};
    EXPECT_EQ(TexteBilan(b),
              u"Carnet en ligne : 3 ajoutés, 1 modifié, 0 retiré, 40 inchangés, 2 en conflit."_s);
    EXPECT_EQ(TexteConflits(b), u"En conflit, laissées telles quelles (2) :\n"
                                "  Zoé MARTIN : modifiée par quelqu'un d'autre\n"
                                "  Léo PETIT : modifiée par quelqu'un d'autre pendant l'envoi"_s);
    EXPECT_EQ(TexteProblemes(b), QString());
    b.refusees = {{u"Jo ALPHA"_s, 400, u"uid already exists"_s}};
    b.sansReponse = 1;
    EXPECT_EQ(TexteProblemes(b), u"Refusées par le serveur (1) :\n"
                                 "  Jo ALPHA : erreur 400, « uid already exists »\n"
                                 "1 envoyé sans réponse : le prochain envoi vérifiera s'il est "
                                 "arrivé.\n"
                                 "Un nouvel envoi terminera le travail, sans doublon."_s);
    b.sansReponse = 5;
    EXPECT_TRUE(TexteProblemes(b).contains(
        u"5 envoyés sans réponse : le prochain envoi vérifiera s'ils sont arrivés."_s));
    EXPECT_EQ(TexteEnvoi({1, 4856, 0}), u"Envoi en cours : 1 carte sur 4856"_s);
    EXPECT_EQ(TexteEnvoi({12, 4856, 5}), u"Envoi en cours : 12 cartes sur 4856 ; le serveur "
                                         "demande d'attendre, reprise dans 5 s…"_s);

    const Plan plan = FairePlan({Carte(A), Carte(Change(B))},
                                {SurServeur(Carte(B), "\"2\""),
                                 SurServeur(Carte(C), "\"3\"", Ajoute(Carte(C), "BDAY:2015"))},
                                true, {});
    EXPECT_EQ(TexteApercu(plan), u"Aperçu du carnet en ligne : 1 à ajouter, 1 à modifier, 0 à "
                                 "retirer, 0 inchangé, 1 en conflit.\n+ Jo ALPHA\n~ Jo BRAVO\n"
                                 "! Jo CHARLIE : modifiée par quelqu'un d'autre"_s);
    EXPECT_EQ(TexteNomsApercu(plan, true, {}),
              u"À ajouter (1) :\n  Jo ALPHA\n\nÀ modifier (1) :\n  Jo BRAVO\n\n"
              "En conflit, laissées telles quelles (1) :\n"
              "  Jo CHARLIE : modifiée par quelqu'un d'autre"_s);
}

} // namespace
} // namespace onde
