#include "extraction/contact.h"
#include "extraction/entetes.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace onde {

// All fields, so that a failing comparison shows which one differs.
void PrintTo(const TParent& p, std::ostream* os) {
    const QStringList champs = {p.civilité,
                                p.patronyme,
                                p.nom,
                                p.prénom,
                                p.enfants,
                                p.mél,
                                p.téléphone_travail,
                                p.téléphone_portable,
                                p.téléphone_maison,
                                p.adresse,
                                p.commune,
                                p.code_postal,
                                p.pays,
                                p.classe};
    *os << '[' << champs.join(QStringLiteral(" | ")).toStdString() << ']';
}

bool operator==(const TParent& a, const TParent& b) {
    return a.civilité == b.civilité && a.patronyme == b.patronyme && a.nom == b.nom &&
           a.prénom == b.prénom && a.enfants == b.enfants && a.mél == b.mél &&
           a.téléphone_travail == b.téléphone_travail &&
           a.téléphone_portable == b.téléphone_portable &&
           a.téléphone_maison == b.téléphone_maison && a.adresse == b.adresse &&
           a.commune == b.commune && a.code_postal == b.code_postal && a.pays == b.pays &&
           a.classe == b.classe;
}

namespace {

// Records what the mapping hands on.
class PuitsEnregistreur : public PuitsContacts {
public:
    void EnregistrerContact(const ContactEmprunte& contact) override {
        contacts.push_back(contact.copie());
    }
    std::vector<TParent> contacts;
};

class Correspondance : public ::testing::Test {
protected:
    void Traiter(TypeExtraction type, const std::vector<QString>& valeurs) {
        TraiterLigne(type, Rangee::DeValeurs(valeurs), puits);
    }
    PuitsEnregistreur puits;
};

// ---- responsables

std::vector<QString> Responsable(const QString& civilite = QStringLiteral("MME")) {
    return {civilite,
            QStringLiteral("MARTIN"),
            QStringLiteral("DURAND"),
            QStringLiteral("Sophie"),
            QStringLiteral("3 allée des Tilleuls"),
            QStringLiteral("44000"),
            QStringLiteral("NANTES"),
            QStringLiteral("FRANCE"),
            QStringLiteral("sophie.durand@exemple.fr"),
            QStringLiteral("OUI"),
            QStringLiteral("0240000001"),
            QStringLiteral("0240000002"),
            QStringLiteral("0600000003"),
            QStringLiteral("PCS"),
            QStringLiteral("U1"),
            QStringLiteral("DURAND"),
            QStringLiteral("Léa"),
            QStringLiteral("01/02/2017"),
            QStringLiteral("CE1 A"),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString()};
}

std::vector<QString> Tronquee(std::vector<QString> valeurs, size_t n) {
    valeurs.resize(n);
    return valeurs;
}

TEST_F(Correspondance, ResponsableComplet) {
    Traiter(TypeExtraction::ExtractionResponsables, Responsable());
    TParent attendu;
    attendu.civilité = QStringLiteral("MME");
    attendu.patronyme = QStringLiteral("DURAND-MARTIN Sophie (MME)");
    attendu.nom = QStringLiteral("DURAND");
    attendu.prénom = QStringLiteral("Sophie");
    // an empty group still gives its piece: " * ", "", " ", "", " (", "", ")"
    attendu.enfants = QStringLiteral("DURAND Léa (CE1 A) *   () *   ()");
    attendu.mél = QStringLiteral("sophie.durand@exemple.fr");
    attendu.téléphone_travail = QStringLiteral("0240000002");
    attendu.téléphone_portable = QStringLiteral("0600000003");
    attendu.téléphone_maison = QStringLiteral("0240000001");
    attendu.adresse = QStringLiteral("3 allée des Tilleuls");
    attendu.commune = QStringLiteral("NANTES");
    attendu.code_postal = QStringLiteral("44000");
    attendu.pays = QStringLiteral("FRANCE");
    attendu.classe = QStringLiteral("CE1 A");
    ASSERT_EQ(puits.contacts.size(), 1u);
    EXPECT_EQ(puits.contacts[0], attendu);
}

TEST_F(Correspondance, ResponsableClassesDeSesEnfants) {
    // each class once, as the children come; no class, no piece
    std::vector<QString> valeurs = Responsable();
    valeurs[20] = QStringLiteral("DURAND");
    valeurs[23] = QStringLiteral("CP");
    valeurs[25] = QStringLiteral("DURAND");
    valeurs[28] = QStringLiteral("CE1 A");
    valeurs.push_back(QStringLiteral("DURAND"));
    valeurs.resize(35);
    for (const auto& [classe3, attendu] :
         {std::pair{"", "CE1 A * CP"}, {"PS", "CE1 A * CP * PS"}}) {
        puits.contacts.clear();
        valeurs[33] = QString::fromUtf8(classe3);
        Traiter(TypeExtraction::ExtractionResponsables, valeurs);
        ASSERT_EQ(puits.contacts.size(), 1u);
        EXPECT_EQ(puits.contacts[0].classe, QString::fromUtf8(attendu));
    }
}

struct CasCivilite {
    const char* civilite;
    bool contact;
};

class Civilite : public Correspondance, public ::testing::WithParamInterface<CasCivilite> {};

TEST_P(Civilite, SeulsMEtMmeFontUnContact) {
    const QString civilite = QString::fromUtf8(GetParam().civilite);
    Traiter(TypeExtraction::ExtractionResponsables, Responsable(civilite));
    if (!GetParam().contact) {
        EXPECT_TRUE(puits.contacts.empty());
        return;
    }
    ASSERT_EQ(puits.contacts.size(), 1u);
    EXPECT_EQ(puits.contacts[0].civilité, civilite);
    EXPECT_EQ(puits.contacts[0].patronyme, "DURAND-MARTIN Sophie (" + civilite + ")");
}

INSTANTIATE_TEST_SUITE_P(Cas, Civilite,
                         ::testing::Values(CasCivilite{"MME", true}, CasCivilite{"mme", true},
                                           CasCivilite{"Mme", true}, CasCivilite{"M.", true},
                                           CasCivilite{"m.", true}, CasCivilite{"M", false},
                                           CasCivilite{"Mlle", false}, CasCivilite{"M. ", false},
                                           CasCivilite{"", false}));

TEST_F(Correspondance, PartieNom) {
    struct Cas {
        const char* usage;
        const char* naissance;
        const char* patronyme;
    };
    for (const Cas& cas :
         {Cas{"DURAND", "DURAND", "DURAND Sophie (MME)"},
          Cas{"MARTIN", "DURAND", "DURAND-MARTIN Sophie (MME)"},
          Cas{"durand", "DURAND", "DURAND-durand Sophie (MME)"},
          Cas{"", "DURAND", "DURAND Sophie (MME)"}, Cas{"MARTIN", "", "MARTIN Sophie (MME)"},
          Cas{"", "", " Sophie (MME)"}}) {
        puits.contacts.clear();
        std::vector<QString> valeurs = Responsable();
        valeurs[1] = QString::fromUtf8(cas.usage);
        valeurs[2] = QString::fromUtf8(cas.naissance);
        Traiter(TypeExtraction::ExtractionResponsables, valeurs);
        ASSERT_EQ(puits.contacts.size(), 1u);
        EXPECT_EQ(puits.contacts[0].patronyme, QString::fromUtf8(cas.patronyme)) << cas.usage;
        // the usage name never goes into the surname
        EXPECT_EQ(puits.contacts[0].nom, QString::fromUtf8(cas.naissance));
    }
}

TEST(ListeEnfants, GroupesLusSelonLaLongueurDeLaRangee) {
    struct Cas {
        size_t champs;
        const char* enfants;
    };
    std::vector<QString> valeurs = Responsable();
    valeurs.push_back(QString()); // the empty field after a final separator
    valeurs[20] = QStringLiteral("DURAND");
    valeurs[21] = QStringLiteral("Tom");
    valeurs[23] = QStringLiteral("CP");
    valeurs[25] = QStringLiteral("DURAND");
    valeurs[26] = QStringLiteral("Zoé");
    valeurs[28] = QStringLiteral("PS");
    for (const Cas& cas : {Cas{19, "DURAND Léa (CE1 A)"}, Cas{23, "DURAND Léa (CE1 A)"},
                           Cas{24, "DURAND Léa (CE1 A) * DURAND Tom (CP)"},
                           Cas{25, "DURAND Léa (CE1 A) * DURAND Tom (CP)"},
                           Cas{28, "DURAND Léa (CE1 A) * DURAND Tom (CP)"},
                           Cas{29, "DURAND Léa (CE1 A) * DURAND Tom (CP) * DURAND Zoé (PS)"},
                           Cas{30, "DURAND Léa (CE1 A) * DURAND Tom (CP) * DURAND Zoé (PS)"}}) {
        EXPECT_EQ(ListeEnfants(TypeExtraction::ExtractionResponsables,
                               Rangee::DeValeurs(Tronquee(valeurs, cas.champs))),
                  QString::fromUtf8(cas.enfants))
            << cas.champs << " champs";
    }
    EXPECT_THROW(ListeEnfants(TypeExtraction::ExtractionResponsables,
                              Rangee::DeValeurs(Tronquee(valeurs, 18))),
                 ErreurIndex);
    for (TypeExtraction autre : {TypeExtraction::ExtractionInconnue, TypeExtraction::ElevesRepartis,
                                 TypeExtraction::ElevesNonRepartis, TypeExtraction(7)})
        EXPECT_EQ(ListeEnfants(autre, Rangee::DeValeurs(valeurs)), QString());
}

TEST_F(Correspondance, ResponsableRangeeCourte) {
    // a short row fails only once it has passed the title filter
    EXPECT_NO_THROW(Traiter(TypeExtraction::ExtractionResponsables,
                            Tronquee(Responsable(QStringLiteral("Mlle")), 12)));
    EXPECT_THROW(Traiter(TypeExtraction::ExtractionResponsables, Tronquee(Responsable(), 18)),
                 ErreurIndex);
    EXPECT_THROW(Traiter(TypeExtraction::ExtractionResponsables, {}), ErreurIndex);
    EXPECT_TRUE(puits.contacts.empty());
    Traiter(TypeExtraction::ExtractionResponsables, Tronquee(Responsable(), 19));
    EXPECT_EQ(puits.contacts.size(), 1u);
}

// ---- distributed pupils

std::vector<QString> Repartis(size_t n = 46) {
    std::vector<QString> v(46);
    v[0] = QStringLiteral("LEROY");
    v[1] = QStringLiteral("Hugo");
    v[2] = QStringLiteral("CM1");
    v[5] = QStringLiteral("CM1-CM2 B");
    v[17] = QStringLiteral("LYON");
    v[24] = QStringLiteral("LEROY");
    v[25] = QStringLiteral("Paul");
    v[26] = QStringLiteral("12, rue des Lilas");
    v[27] = QStringLiteral("69001 LYON");
    v[28] = QStringLiteral("0611111111");
    v[29] = QStringLiteral("paul.leroy@exemple.fr");
    v[30] = QStringLiteral("BERNARD");
    v[31] = QStringLiteral("Anne");
    v[32] = QStringLiteral("5 quai Sud");
    v[33] = QStringLiteral("69002 LYON 2E");
    v[34] = QStringLiteral("0622222222");
    v[35] = QStringLiteral("anne.bernard@exemple.fr");
    v[36] = QStringLiteral("TIERS");
    v[42] = QStringLiteral("Mairie");
    v.resize(n);
    return v;
}

// The field a short row is reported without: the first missing one in the order the
// mapping reads them, for each length of row.
TEST_F(Correspondance, RangeeCourteNommeLeChampManquant) {
    struct Cas {
        TypeExtraction type;
        size_t champs;
        int manquant;
    };
    for (const Cas& cas :
         {Cas{TypeExtraction::ExtractionResponsables, 4, 4},
          Cas{TypeExtraction::ExtractionResponsables, 6, 6},
          Cas{TypeExtraction::ExtractionResponsables, 8, 8},
          Cas{TypeExtraction::ExtractionResponsables, 9, 10},
          Cas{TypeExtraction::ExtractionResponsables, 12, 12},
          Cas{TypeExtraction::ElevesRepartis, 4, 5}, Cas{TypeExtraction::ElevesRepartis, 20, 24},
          Cas{TypeExtraction::ElevesRepartis, 26, 27},
          Cas{TypeExtraction::ElevesRepartis, 28, 29}}) {
        const std::vector<QString> valeurs = cas.type == TypeExtraction::ElevesRepartis
                                                 ? Repartis()
                                                 : Responsable(QStringLiteral("M."));
        try {
            Traiter(cas.type, Tronquee(valeurs, cas.champs));
            ADD_FAILURE() << cas.champs << " champs : pas d'erreur";
        } catch (const ErreurIndex& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Index de liste hors limites (%1)").arg(cas.manquant))
                << cas.champs << " champs";
        }
    }
}

TParent ContactRepartis(const char* nom, const char* prenom, const char* adresse,
                        const char* commune, const char* cp, const char* tel, const char* mel) {
    TParent p;
    p.nom = QString::fromUtf8(nom);
    p.prénom = QString::fromUtf8(prenom);
    p.patronyme = p.nom + u' ' + p.prénom;
    p.enfants = QStringLiteral("LEROY Hugo (CM1-CM2 B)");
    p.classe = QStringLiteral("CM1-CM2 B");
    p.adresse = QString::fromUtf8(adresse);
    p.commune = QString::fromUtf8(commune);
    p.code_postal = QString::fromUtf8(cp);
    p.téléphone_portable = QString::fromUtf8(tel);
    p.mél = QString::fromUtf8(mel);
    return p;
}

TEST_F(Correspondance, RepartisDeuxResponsables) {
    for (size_t n : {46u, 47u}) { // with and without the final empty field
        puits.contacts.clear();
        Traiter(TypeExtraction::ElevesRepartis, Repartis(n));
        ASSERT_EQ(puits.contacts.size(), 2u);
        EXPECT_EQ(puits.contacts[0],
                  ContactRepartis("LEROY", "Paul", "12, rue des Lilas", "LYON", "69001",
                                  "0611111111", "paul.leroy@exemple.fr"));
        EXPECT_EQ(puits.contacts[1],
                  ContactRepartis("BERNARD", "Anne", "5 quai Sud", "LYON 2E", "69002", "0622222222",
                                  "anne.bernard@exemple.fr"));
    }
}

TEST_F(Correspondance, RepartisLongueurDeRangee) {
    Traiter(TypeExtraction::ElevesRepartis, Repartis(30));
    EXPECT_EQ(puits.contacts.size(), 1u);

    puits.contacts.clear();
    // contact 1 is handed on before contact 2 is read, and stays handed on
    EXPECT_THROW(Traiter(TypeExtraction::ElevesRepartis, Repartis(33)), ErreurIndex);
    ASSERT_EQ(puits.contacts.size(), 1u);
    EXPECT_EQ(puits.contacts[0].nom, QStringLiteral("LEROY"));

    puits.contacts.clear();
    EXPECT_THROW(Traiter(TypeExtraction::ElevesRepartis, Repartis(29)), ErreurIndex);
    EXPECT_TRUE(puits.contacts.empty());

    Traiter(TypeExtraction::ElevesRepartis, Repartis(36));
    EXPECT_EQ(puits.contacts.size(), 2u);
}

TEST_F(Correspondance, RepartisResponsableUnVide) {
    std::vector<QString> v = Repartis();
    for (int i = 30; i < 36; ++i)
        v[size_t(i)].clear();
    Traiter(TypeExtraction::ElevesRepartis, v);
    ASSERT_EQ(puits.contacts.size(), 2u);
    EXPECT_EQ(puits.contacts[1], ContactRepartis("", "", "", "", "", "", ""));
    EXPECT_EQ(puits.contacts[1].patronyme, QStringLiteral(" "));
}

TEST_F(Correspondance, RepartisLocalite) {
    struct Cas {
        const char* localite;
        const char* cp;
        const char* commune;
    };
    for (const Cas& cas :
         {Cas{"69001 LYON", "69001", "LYON"}, Cas{"69001", "69001", ""}, Cas{"69001 ", "69001", ""},
          Cas{"69001LYON", "69001", "YON"}, Cas{"6900", "6900", ""}, Cas{"", "", ""},
          Cas{"2A004 AJACCIO", "2A004", "AJACCIO"}}) {
        puits.contacts.clear();
        std::vector<QString> v = Repartis(30);
        v[27] = QString::fromUtf8(cas.localite);
        Traiter(TypeExtraction::ElevesRepartis, v);
        ASSERT_EQ(puits.contacts.size(), 1u);
        EXPECT_EQ(puits.contacts[0].code_postal, QString::fromUtf8(cas.cp)) << cas.localite;
        EXPECT_EQ(puits.contacts[0].commune, QString::fromUtf8(cas.commune)) << cas.localite;
    }
}

// ---- pupils not yet distributed

std::vector<QString> NonRepartis(const QString& responsables) {
    std::vector<QString> v(23);
    v[0] = QStringLiteral("PETIT");
    v[1] = QStringLiteral("Inès");
    v[2] = QStringLiteral("CP");
    v[13] = QStringLiteral("7 rue du Port");
    v[14] = QStringLiteral("29200");
    v[15] = QStringLiteral("BREST");
    v[16] = QStringLiteral("FRANCE");
    v[17] = QStringLiteral("ailleurs");
    v[22] = responsables;
    return v;
}

struct CasJetons {
    const char* nom_du_cas;
    const char* responsables;
    const char* nom;
    const char* prenom;
    const char* tel;
    const char* mel;
};

void PrintTo(const CasJetons& cas, std::ostream* os) {
    *os << cas.nom_du_cas;
}

class Jetons : public Correspondance, public ::testing::WithParamInterface<CasJetons> {};

TEST_P(Jetons, NomPrenomTelephoneCourriel) {
    const auto& cas = GetParam();
    Traiter(TypeExtraction::ElevesNonRepartis, NonRepartis(QString::fromUtf8(cas.responsables)));
    TParent attendu;
    attendu.nom = QString::fromUtf8(cas.nom);
    attendu.prénom = QString::fromUtf8(cas.prenom);
    attendu.patronyme = attendu.nom + u' ' + attendu.prénom;
    attendu.enfants = QStringLiteral("PETIT Inès (CP)");
    attendu.téléphone_portable = QString::fromUtf8(cas.tel);
    attendu.mél = QString::fromUtf8(cas.mel);
    attendu.adresse = QStringLiteral("7 rue du Port");
    attendu.code_postal = QStringLiteral("29200");
    attendu.commune = QStringLiteral("BREST");
    attendu.pays = QStringLiteral("FRANCE");
    ASSERT_EQ(puits.contacts.size(), 1u);
    EXPECT_EQ(puits.contacts[0], attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Jetons,
    ::testing::Values(
        CasJetons{"tout", "PETIT Marc 0698765432 marc.petit@exemple.fr", "PETIT", "Marc",
                  "0698765432", "marc.petit@exemple.fr"},
        CasJetons{"sans_courriel", "PETIT Marc 0698765432", "PETIT", "Marc", "0698765432", ""},
        CasJetons{"nom_prenom_seuls", "PETIT Marc", "PETIT", "Marc", "", ""},
        CasJetons{"telephone_en_groupes", "PETIT Marc 06 98 76 54 32 marc.petit@exemple.fr",
                  "PETIT", "Marc", "32", "marc.petit@exemple.fr"},
        CasJetons{"blanc_final", "PETIT Marc 0698765432 ", "PETIT", "Marc", "", ""},
        CasJetons{"nom_en_deux_mots", "LE GALL Marc 0698765432", "LE", "GALL", "0698765432", ""},
        CasJetons{"deux_blancs", "PETIT  Marc", "PETIT", "", "", ""},
        CasJetons{"indicatif", "PETIT Marc +33698765432", "PETIT", "Marc", "+33698765432", ""},
        CasJetons{"telephone_pointe", "PETIT Marc 06.98.76.54.32", "PETIT", "Marc", "", ""},
        CasJetons{"courriel_sans_telephone", "PETIT Marc marc@exemple.fr", "PETIT", "Marc", "",
                  "marc@exemple.fr"},
        CasJetons{"courriel_en_second", "PETIT marc@exemple.fr", "PETIT", "marc@exemple.fr", "",
                  "marc@exemple.fr"}),
    [](const auto& info) { return std::string(info.param.nom_du_cas); });

TEST_F(Correspondance, NonRepartisEchecs) {
    const QString message =
        QStringLiteral("Erreur lors du tritement du fichoer des non-répartis pour l'annnée N+1");
    std::vector<QString> courte = NonRepartis(QStringLiteral("PETIT Marc"));
    courte.resize(22);
    for (const std::vector<QString>& rangee :
         {NonRepartis(QStringLiteral("PETIT")), NonRepartis(QString()), courte,
          std::vector<QString>{}}) {
        try {
            Traiter(TypeExtraction::ElevesNonRepartis, rangee);
            ADD_FAILURE() << "pas d'erreur pour une rangée de " << rangee.size() << " champs";
        } catch (const ErreurIndex&) {
            ADD_FAILURE() << "l'erreur d'index doit être remplacée";
        } catch (const Erreur& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_TRUE(puits.contacts.empty());
}

TEST_F(Correspondance, NonRepartisSuiteRemplaceLeDernierChamp) {
    Rangee rangee = Rangee::DeValeurs(NonRepartis(QStringLiteral("PETIT Marc")));
    rangee.RemplacerDernier(QStringLiteral("PETIT Marc 0698765432"));
    TraiterLigne(TypeExtraction::ElevesNonRepartis, rangee, puits);
    ASSERT_EQ(puits.contacts.size(), 1u);
    EXPECT_EQ(puits.contacts[0].téléphone_portable, QStringLiteral("0698765432"));
}

TEST_F(Correspondance, AutreTypeRienNiErreur) {
    for (TypeExtraction type :
         {TypeExtraction::ExtractionInconnue, TypeExtraction(3), TypeExtraction(100)}) {
        EXPECT_NO_THROW(Traiter(type, {}));
        EXPECT_NO_THROW(Traiter(type, Responsable()));
    }
    EXPECT_TRUE(puits.contacts.empty());
}

// ---- the integer test of phone tokens

struct CasEntier {
    const char* jeton;
    bool entier;
};

void PrintTo(const CasEntier& cas, std::ostream* os) {
    *os << '"' << cas.jeton << '"';
}

class Entier64 : public ::testing::TestWithParam<CasEntier> {};

TEST_P(Entier64, ConversionDuJetonEntier) {
    EXPECT_EQ(EstEntier64(QString::fromUtf8(GetParam().jeton)), GetParam().entier);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Entier64,
    ::testing::Values(
        CasEntier{"0698765432", true}, CasEntier{"0", true}, CasEntier{"", false},
        CasEntier{"  12", true}, CasEntier{"12 ", false}, CasEntier{" ", false},
        CasEntier{"+5", true}, CasEntier{"-5", true}, CasEntier{"+", false},
        CasEntier{"+-5", false}, CasEntier{"$1F", true}, CasEntier{"x1f", true},
        CasEntier{"X1F", true}, CasEntier{"0x1F", true}, CasEntier{"0X1f", true},
        CasEntier{"-$10", true}, CasEntier{"$", false}, CasEntier{"0x", false},
        CasEntier{"0x1G", false}, CasEntier{"00x1", false}, CasEntier{"1F", false},
        CasEntier{"9223372036854775807", true}, CasEntier{"9223372036854775808", false},
        CasEntier{"-9223372036854775808", true}, CasEntier{"-9223372036854775809", false},
        CasEntier{"99999999999999999999", false}, CasEntier{"$FFFFFFFFFFFFFFFF", true},
        CasEntier{"$10000000000000000", false}, CasEntier{"1e3", false}, CasEntier{"06.98", false},
        CasEntier{"\u0661\u0662", false}, CasEntier{"\uFF11", false}));

// ---- a whole extraction, from the file to the records

TEST_F(Correspondance, FichierVirguleAdresseEntreGuillemets) {
#ifndef Q_OS_WIN
    const QString chemin = QStringLiteral(ONDE_TEST_DATA "/extraction/eleves_repartis_virgule.csv");
    const Reconnaissance r = TypeFichier(chemin);
    ASSERT_EQ(r.type, TypeExtraction::ElevesRepartis);
    const Lignes lignes = ChargerLignes(chemin);
    ASSERT_EQ(lignes.size(), 2);
    TraiterLigne(r.type, DecouperLigne(lignes, 1, r.séparateur), puits);
    ASSERT_EQ(puits.contacts.size(), 2u);
    // the comma inside the quoted address does not shift the later columns
    EXPECT_EQ(puits.contacts[0], ContactRepartis("LEROY", "Paul", "12, rue des Lilas", "LYON",
                                                 "69001", "0611111111", "paul.leroy@exemple.fr"));
    EXPECT_EQ(puits.contacts[1], ContactRepartis("BERNARD", "Anne", "5 quai Sud", "LYON", "69002",
                                                 "0622222222", "anne.bernard@exemple.fr"));
#endif
}

// A pass that reads only what tells a person apart hands on the same people, with the same
// texts for them, and stops at the same rows as the whole mapping, whatever the row's length.
TEST_F(Correspondance, IdentiteSeuleMemesPersonnesMemesRefus) {
    struct Cas {
        TypeExtraction type;
        std::vector<QString> valeurs;
    };
    for (const Cas& cas : {Cas{TypeExtraction::ExtractionResponsables, Responsable()},
                           Cas{TypeExtraction::ElevesRepartis, Repartis()}}) {
        for (size_t n = 0; n <= cas.valeurs.size(); ++n) {
            PuitsEnregistreur entier;
            PuitsEnregistreur identite;
            identite.identitéSeule(true);
            const Rangee champs = Rangee::DeValeurs(Tronquee(cas.valeurs, n));
            bool refuseEntier = false;
            bool refuseIdentite = false;
            try {
                TraiterLigne(cas.type, champs, entier);
            } catch (const ErreurIndex&) {
                refuseEntier = true;
            }
            try {
                TraiterLigne(cas.type, champs, identite);
            } catch (const ErreurIndex&) {
                refuseIdentite = true;
            }
            EXPECT_EQ(refuseIdentite, refuseEntier) << n << " champs";
            ASSERT_EQ(identite.contacts.size(), entier.contacts.size()) << n << " champs";
            for (size_t k = 0; k < entier.contacts.size(); ++k) {
                const TParent& a = entier.contacts[k];
                const TParent& b = identite.contacts[k];
                EXPECT_EQ(std::tie(a.patronyme, a.nom, a.prénom, a.mél, a.adresse, a.code_postal,
                                   a.commune, a.pays),
                          std::tie(b.patronyme, b.nom, b.prénom, b.mél, b.adresse, b.code_postal,
                                   b.commune, b.pays))
                    << n << " champs";
            }
        }
    }
}

// A borrowed contact cannot leave its call but through copie().
static_assert(!std::is_copy_constructible_v<ContactEmprunte>);
static_assert(!std::is_move_constructible_v<ContactEmprunte>);
static_assert(!std::is_copy_assignable_v<ContactEmprunte>);

// The texts a sink is lent view the row's own characters: a contact it keeps through
// copie() is whole once the row is gone (the sanitizer sees any character read after), and
// the same as one read while the row lives, for every kind and every identity pass.
TEST_F(Correspondance, CopieGardeeApresLaRangee) {
    struct Cas {
        TypeExtraction type;
        std::vector<QString> valeurs;
    };
    for (const Cas& cas :
         {Cas{TypeExtraction::ExtractionResponsables, Responsable()},
          Cas{TypeExtraction::ExtractionResponsables, Responsable(QStringLiteral("M."))},
          Cas{TypeExtraction::ElevesRepartis, Repartis()},
          Cas{TypeExtraction::ElevesNonRepartis,
              NonRepartis(QStringLiteral("DURAND Marie 0611223344 marie@exemple.fr"))}}) {
        for (const bool identite : {false, true}) {
            // read while the row lives
            const Rangee gardee = Rangee::DeValeurs(cas.valeurs);
            std::vector<std::u16string> lus;
            class PuitsLecteur : public PuitsContacts {
            public:
                explicit PuitsLecteur(std::vector<std::u16string>& lus) : m_lus(lus) {}
                void EnregistrerContact(const ContactEmprunte& c) override {
                    for (QStringView t :
                         {c.civilité, c.patronyme, c.nom, c.prénom, c.enfants, c.mél,
                          c.téléphone_travail, c.téléphone_portable, c.téléphone_maison, c.adresse,
                          c.commune, c.code_postal, c.pays, c.classe})
                        m_lus.emplace_back(reinterpret_cast<const char16_t*>(t.utf16()),
                                           size_t(t.size()));
                }

            private:
                std::vector<std::u16string>& m_lus;
            } lecteur(lus);
            lecteur.identitéSeule(identite);
            TraiterLigne(cas.type, gardee, lecteur);
            // kept past the row
            PuitsEnregistreur apres;
            apres.identitéSeule(identite);
            {
                const Rangee champs = Rangee::DeValeurs(cas.valeurs);
                TraiterLigne(cas.type, champs, apres);
            }
            ASSERT_FALSE(lus.empty());
            // read by our own code, which the sanitizer watches (Qt's comparison is not)
            std::vector<std::u16string> caracteres;
            for (const TParent& c : apres.contacts)
                for (const QString* t :
                     {&c.civilité, &c.patronyme, &c.nom, &c.prénom, &c.enfants, &c.mél,
                      &c.téléphone_travail, &c.téléphone_portable, &c.téléphone_maison, &c.adresse,
                      &c.commune, &c.code_postal, &c.pays, &c.classe})
                    caracteres.emplace_back(reinterpret_cast<const char16_t*>(t->utf16()),
                                            size_t(t->size()));
            EXPECT_EQ(caracteres, lus) << int(cas.type) << " " << identite;
        }
    }
}

} // namespace
} // namespace onde
