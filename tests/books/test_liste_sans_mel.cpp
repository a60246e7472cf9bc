// The list of contacts without e-mail: its bytes as a spreadsheet reads them, the
// workbook read back as a spreadsheet program reads it, and a failed write that leaves
// the earlier list whole.

#include "books/liste_sans_mel.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include "disques.h"
#include "fichiers.h"
#include "octets_gtest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <optional>

namespace onde {
namespace {

using namespace essai;
using namespace Qt::StringLiterals;

const QByteArray Entete = "\xef\xbb\xbfNom;Enfants;Classe;T\xc3\xa9l\xc3\xa9phone domicile;"
                          "T\xc3\xa9l\xc3\xa9phone portable;T\xc3\xa9l\xc3\xa9phone travail;"
                          "Adresse;Code postal;Commune\r\n";

TParent Contact() {
    TParent c;
    c.patronyme = QStringLiteral("LEBLANC Zoé");
    c.enfants = QStringLiteral("LEBLANC Jules (CP)");
    c.classe = QStringLiteral("CP");
    c.téléphone_maison = QStringLiteral("0240000001");
    c.téléphone_portable = QStringLiteral("0600000002");
    c.téléphone_travail = QStringLiteral("0240000003");
    c.adresse = QStringLiteral("1 rue Basse");
    c.code_postal = QStringLiteral("44000");
    c.commune = QStringLiteral("NANTES");
    c.mél = QStringLiteral("jamais@ecrit.fr"); // no column for it
    c.pays = QStringLiteral("FRANCE");
    return c;
}

TEST(ListeSansMél, Octets) {
    EXPECT_TRUE(MemesOctets(OctetsListeSansMél({}), Entete));
    EXPECT_TRUE(MemesOctets(OctetsListeSansMél({Contact()}),
                            Entete + "LEBLANC Zo\xc3\xa9;LEBLANC Jules (CP);CP;0240000001;"
                                     "0600000002;0240000003;1 rue Basse;44000;NANTES\r\n"));
    // the fields a spreadsheet would cut are quoted, their quotes doubled
    TParent cite;
    cite.patronyme = QStringLiteral("DUVAL;BRUN Karim");
    cite.enfants = QStringLiteral("DUVAL \"Sam\" (CE2)");
    cite.adresse = QStringLiteral("5 impasse\r\ndes Roses");
    cite.commune = QStringLiteral("LYON\n");
    EXPECT_TRUE(
        MemesOctets(OctetsListeSansMél({cite, TParent()}),
                    Entete + "\"DUVAL;BRUN Karim\";\"DUVAL \"\"Sam\"\" (CE2)\";;;;;\"5 impasse\r\n"
                             "des Roses\";;\"LYON\n\"\r\n;;;;;;;;\r\n"));
}

TEST(ListeSansMél, TexteDesDetails) {
    TParent sansTelephone;
    sansTelephone.patronyme = QStringLiteral("FAURE Nadia");
    EXPECT_EQ(TexteListeSansMél({Contact(), sansTelephone}),
              QStringLiteral("LEBLANC Zoé — enfant(s) : LEBLANC Jules (CP) — classe : CP — tél. "
                             "0240000001, 0600000002, 0240000003\n"
                             "FAURE Nadia — aucun téléphone"));
}

TEST(ListeSansMel, MemesCellulesPourLesDeuxFormats) {
    const QList<QStringList> attendu = {
        {u"Nom"_s, u"Enfants"_s, u"Classe"_s, u"Téléphone domicile"_s, u"Téléphone portable"_s,
         u"Téléphone travail"_s, u"Adresse"_s, u"Code postal"_s, u"Commune"_s},
        {u"LEBLANC Zoé"_s, u"LEBLANC Jules (CP)"_s, u"CP"_s, u"0240000001"_s, u"0600000002"_s,
         u"0240000003"_s, u"1 rue Basse"_s, u"44000"_s, u"NANTES"_s}};
    EXPECT_EQ(TableauListeSansMél({Contact()}), attendu);
}

TEST(ListeSansMel, ExtensionsAcceptees) {
    struct Cas {
        const char* chemin;
        bool acceptee;
    };
    for (const Cas& cas :
         {Cas{"sans_mel.csv", true}, Cas{"dossier/Liste.CSV", true}, Cas{"sans_mel.xlsx", true},
          Cas{"sans_mel.XlSx", true}, Cas{"sans_mel.xls", false}, Cas{"sans_mel.csv.txt", false},
          Cas{"sans_mel", false}, Cas{"dossier.xlsx/sans_mel", false}}) {
        const QString chemin = QString::fromUtf8(cas.chemin);
        EXPECT_EQ(ExtensionListeSansMélAcceptee(chemin), cas.acceptee) << cas.chemin;
    }
    EXPECT_EQ(
        MessageExtensionListeSansMél(u"liste.ods"_s),
        u"La liste des contacts sans mél doit être un fichier .csv ou .xlsx : « liste.ods »."_s);
}

// While it lives, temporary files go to a folder of the test's own (TMPDIR; TMP and TEMP
// on Windows).
class TemporairesIci {
public:
    explicit TemporairesIci(const QString& dossier) {
        for (const char* nom : Variables) {
            m_avant.append(qgetenv(nom));
            qputenv(nom, QFile::encodeName(QDir::toNativeSeparators(dossier)));
        }
    }
    ~TemporairesIci() {
        for (qsizetype i = 0; i < m_avant.size(); ++i) {
            if (m_avant[i].isNull())
                qunsetenv(Variables[i]);
            else
                qputenv(Variables[i], m_avant[i]);
        }
    }

private:
    static constexpr const char* Variables[] = {"TMPDIR", "TMP", "TEMP"};
    QList<QByteArray> m_avant;
};

// The workbook as lire_classeur.py reads it; null with `raison` set when it cannot be read.
QJsonObject LireClasseur(const QString& chemin, QString& raison) {
#ifdef Q_OS_WIN
    // under Wine, /usr/bin/python3 would start but could not read a Windows path
    Q_UNUSED(chemin);
    raison = QStringLiteral("IGNORÉ : le classeur est relu par openpyxl sous Linux");
    return {};
#else
    QProcess lecteur;
    lecteur.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ONDE_LIRE_CLASSEUR), chemin});
    if (!lecteur.waitForFinished(120000)) {
        raison = QStringLiteral("IGNORÉ : /usr/bin/python3 absent (paquet python3)");
        return {};
    }
    const QByteArray sortie = lecteur.readAllStandardOutput();
    if (lecteur.exitCode() == 77) {
        raison = QString::fromUtf8(sortie);
        return {};
    }
    EXPECT_EQ(lecteur.exitCode(), 0) << lecteur.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(sortie).object();
#endif
}

// The process's numbers in a locale, as a Qt application sets them from the system, and
// back to C at the end.
class NombresDuSysteme {
public:
    explicit NombresDuSysteme(const char* locale) : m_ok(std::setlocale(LC_ALL, locale)) {}
    ~NombresDuSysteme() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// The suite runs in French as our users' systems do: the locale must then be there.
bool SuiteEnFrancais() {
#ifdef Q_OS_WIN
    return false;
#endif
    return qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG")).startsWith(u"fr_FR"_s);
}

class ClasseurSelonLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(ClasseurSelonLocale, ClasseurRelu) {
    NombresDuSysteme locale(GetParam());
    if (!locale.ok()) {
        if (SuiteEnFrancais())
            FAIL() << "locale " << GetParam() << " absente (scripts/setup.sh la crée)";
        GTEST_SKIP() << "locale " << GetParam() << " absente";
    }
    QTemporaryDir tmp;
    QTemporaryDir temporaires;
    ASSERT_TRUE(tmp.isValid() && temporaires.isValid());
    TParent international = Contact();
    international.patronyme = u"NGUYỄN Thị Hoà"_s;
    international.enfants = u"NGUYỄN An (CE1) * NGUYỄN Bảo (CP)"_s;
    international.classe = u"CE1"_s;
    international.téléphone_maison = u"=1+1"_s;
    international.téléphone_portable = u"+33 6 11 22 33 44"_s;
    international.téléphone_travail = u"0611223344"_s;
    international.adresse = u"5 impasse des Rosiers; bât. B"_s;
    international.code_postal = u"07000"_s;
    international.commune = u"PRIVAS"_s;
    TParent vide;
    vide.patronyme = u"FAURE Nadia"_s;
    const QString chemin = tmp.filePath(u"Sans_Mel.XLSX"_s);
    {
        TemporairesIci ici(temporaires.path());
        EnregistrerListeSansMél(chemin, {Contact(), international, vide});
    }
    // the library's working files are gone with the private folder
    EXPECT_TRUE(QDir(temporaires.path()).isEmpty());

    QString raison;
    const QJsonObject classeur = LireClasseur(chemin, raison);
    if (!raison.isEmpty())
        GTEST_SKIP() << raison.toStdString();
    EXPECT_EQ(classeur[u"feuilles"].toArray(), QJsonArray{u"Sans mél"_s});
    EXPECT_EQ(classeur[u"titre"].toString(), u"Contacts sans mél"_s);
    EXPECT_EQ(classeur[u"auteur"].toString(), u"Convertisseur ONDE"_s);
    EXPECT_EQ(classeur[u"societe"].toString(), u"Convertisseur ONDE"_s);
    EXPECT_EQ(classeur[u"gel"].toString(), u"A2"_s);
    EXPECT_EQ(classeur[u"filtre"].toString(), u"A1:I4"_s);

    const QList<QStringList> attendu = {
        {u"Nom"_s, u"Enfants"_s, u"Classe"_s, u"Téléphone domicile"_s, u"Téléphone portable"_s,
         u"Téléphone travail"_s, u"Adresse"_s, u"Code postal"_s, u"Commune"_s},
        // the phones in pairs, as on the class sheets
        {u"LEBLANC Zoé"_s, u"LEBLANC Jules (CP)"_s, u"CP"_s, u"02 40 00 00 01"_s,
         u"06 00 00 00 02"_s, u"02 40 00 00 03"_s, u"1 rue Basse"_s, u"44000"_s, u"NANTES"_s},
        {u"NGUYỄN Thị Hoà"_s, u"NGUYỄN An (CE1) * NGUYỄN Bảo (CP)"_s, u"CE1"_s, u"=1+1"_s,
         u"+33 6 11 22 33 44"_s, u"06 11 22 33 44"_s, u"5 impasse des Rosiers; bât. B"_s,
         u"07000"_s, u"PRIVAS"_s},
        {u"FAURE Nadia"_s, {}, {}, {}, {}, {}, {}, {}, {}}};
    const QJsonArray lignes = classeur[u"lignes"].toArray();
    ASSERT_EQ(lignes.size(), attendu.size());
    const QJsonArray largeurs = classeur[u"largeurs"].toArray();
    ASSERT_EQ(largeurs.size(), 9);
    // the library's own margins, with their decimal point
    EXPECT_EQ(classeur[u"marges"].toArray(), (QJsonArray{0.7, 0.7, 0.75, 0.75}));
    // A4 landscape, one page wide, as many high as it takes, the header on each
    EXPECT_EQ(classeur[u"impression"].toObject(), (QJsonObject{{u"papier"_s, 9},
                                                               {u"orientation"_s, u"landscape"_s},
                                                               {u"ajustee"_s, true},
                                                               {u"pagesEnLargeur"_s, 1},
                                                               {u"pagesEnHauteur"_s, 0},
                                                               {u"lignesRepetees"_s, u"$1:$1"_s}}));
    for (qsizetype l = 0; l < attendu.size(); ++l) {
        const QJsonArray cellules = lignes[l].toArray();
        ASSERT_EQ(cellules.size(), 9) << "ligne " << l + 1;
        for (qsizetype c = 0; c < 9; ++c) {
            const QJsonObject cellule = cellules[c].toObject();
            const QString& voulu = attendu[l][c];
            const std::string ou =
                "ligne " + std::to_string(l + 1) + ", colonne " + std::to_string(c + 1);
            EXPECT_EQ(cellule[u"valeur"].toString(), voulu) << ou;
            // text, never a number or a formula; an empty field is a blank cell
            EXPECT_EQ(cellule[u"type"].toString(), voulu.isEmpty() ? u"vide"_s : u"s"_s) << ou;
            EXPECT_EQ(cellule[u"format"].toString(), u"@"_s) << ou;
            EXPECT_EQ(cellule[u"gras"].toBool(), l == 0) << ou;
            // wide enough to read the text whole
            EXPECT_GE(largeurs[c].toDouble(), double(voulu.size())) << ou;
        }
    }
}

// A French system writes its decimals with a comma; the workbook never does.
INSTANTIATE_TEST_SUITE_P(Locales, ClasseurSelonLocale,
#ifdef Q_OS_WIN
                         ::testing::Values("C", "French_France.1252"),
#else
                         ::testing::Values("C", "fr_FR.UTF-8"),
#endif
                         [](const auto& info) {
                             std::string nom = info.param;
                             std::replace_if(
                                 nom.begin(), nom.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return nom;
                         });

enum class Panne { DossierAbsent, Simulee, DisquePlein };

struct CasPanne {
    Panne panne;
    const char* nom;
};

class ListeSansMelImpossible : public ::testing::TestWithParam<CasPanne> {};

TEST_P(ListeSansMelImpossible, MessageClairEtAncienneListeEntiere) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::optional<PetitDisque> disque;
    const QString nom = QString::fromUtf8(GetParam().nom);
    QString chemin = tmp.filePath(nom);
    if (GetParam().panne == Panne::DossierAbsent)
        chemin = tmp.filePath(QStringLiteral("absent/") + nom);
    if (GetParam().panne == Panne::DisquePlein) {
        disque.emplace("64k");
        if (!disque->monte())
            GTEST_SKIP() << disque->raison().toStdString();
        chemin = disque->chemin(nom);
    }
    const QByteArray ancienne = "ancienne liste\r\n";
    if (GetParam().panne != Panne::DossierAbsent) {
        ASSERT_TRUE(EcrireOctets(chemin, ancienne));
    }
    // enough contacts that the list cannot fit in what is left
    const std::vector<TParent> contacts(2000, Contact());
    std::optional<PanneEcriture> simulee;
    if (GetParam().panne == Panne::Simulee)
        simulee.emplace(100);
    if (disque)
        disque->remplir();
    try {
        EnregistrerListeSansMél(chemin, contacts);
        FAIL() << "aucune erreur";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n")))
            << e.message().toStdString();
        EXPECT_GT(e.message().size(), 60);
    }
    if (GetParam().panne == Panne::DossierAbsent)
        EXPECT_FALSE(QFileInfo::exists(chemin));
    else
        EXPECT_EQ(LireOctets(chemin), ancienne);
}

INSTANTIATE_TEST_SUITE_P(Pannes, ListeSansMelImpossible,
                         ::testing::Values(CasPanne{Panne::DossierAbsent, "sans_mel.csv"},
                                           CasPanne{Panne::Simulee, "sans_mel.csv"},
                                           CasPanne{Panne::DisquePlein, "sans_mel.csv"},
                                           CasPanne{Panne::DossierAbsent, "sans_mel.xlsx"},
                                           CasPanne{Panne::Simulee, "sans_mel.xlsx"},
                                           CasPanne{Panne::DisquePlein, "sans_mel.xlsx"}));

// What only the workbook needs: a folder to build it in, cells of a bounded size. The
// earlier list stays whole and nothing is left behind.
TEST(ListeSansMel, ClasseurImpossible) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString chemin = tmp.filePath(u"sans_mel.xlsx"_s);
    const QByteArray ancienne = "ancienne liste";
    ASSERT_TRUE(EcrireOctets(chemin, ancienne));
    TParent long_ = Contact();
    long_.adresse = QString(32768, u'x');
    struct Cas {
        QString temporaires;
        std::vector<TParent> contacts;
        QString cause;
    };
    // a file where the system's temporary folder should be: no folder within, even for root
    const QString fichier = tmp.filePath(u"fichier"_s);
    ASSERT_TRUE(EcrireOctets(fichier, "x"));
    for (const Cas& cas :
         {Cas{tmp.filePath(u"absent"_s),
              {Contact()},
#ifdef Q_OS_WIN
              // Qt gives Windows' temporary folder as it is, missing or not
              u"Impossible de créer un dossier temporaire pour le classeur dans « "_s +
                  QDir::toNativeSeparators(tmp.filePath(u"absent"_s)) + u" »."_s},
#else
              u"Le dossier temporaire du système est introuvable : le classeur ne peut pas y "
              "être préparé."_s},
#endif
          Cas{fichier,
              {Contact()},
              u"Impossible de créer un dossier temporaire pour le classeur dans « "_s +
                  QDir::toNativeSeparators(fichier) + u" »."_s},
          Cas{tmp.path(),
              {Contact(), long_},
              u"Un champ de la liste a plus de 32767 caractères, le plus qu'une cellule de "
              "classeur contienne."_s}}) {
        TemporairesIci ici(cas.temporaires);
        try {
            EnregistrerListeSansMél(chemin, cas.contacts);
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurFichier& e) {
            EXPECT_EQ(e.message(),
                      u"La liste des contacts sans mél n'a pas été enregistrée.\n"_s + cas.cause);
        }
        EXPECT_EQ(LireOctets(chemin), ancienne);
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{u"fichier"_s, u"sans_mel.xlsx"_s}));
    }
}

} // namespace
} // namespace onde
