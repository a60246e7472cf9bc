// Outlook's contacts CSV: the bytes each reader is given, what a field may hold without
// shifting a column, the categories, and the names that Windows-1252 damages.

#include "books/outlook.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include "fichiers.h"
#include "octets_gtest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace onde {
namespace {

using namespace essai;
using namespace Qt::StringLiterals;

// The expected bytes of the French file, written as text: every character of these texts
// is one of Latin-1, where Windows-1252 agrees with it.
QByteArray Francais(const QString& texte) {
    return texte.toLatin1();
}

QByteArray Web(const QString& texte) {
    return "\xEF\xBB\xBF" + texte.toUtf8();
}

const QString EnteteFrancais =
    u"\"Titre\",\"Prénom\",\"Nom\",\"Rue (domicile)\",\"Ville (domicile)\","
    "\"Code postal (domicile)\",\"Téléphone (bureau)\",\"Téléphone "
    "(domicile)\",\"Tél. mobile\",\"Catégories\",\"Adresse de "
    "messagerie\",\"Notes\"\r\n"_s;
const QString EnteteWeb = u"Title,First Name,Last Name,Nickname,Home Street,Home City,Home Postal "
                          "Code,Business Phone,Home Phone,Mobile Phone,Categories,E-mail "
                          "Address,Notes\r\n"_s;

TParent Responsable() {
    TParent c;
    c.civilité = u"MME"_s;
    c.patronyme = u"DURAND-MARTIN Hélène (MME)"_s;
    c.nom = u"DURAND"_s;
    c.prénom = u"Hélène"_s;
    c.enfants = u"DURAND Léa (CE2 A) * DURAND Noé (CP) *   ()"_s;
    c.classe = u"CE2 A * CP"_s;
    c.mél = u"helene.durand@exemple.fr"_s;
    c.téléphone_travail = u"0478000011"_s;
    c.téléphone_portable = u"0612000001"_s;
    c.téléphone_maison = u"0478000001"_s;
    c.adresse = u" 12, rue \"des\" Lilas\t"_s;
    c.commune = u"LYON"_s;
    c.code_postal = u"69003"_s;
    c.pays = u"FRANCE"_s; // no column for it, as the card has none
    return c;
}

const OptionsFiche Complet{false, TailleCarnet::Complet};
const OptionsFiche MinimalEnfant{true, TailleCarnet::Minimal};

TEST(ContactsOutlook, FichierFrancais) {
    EXPECT_TRUE(MemesOctets(OctetsContactsOutlook({}, Complet, CibleOutlook::Francais),
                            Francais(EnteteFrancais)));
    // every field quoted, its quotation marks doubled; the street trimmed as on the card
    EXPECT_TRUE(MemesOctets(
        OctetsContactsOutlook({Responsable()}, Complet, CibleOutlook::Francais),
        Francais(
            EnteteFrancais +
            u"\"MME\",\"Hélène\",\"DURAND\",\"12, rue \"\"des\"\" Lilas\",\"LYON\",\"69003\","
            "\"0478000011\",\"0478000001\",\"0612000001\",\"CE2 A;CP\","
            "\"helene.durand@exemple.fr\",\"DURAND Léa (CE2 A) * DURAND Noé (CP) *   ()\"\r\n"_s)));
    // named after the child, minimal: the children as the one name, the parent in the notes
    EXPECT_TRUE(MemesOctets(
        OctetsContactsOutlook({Responsable()}, MinimalEnfant, CibleOutlook::Francais),
        Francais(EnteteFrancais +
                 u"\"\",\"\",\"DURAND Léa (CE2 A) * DURAND Noé (CP) *   ()\",\"\",\"\",\"\",\"\","
                 "\"\",\"\",\"CE2 A;CP\",\"helene.durand@exemple.fr\",\"DURAND-MARTIN Hélène "
                 "(MME)\"\r\n"_s)));
}

TEST(ContactsOutlook, FichierWeb) {
    EXPECT_TRUE(MemesOctets(OctetsContactsOutlook({}, Complet, CibleOutlook::Web), Web(EnteteWeb)));
    // no quotation mark at all: the comma and its blank become one blank, the quotation
    // marks apostrophes
    EXPECT_TRUE(MemesOctets(
        OctetsContactsOutlook({Responsable()}, Complet, CibleOutlook::Web),
        Web(EnteteWeb +
            u"MME,Hélène,DURAND,DURAND Léa (CE2 A) * DURAND Noé (CP) *   (),12 rue 'des' Lilas,"
            "LYON,69003,0478000011,0478000001,0612000001,CE2 A;CP,helene.durand@exemple.fr,"
            "DURAND Léa (CE2 A) * DURAND Noé (CP) *   ()\r\n"_s)));
    EXPECT_TRUE(
        MemesOctets(OctetsContactsOutlook({Responsable()}, MinimalEnfant, CibleOutlook::Web),
                    Web(EnteteWeb + u",,DURAND Léa (CE2 A) * DURAND Noé (CP) *   (),"
                                    "DURAND-MARTIN Hélène (MME),,,,,,,CE2 A;CP,"
                                    "helene.durand@exemple.fr,DURAND-MARTIN Hélène "
                                    "(MME)\r\n"_s)));
}

// What could cut a line or shift a column, in each field the file writes: quoted for the
// classic Outlook, blanks for the web, where a quotation mark is refused.
TEST(ContactsOutlook, ChampsDelicats) {
    TParent c;
    c.patronyme = u"O\"NEIL Anne"_s;
    c.nom = u"O\"NEIL"_s;
    c.prénom = u"Anne,Marie"_s;
    c.enfants = u"O\"NEIL Tom (CP)\r\nO\"NEIL Zoé (CE1)"_s;
    c.mél = u"anne@exemple.fr"_s;
    c.adresse = u"Bât. A ,\n 3 allée; des Pins,"_s;
    c.commune = u"LYON\n"_s;
    EXPECT_TRUE(MemesOctets(
        OctetsContactsOutlook({c}, Complet, CibleOutlook::Francais),
        Francais(EnteteFrancais +
                 u"\"\",\"Anne,Marie\",\"O\"\"NEIL\",\"Bât. A ,\n 3 allée; des Pins,\",\"LYON\n\","
                 "\"\",\"\",\"\",\"\",\"\",\"anne@exemple.fr\",\"O\"\"NEIL Tom (CP)\r\nO\"\"NEIL "
                 "Zoé (CE1)\"\r\n"_s)));
    EXPECT_TRUE(
        MemesOctets(OctetsContactsOutlook({c}, Complet, CibleOutlook::Web),
                    Web(EnteteWeb + u",Anne Marie,O'NEIL,O'NEIL Tom (CP) O'NEIL Zoé (CE1),"
                                    "Bât. A 3 allée; des Pins ,LYON ,,,,,,"
                                    "anne@exemple.fr,O'NEIL Tom (CP) O'NEIL Zoé (CE1)\r\n"_s)));
}

TEST(ContactsOutlook, Categories) {
    struct Cas {
        QString classes;
        QStringList categories;
    };
    const Cas cas[] = {
        {u""_s, {}},
        {u"CP"_s, {u"CP"_s}},
        // a responsable's children: each class once, as they come, blank pieces left out
        {u"CE2 A * CP * CE2 A"_s, {u"CE2 A"_s, u"CP"_s}},
        {u" CM1-A  *  * "_s, {u"CM1-A"_s}},
        // the list separators of either Outlook would cut a class in two
        {u"CE1,CE2 * CM1;CM2"_s, {u"CE1/CE2"_s, u"CM1/CM2"_s}},
    };
    for (const Cas& un : cas) {
        TParent contact;
        contact.classe = un.classes;
        EXPECT_EQ(CategoriesOutlook(contact), un.categories) << un.classes.toStdString();
    }
}

// Polish and Vietnamese names: whole in UTF-8; in Windows-1252 each letter it lacks becomes
// the nearest one, and the contact is named once for the summary.
TEST(ContactsOutlook, NomsHorsWindows1252) {
    TParent polonaise;
    polonaise.patronyme = u"ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)"_s;
    polonaise.civilité = u"MME"_s;
    polonaise.nom = u"ŁUKASZEWSKA-WÓJCIK"_s;
    polonaise.prénom = u"Małgorzata"_s;
    polonaise.enfants = u"ŁUKASZEWSKA Zofia (CP)"_s;
    polonaise.classe = u"CP"_s;
    TParent vietnamien;
    vietnamien.patronyme = u"TRẦN-NGUYỄN Thị Hương (M.)"_s;
    vietnamien.civilité = u"M."_s;
    vietnamien.nom = u"TRẦN-NGUYỄN"_s;
    vietnamien.prénom = u"Thị Hương"_s;
    vietnamien.enfants = u"TRẦN Minh Đức (CE1)"_s;
    vietnamien.classe = u"CE1"_s;
    TParent francais = Responsable();
    const std::vector<TParent> contacts = {polonaise, francais, vietnamien, polonaise};
    const OptionsFiche minimal{false, TailleCarnet::Minimal};

    QStringList abimes;
    EXPECT_TRUE(MemesOctets(
        OctetsContactsOutlook(contacts, minimal, CibleOutlook::Francais, &abimes),
        Francais(EnteteFrancais +
                 u"\"MME\",\"Malgorzata\",\"LUKASZEWSKA-WÓJCIK\",\"\",\"\",\"\",\"\",\"\",\"\","
                 "\"CP\",\"\",\"LUKASZEWSKA Zofia (CP)\"\r\n"
                 "\"MME\",\"Hélène\",\"DURAND\",\"\",\"\",\"\",\"\",\"\",\"\",\"CE2 A;CP\","
                 "\"helene.durand@exemple.fr\",\"DURAND Léa (CE2 A) * DURAND Noé (CP) *   ()\"\r\n"
                 "\"M.\",\"Thi Huong\",\"TRÂN-NGUYÊN\",\"\",\"\",\"\",\"\",\"\",\"\",\"CE1\",\"\","
                 "\"TRÂN Minh Duc (CE1)\"\r\n"
                 "\"MME\",\"Malgorzata\",\"LUKASZEWSKA-WÓJCIK\",\"\",\"\",\"\",\"\",\"\",\"\","
                 "\"CP\",\"\",\"LUKASZEWSKA Zofia (CP)\"\r\n"_s)));
    EXPECT_EQ(abimes, QStringList({polonaise.patronyme, vietnamien.patronyme}));

    abimes.clear();
    EXPECT_TRUE(
        MemesOctets(OctetsContactsOutlook({vietnamien}, minimal, CibleOutlook::Web, &abimes),
                    Web(EnteteWeb + u"M.,Thị Hương,TRẦN-NGUYỄN,TRẦN Minh Đức (CE1),,,,,,,CE1,,"
                                    "TRẦN Minh Đức (CE1)\r\n"_s)));
    EXPECT_TRUE(abimes.isEmpty());

    EXPECT_EQ(AvertissementContactsOutlook({}), QString());
    EXPECT_EQ(AvertissementContactsOutlook({polonaise.patronyme, vietnamien.patronyme}),
              u"Outlook (français) lit ce fichier en Windows-1252, qui n'a pas toutes les lettres "
              "de ces contacts : chacune y devient la lettre la plus proche (ł devient l, ầ "
              "devient â), ou « ? ».\n- ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)\n- TRẦN-NGUYỄN Thị "
              "Hương (M.)\nPour garder ces noms tels quels, enregistrez plutôt les contacts pour "
              "« Outlook.com et nouvel Outlook »."_s);
}

TEST(ContactsOutlook, Messages) {
    EXPECT_EQ(NomCibleOutlook(CibleOutlook::Francais), u"Outlook (français)"_s);
    EXPECT_EQ(NomCibleOutlook(CibleOutlook::Web), u"Outlook.com et nouvel Outlook"_s);
    EXPECT_EQ(MessageContactsOutlook(CibleOutlook::Web, u"/école/contacts.csv"_s, 42),
              u"Contacts pour Outlook.com et nouvel Outlook enregistrés : /école/contacts.csv "
              "(42 contacts)"_s);
    EXPECT_EQ(MessageContactsOutlook(CibleOutlook::Francais, u"/école/contacts.csv"_s, 1),
              u"Contacts pour Outlook (français) enregistrés : /école/contacts.csv (1 contact)"_s);
    EXPECT_EQ(MessageContactsOutlook(CibleOutlook::Francais, u"/école/contacts.csv"_s, 0),
              u"Contacts pour Outlook (français) enregistrés : /école/contacts.csv (0 contact)"_s);
}

TEST(ContactsOutlook, Extensions) {
    struct Cas {
        const char* chemin;
        bool acceptee;
    };
    for (const Cas& cas : {Cas{"contacts.csv", true}, Cas{"dossier/Outlook.CSV", true},
                           Cas{"contacts.txt", false}, Cas{"contacts", false},
                           Cas{"dossier.csv/contacts", false}, Cas{"contacts.csv.bak", false}}) {
        EXPECT_EQ(ExtensionOutlookAcceptee(QString::fromUtf8(cas.chemin)), cas.acceptee)
            << cas.chemin;
    }
    EXPECT_EQ(MessageExtensionOutlook(u"contacts.txt"_s),
              u"Les contacts pour Outlook doivent être un fichier .csv : « contacts.txt »."_s);
}

// Written whole or not at all: a full disk leaves the earlier file as it was, and the
// message says what was not saved.
TEST(ContactsOutlook, EnregistreEnEntierOuPasDuTout) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString chemin = tmp.filePath(u"contacts.csv"_s);
    EXPECT_TRUE(
        EnregistrerContactsOutlook(chemin, {Responsable()}, Complet, CibleOutlook::Web).isEmpty());
    const QByteArray avant = LireOctets(chemin);
    EXPECT_TRUE(
        MemesOctets(avant, OctetsContactsOutlook({Responsable()}, Complet, CibleOutlook::Web)));
    try {
        PanneEcriture panne(10);
        EnregistrerContactsOutlook(chemin, {Responsable(), Responsable()}, Complet,
                                   CibleOutlook::Francais);
        ADD_FAILURE() << "l'écriture devait échouer";
    } catch (const ErreurFichier& erreur) {
        EXPECT_TRUE(erreur.message().startsWith(
            u"Les contacts pour Outlook n'ont pas été enregistrés.\n"_s))
            << erreur.message().toStdString();
    }
    EXPECT_TRUE(MemesOctets(LireOctets(chemin), avant));
    try {
        EnregistrerContactsOutlook(tmp.filePath(u"contacts.txt"_s), {}, Complet, CibleOutlook::Web);
        ADD_FAILURE() << "l'extension devait être refusée";
    } catch (const ErreurFichier& erreur) {
        EXPECT_EQ(erreur.message(), u"Les contacts pour Outlook n'ont pas été enregistrés.\n"_s +
                                        MessageExtensionOutlook(tmp.filePath(u"contacts.txt"_s)));
    }
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"contacts.txt"_s)));
}

} // namespace
} // namespace onde
