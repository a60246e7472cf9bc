// The class contact sheets: the data model as a table, then the PDF read back with
// poppler-utils, as a printer or a reader would see it.

#include "fiches/fiches_classes.h"

#include "appli_graphique.h"
#include "conversion/par_classe.h"
#include "extraction/entetes.h"
#include "fichiers.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace onde {
namespace {

// No default locale is set: the sheets must read the same under any, which a run with
// LC_ALL=C shows.

const QDate Date(2026, 3, 17);
const QString Fixture = essai::Donnee(QStringLiteral("fiches/classes.csv"));
const QString Long = QStringLiteral("DE LA ROCHEFOUCAULD-MONTMORENCY-SAINT-ÉVREMOND");

const QString OrdreDesClasses = essai::Donnee(QStringLiteral("fiches/ordre_des_classes.csv"));
const QString AdressesEtTelephones =
    essai::Donnee(QStringLiteral("fiches/adresses_et_telephones.csv"));

// The standard output of a poppler tool; a failure when it does not run.
QString Poppler(const QString& outil, const QStringList& arguments) {
    QProcess p;
    p.start(outil, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << outil.toStdString() << " n'a pas fonctionné (installez poppler-utils : "
                      << "scripts/setup.sh) : " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a reader gets of a PDF: its pages as laid out and as drawn (cell by cell, each
// cell's lines joined), its information and its fonts.
struct PdfLu {
    QStringList pages;  // pdftotext -layout
    QStringList traits; // pdftotext -raw, blanks made one space
    QString brut;       // pdftotext -raw, every page, its lines as drawn
    QString info;
    QString polices;
};

PdfLu LirePdf(const QString& chemin) {
    PdfLu pdf;
    const QString raw = QStringLiteral("-raw");
    pdf.pages = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, "-"})
                    .split(QLatin1Char('\f'));
    pdf.brut = Poppler(QStringLiteral("pdftotext"), {raw, chemin, "-"});
    for (const QString& page : pdf.brut.split(QLatin1Char('\f')))
        pdf.traits << page.simplified();
    // the text ends with a form feed
    if (!pdf.pages.isEmpty())
        pdf.pages.removeLast();
    if (!pdf.traits.isEmpty())
        pdf.traits.removeLast();
    pdf.info = Poppler(QStringLiteral("pdfinfo"), {chemin});
    pdf.polices = Poppler(QStringLiteral("pdffonts"), {chemin});
    return pdf;
}

// The user's locale for a while, as a computer set to another language gives it.
class LangueParDefaut {
public:
    explicit LangueParDefaut(const QLocale& langue) { QLocale::setDefault(langue); }
    ~LangueParDefaut() { QLocale::setDefault(m_avant); }
    LangueParDefaut(const LangueParDefaut&) = delete;
    LangueParDefaut& operator=(const LangueParDefaut&) = delete;

private:
    QLocale m_avant;
};

QString Resume(const std::vector<ClasseFiche>& classes) {
    QStringList lignes;
    for (const ClasseFiche& c : classes) {
        lignes << QStringLiteral("[%1]").arg(c.nom);
        for (const EleveFiche& e : c.eleves) {
            QString l = e.nom + QLatin1Char('/') + e.prénom;
            for (const ResponsableFiche& r : e.responsables)
                l += QStringLiteral(" | %1/%2 %3 %4").arg(r.nom, r.prénom, r.téléphone, r.mél);
            lignes << l;
        }
    }
    return lignes.join(QLatin1Char('\n'));
}

TEST(ClassesDesFiches, classesDansLOrdreDeLEcoleElevesParNomPuisPrenom) {
    const std::vector<ClasseFiche> classes =
        ClassesDesFiches(ChargerLignes(Fixture), QStringLiteral(";"));
    // "ce1" joins "CE1", its first spelling; "cm2" is of its level whatever its case; the
    // empty second responsable is left out; phones as read.
    const QString attendu = QStringLiteral(
        "[CP-A]\n"
        "DE LA ROCHEFOUCAULD-MONTMORENCY-SAINT-ÉVREMOND/Marie-Ségolène-Éléonore-Clothilde"
        " | DE LA ROCHEFOUCAULD-MONTMORENCY-SAINT-ÉVREMOND/Anne-Charlotte 0611000008"
        " anne-charlotte.de-la-rochefoucauld-montmorency@exemple-tres-long.fr\n"
        "ŁUKASIEWICZ/Michał | ŁUKASIEWICZ/Grażyna 0611000007 grazyna@exemple.fr\n"
        "NGUYỄN/Thị Ánh | NGUYỄN/Văn Đức 0611000003 duc.nguyen@exemple.fr"
        " | TRẦN/Thị Hương 0611000004 huong.tran@exemple.fr\n"
        "WÓJCIK/Zofia | WÓJCIK/Małgorzata 0611000001 m.wojcik@exemple.fr"
        " | WÓJCIK/Paweł 0611000002 \n"
        "YILDIRIM/Şükrü | YILDIRIM/İpek 0611000005 ipek.yildirim@exemple.fr"
        " | YILDIRIM/Oğuz 0611000006 \n"
        "[CE1]\n"
        "BERNARD/Léo | BERNARD/Inès 0611000010 ines.bernard@exemple.fr"
        " | BERNARD/Hugo 0611000011 hugo.bernard@exemple.fr\n"
        "ÇELİK/Ayşe | ÇELİK/Hüseyin 0611000009 \n"
        "[cm2]\n"
        "PHẠM/Quỳnh | PHẠM/Minh Tuấn 0611000012 minh.pham@exemple.fr");
    EXPECT_EQ(Resume(classes), attendu);
}

// One sheet per class book: the same classes, two spellings of one making one, whatever
// the order of each.
TEST(ClassesDesFiches, lesClassesDesCarnetsParClasse) {
    for (const QString& source :
         {Fixture, OrdreDesClasses, QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv")}) {
        SCOPED_TRACE(source.toStdString());
        const Lignes lignes = ChargerLignes(source);
        QStringList carnets;
        for (const ClasseFiche& classe : ClassesDesFiches(lignes, u";"))
            carnets << NomCarnetClasse(classe.nom, QStringLiteral(".ldif"), source);
        QStringList livres =
            QuellesClasses(lignes, source, QStringLiteral(".ldif"), QStringLiteral(";"));
        carnets.sort();
        livres.sort();
        EXPECT_EQ(carnets, livres);
    }
}

TEST(ClassesDansLOrdreDeLEcole, niveauxPuisClassesMixtesPuisLeReste) {
    const struct {
        const char* cas;
        QStringList classes;
        QStringList attendu;
    } cas[] = {
        {"une école entière",
         {"ULIS", "CM2", "CE1/CE2", "cp 10", "CE1", "CM1-CM2 B", "CP 2", "GS-CP",
          "Classe des grands", "", "ms", " CE2", "GS", "MS/GS", "PS", "CM1", "CE1A"},
         {"PS", "ms", "MS/GS", "GS", "GS-CP", "CP 2", "cp 10", "CE1", "CE1A", "CE1/CE2", " CE2",
          "CM1", "CM1-CM2 B", "CM2", "", "Classe des grands", "ULIS"}},
        {"les nombres par leur valeur", {"CP 10", "CP 9", "CP 1"}, {"CP 1", "CP 9", "CP 10"}},
        {"sans égard à la casse", {"cp b", "CP a", "Cp C"}, {"CP a", "cp b", "Cp C"}},
        {"les lettres accentuées à leur place en français",
         {"CE1 Eva", "CE1 Émile", "CE1 Zoé", "CE1 Örs"},
         {"CE1 Émile", "CE1 Eva", "CE1 Örs", "CE1 Zoé"}},
        // a code must stand alone: followed by a letter, a digit for CE1
        {"un code suivi d'une lettre ou d'un chiffre",
         {"CPA", "CE12", "CP", "CE1B", "PSY", "GSA"},
         {"CP", "CE1B", "CE12", "CPA", "GSA", "PSY"}},
        // a second code only as a word of its own
        {"une classe mixte, un code dans un mot",
         {"CP/CE1", "CP Mme PSAUME", "CP et CE1", "CE1CE2", "CE1 Gsell", "CE1"},
         {"CP Mme PSAUME", "CP et CE1", "CP/CE1", "CE1", "CE1 Gsell", "CE1CE2"}},
        {"des blancs devant le code", {"  cm2", "\tCM1", "CE2"}, {"CE2", "\tCM1", "  cm2"}},
        // equal to the collation: the same order whatever the order met
        {"égales pour le tri, dans un sens", {"CP 2", "CP 02"}, {"CP 02", "CP 2"}},
        {"égales pour le tri, dans l'autre", {"CP 02", "CP 2"}, {"CP 02", "CP 2"}},
        {"aucune", {}, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        EXPECT_EQ(ClassesDansLOrdreDeLEcole(c.classes), c.attendu);
    }
}

// What the user's locale would change if the sheets asked it: Swedish puts Ö after Z,
// Turkish holds "i" and "I" as two letters, English does not know the French collation.
TEST(ClassesDesFiches, lOrdreNeDependPasDeLaLangueDeLUtilisateur) {
    const QString entete = EntetesConnues()[int(TypeExtraction::ElevesRepartis)];
    QStringList rangees;
    for (const auto& [nom, classe] : {std::pair{"ZOLA", "ulis"},
                                      {"ÖZTÜRK", "ULIS"},
                                      {"ÉMERY", "CE1 Zoé"},
                                      {"EVEN", "CE1 Örs"},
                                      {"ÉTIENNE", "CE1 Örs"}}) {
        QStringList f(46);
        f[0] = QString::fromUtf8(nom);
        f[5] = QString::fromUtf8(classe);
        rangees << f.join(QLatin1Char(';'));
    }
    const Lignes extraction =
        Lignes::DepuisTexte(entete + QStringLiteral("\r\n") + rangees.join(QStringLiteral("\r\n")));
    const QString attendu = QStringLiteral("[CE1 Örs]\nÉTIENNE/\nEVEN/\n"
                                           "[CE1 Zoé]\nÉMERY/\n"
                                           "[ulis]\nÖZTÜRK/\nZOLA/");
    for (const QLocale& langue :
         {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Turkish, QLocale::Turkey),
          QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(langue.name().toStdString());
        const LangueParDefaut pour(langue);
        EXPECT_EQ(Resume(ClassesDesFiches(extraction, u";")), attendu);
    }
}

TEST(LignesAdresse, couperApresArobaseOuPointSeulement) {
    const struct {
        QString adresse;
        qsizetype largeur; // in characters
        QStringList lignes;
    } cas[] = {
        {"ewa@exemple.fr", 14, {"ewa@exemple.fr"}},
        // the address cut after its "f", one letter short
        {"sandrine.dubois59368@exemple.fr", 30, {"sandrine.dubois59368@exemple.", "fr"}},
        {"sandrine.dubois59368@exemple.fr", 21, {"sandrine.dubois59368@", "exemple.fr"}},
        {"sandrine.dubois59368@exemple.fr", 12, {"sandrine.", "dubois59368@", "exemple.fr"}},
        // a hyphen is no place to cut
        {"jean-noel.blanchard@exemple.fr", 16, {"jean-noel.", "blanchard@", "exemple.fr"}},
        // a piece wider than the column is cut inside, and the next goes on after it
        {"jean-christophe@ex.fr", 10, {"jean-chris", "tophe@ex.", "fr"}},
        // ...between letters, never between a letter and its accent
        {QStringLiteral("aaaaaaaaae\u0301@x.fr"),
         10,
         {"aaaaaaaaa", QStringLiteral("e\u0301@x.fr")}},
        {"a@b.fr c@d.fr", 8, {"a@b.fr ", "c@d.fr"}},
        {"", 5, {""}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.adresse.toStdString());
        EXPECT_EQ(
            LignesAdresse(c.adresse, [&](QStringView texte) { return texte.size() <= c.largeur; }),
            c.lignes);
    }
}

// A row of a distributed-pupils extraction with `champs` fields (46 in a whole one).
QString RangeeEssai(const QString& nom, const QString& prenom, const QString& classe, int n,
                    int champs = 46) {
    QStringList f(champs);
    const auto poser = [&](int i, const QString& v) {
        if (i < champs)
            f[i] = v;
    };
    poser(0, nom);
    poser(1, prenom);
    poser(5, classe);
    poser(24, nom);
    poser(25, QStringLiteral("Ewa"));
    poser(28, QStringLiteral("07220000%1").arg(n, 2, 10, QLatin1Char('0')));
    poser(29, QStringLiteral("ewa.%1@exemple.fr").arg(n));
    poser(30, nom);
    poser(31, QStringLiteral("Tomasz"));
    poser(34, QStringLiteral("07330000%1").arg(n, 2, 10, QLatin1Char('0')));
    return f.join(QLatin1Char(';'));
}

Lignes Extraction(const QStringList& rangees) {
    return Lignes::DepuisTexte(EntetesConnues()[int(TypeExtraction::ElevesRepartis)] +
                               QStringLiteral("\r\n") + rangees.join(QStringLiteral("\r\n")));
}

TEST(ClassesDesFiches, rangeeIncompleteNommeeParSaLigne) {
    const QString a = RangeeEssai(QStringLiteral("NOWAK"), QStringLiteral("Jan"), "CP", 1);
    const struct {
        QStringList rangees;
        int ligne;
    } cas[] = {
        {{a, RangeeEssai("KAYA", "Elif", "CP", 2, 5)}, 3},     // no class
        {{RangeeEssai("KAYA", "Elif", "CP", 2, 28)}, 2},       // the first responsable cut
        {{a, a, RangeeEssai("KAYA", "Elif", "CP", 2, 33)}, 4}, // the second one cut
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        try {
            ClassesDesFiches(Extraction(c.rangees), u";");
            ADD_FAILURE() << "aucune erreur";
        } catch (const Erreur& e) {
            EXPECT_EQ(e.message(), QStringLiteral("La ligne %1 de l'extraction n'a pas toutes les "
                                                  "colonnes des responsables des élèves.")
                                       .arg(c.ligne));
        }
    }
}

class FichesPdf : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dossier.emplace();
        const QString chemin = s_dossier->filePath(QStringLiteral("fiches.pdf"));
        EnregistrerFichesClasses(Fixture, Date, chemin);
        s_pdf = LirePdf(chemin);
        s_chemin = chemin;
    }
    static void TearDownTestSuite() { s_dossier.reset(); }

    static inline std::optional<QTemporaryDir> s_dossier;
    static inline QString s_chemin;
    static inline PdfLu s_pdf;
};

TEST_F(FichesPdf, a4PortraitUnePageParClassePolicesIncorporees) {
    EXPECT_TRUE(s_pdf.info.contains(
        QRegularExpression(QStringLiteral("Page size: +595 x 842 pts \\(A4\\)"))))
        << s_pdf.info.toStdString();
    EXPECT_TRUE(s_pdf.info.contains(QRegularExpression(QStringLiteral("Pages: +3\n"))));
    // After the two heading lines, one line per font: its "emb" column says yes.
    const QStringList polices = s_pdf.polices.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(polices.size(), 2) << s_pdf.polices.toStdString();
    const qsizetype colonne = polices[0].indexOf(QStringLiteral("emb"));
    for (const QString& police : polices.mid(2))
        EXPECT_EQ(police.mid(colonne, 3), QStringLiteral("yes")) << police.toStdString();
}

TEST_F(FichesPdf, chaqueClasseSesElevesTriesEtLeursTelephones) {
    const struct {
        QString titre;
        QStringList dans_l_ordre; // pupils then their responsables' phones, as drawn
    } pages[] = {
        // the long name, wrapped, is checked word by word further on
        {"Classe CP-A",
         {"Clothilde",      "06 11 00 00 08", "ŁUKASIEWICZ Michał", "ŁUKASIEWICZ Grażyna",
          "06 11 00 00 07", "NGUYỄN Thị Ánh", "NGUYỄN Văn Đức",     "06 11 00 00 03",
          "TRẦN Thị Hương", "06 11 00 00 04", "WÓJCIK Zofia",       "WÓJCIK Małgorzata",
          "06 11 00 00 01", "WÓJCIK Paweł",   "06 11 00 00 02",     "YILDIRIM Şükrü",
          "YILDIRIM İpek",  "06 11 00 00 05", "YILDIRIM Oğuz",      "06 11 00 00 06"}},
        {"Classe CE1",
         {"BERNARD Léo", "06 11 00 00 10", "06 11 00 00 11", "ÇELİK Ayşe", "06 11 00 00 09"}},
        {"Classe cm2", {"PHẠM Quỳnh", "PHẠM Minh Tuấn", "06 11 00 00 12"}},
    };
    ASSERT_EQ(s_pdf.traits.size(), std::size(pages));
    for (size_t p = 0; p < std::size(pages); ++p) {
        const QString& trait = s_pdf.traits[qsizetype(p)];
        SCOPED_TRACE(trait.toStdString());
        EXPECT_TRUE(trait.startsWith(pages[p].titre + QStringLiteral(" Fiche de contacts du ") +
                                     QStringLiteral("17/03/2026")));
        EXPECT_TRUE(trait.contains(pages[p].titre + QStringLiteral(" — page 1 / 1 17/03/2026")));
        EXPECT_TRUE(trait.contains(QStringLiteral("Données personnelles")));
        qsizetype depuis = 0;
        for (const QString& texte : pages[p].dans_l_ordre) {
            const qsizetype place = trait.indexOf(texte, depuis);
            EXPECT_GE(place, 0) << texte.toStdString();
            if (place >= 0)
                depuis = place + texte.size();
        }
    }
}

TEST_F(FichesPdf, niAdresseNiDateDeNaissance) {
    for (const QString& page : s_pdf.traits) {
        for (const char* absent : {"rue des Lilas", "69001", "LYON", "10/06/2019", "02/09/2025"})
            EXPECT_FALSE(page.contains(QString::fromUtf8(absent))) << absent;
    }
}

// The words of one page, each with its box in points.
struct Mot {
    double xMin, yMin, xMax, yMax;
    QString texte;
};

std::vector<Mot> Mots(const QString& chemin, int page) {
    const QString numero = QString::number(page);
    const QString boites =
        Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), numero,
                                              QStringLiteral("-l"), numero, chemin, "-"});
    const QRegularExpression mot(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Mot> mots;
    for (const auto& m : mot.globalMatch(boites))
        mots.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                        m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    return mots;
}

// A long name goes on in its own cell: every word of it stays left of the next column.
TEST_F(FichesPdf, unNomLongPasseALaLigneDansSaCellule) {
    std::optional<double> colonne2;
    QStringList morceaux;
    double bord = 0;
    for (const Mot& m : Mots(s_chemin, 1)) {
        if (m.texte == QStringLiteral("Responsable") && !colonne2)
            colonne2 = m.xMin;
        if (colonne2 && m.xMin < *colonne2 &&
            (Long + QStringLiteral(" Marie-Ségolène-Éléonore-Clothilde")).contains(m.texte)) {
            morceaux << m.texte;
            bord = std::max(bord, m.xMax);
        }
    }
    ASSERT_TRUE(colonne2);
    EXPECT_LT(bord, *colonne2);
    EXPECT_EQ(morceaux.join(QString()).remove(QLatin1Char(' ')),
              QStringLiteral("DELAROCHEFOUCAULD-MONTMORENCY-SAINT-ÉVREMOND"
                             "Marie-Ségolène-Éléonore-Clothilde"));
}

// Nothing smaller than 10 points: a word's box is the font's ascent plus descent, 1.159
// times its size in DejaVu Sans.
TEST_F(FichesPdf, aucunTexteSousDixPoints) {
    for (int page = 1; page <= 3; ++page) {
        const std::vector<Mot> mots = Mots(s_chemin, page);
        EXPECT_FALSE(mots.empty());
        for (const Mot& m : mots)
            EXPECT_GE(m.yMax - m.yMin, 10 * 1.159 - 0.01) << m.texte.toStdString();
    }
}

// The class books' rule makes the sheets: values that share a book (the same file name, the
// same text without regard to case) make one sheet, named as first met.
TEST(ClassesDesFiches, uneFicheParCarnetSelonLaRegleDesCarnets) {
    const struct {
        const char* nom;
        const char* classe;
    } rangees[] = {{"NOWAK", "CE1/CE2"}, {"KAYA", "cp"},    {"ŻAK", "CE1_CE2"},
                   {"ÖZTÜRK", "CP"},     {"DIALLO", "CE1"}, {"BERNARD", "ce1/ce2"}};
    QStringList lignes;
    int n = 0;
    for (const auto& r : rangees)
        lignes << RangeeEssai(QString::fromUtf8(r.nom), QStringLiteral("Lou"),
                              QString::fromUtf8(r.classe), ++n);
    const Lignes extraction = Extraction(lignes);
    const QString source = QStringLiteral("/e/eleves.csv");
    for (const char* extension : {".ldif", ".vcf"}) {
        SCOPED_TRACE(extension);
        const QString ext = QString::fromUtf8(extension);
        const std::vector<ClasseFiche> classes = ClassesDesFiches(
            extraction, u";", CarnetsDesClasses(extraction, source, ext, QStringLiteral(";")));
        QStringList noms;
        for (const ClasseFiche& classe : classes) {
            QStringList eleves;
            for (const EleveFiche& eleve : classe.eleves)
                eleves << eleve.nom;
            noms << classe.nom + QStringLiteral(": ") + eleves.join(QLatin1Char(' '));
        }
        EXPECT_EQ(noms,
                  QStringList({QStringLiteral("cp: KAYA ÖZTÜRK"), QStringLiteral("CE1: DIALLO"),
                               QStringLiteral("CE1/CE2: BERNARD NOWAK ŻAK")}));
        QStringList carnets;
        for (const ClasseFiche& classe : classes)
            carnets << NomCarnetClasse(classe.nom, ext, source);
        QStringList livres = QuellesClasses(extraction, source, ext, QStringLiteral(";"));
        carnets.sort();
        livres.sort();
        EXPECT_EQ(carnets, livres);
    }
}

// A class of 40 pupils over three pages: each page its header row and its footer, every
// pupil once.
TEST(FichesGrandeClasse, laClasseSeSuitSurTroisPagesAvecSonEnTete) {
    QStringList rangees;
    for (int i = 40; i >= 1; --i)
        rangees << RangeeEssai(QStringLiteral("KOWALSKA-%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("Zuzanna"), QStringLiteral("CM1"), i);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("cm1.pdf"));
    EnregistrerFichesClasses(TypeExtraction::ElevesRepartis, Extraction(rangees), u";", Date,
                             chemin);
    const PdfLu pdf = LirePdf(chemin);
    ASSERT_EQ(pdf.pages.size(), 3);
    const QRegularExpression entete(QStringLiteral("^ *Élève +Responsable +Téléphone +Mél *$"),
                                    QRegularExpression::MultilineOption);
    QString tout;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pdf.pages[p].contains(entete));
        EXPECT_TRUE(pdf.traits[p].contains(
            QStringLiteral("Classe CM1 — page %1 / 3 17/03/2026").arg(p + 1)));
        tout += pdf.traits[p];
    }
    EXPECT_TRUE(
        pdf.traits[0].contains(QStringLiteral("Fiche de contacts du 17/03/2026 — 40 élèves")));
    for (int i = 1; i <= 40; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        for (const QString& texte :
             {QStringLiteral("KOWALSKA-%1 Zuzanna").arg(n), QStringLiteral("07 22 00 00 ") + n,
              QStringLiteral("07 33 00 00 ") + n})
            EXPECT_EQ(tout.count(texte), 1) << texte.toStdString();
    }
}

// A pupil without a class or without a responsable still has a line of the sheet.
TEST(FichesCasLimites, sansClasseNiResponsable) {
    QStringList rangees{RangeeEssai(QStringLiteral("ÖZTÜRK"), QStringLiteral("Ilgın"), {}, 1)};
    QStringList seul =
        RangeeEssai(QStringLiteral("ŻAK"), QStringLiteral("Ola"), "CP", 2).split(QLatin1Char(';'));
    for (qsizetype i = 24; i < seul.size(); ++i)
        seul[i].clear();
    rangees << seul.join(QLatin1Char(';'));
    const Lignes lignes = Extraction(rangees);
    EXPECT_EQ(Resume(ClassesDesFiches(lignes, u";")),
              QStringLiteral("[CP]\nŻAK/Ola\n[]\nÖZTÜRK/Ilgın | ÖZTÜRK/Ewa 0722000001 "
                             "ewa.1@exemple.fr | ÖZTÜRK/Tomasz 0733000001 "));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("fiches.pdf"));
    EnregistrerFichesClasses(TypeExtraction::ElevesRepartis, lignes, u";", Date, chemin);
    const PdfLu pdf = LirePdf(chemin);
    // the class of no level after the others
    ASSERT_EQ(pdf.traits.size(), 2);
    EXPECT_TRUE(pdf.traits[0].contains(QStringLiteral("Mél ŻAK Ola Classe CP — page 1 / 1")));
    EXPECT_TRUE(pdf.traits[1].startsWith(QStringLiteral("Élèves sans classe Fiche de contacts du "
                                                        "17/03/2026 — 1 élève Élève")));
    EXPECT_TRUE(pdf.traits[1].contains(QStringLiteral("ÖZTÜRK Ilgın")));
}

// Classes met in no order, each on its pages in the order of the school.
TEST(FichesOrdre, lesClassesDansLOrdreDeLEcole) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("fiches.pdf"));
    EnregistrerFichesClasses(OrdreDesClasses, Date, chemin);
    const PdfLu pdf = LirePdf(chemin);
    const std::pair<QString, QString> attendu[] = {
        {"Classe PS", "NOËL"},           {"Classe ms", "JOLY"},
        {"Classe GS", "MAILLARD"},       {"Classe GS-CP", "GILLET"},
        {"Classe CP 2", "FAVRE"},        {"Classe cp 10", "DELMAS"},
        {"Classe CP-A", "PAGÈS"},        {"Classe CE1", "ESTÈVE"},
        {"Classe CE1A", "QUÉRÉ"},        {"Classe CE1/CE2", "CAMUS"},
        {"Classe CE2", "LEBON"},         {"Classe CM1", "OLLIVIER"},
        {"Classe CM1-CM2 B", "BARRE"},   {"Classe CM2", "IMBERT"},
        {"Élèves sans classe", "KLEIN"}, {"Classe Classe des grands", "HUET"},
        {"Classe ULIS", "ABADIE"},
    };
    ASSERT_EQ(pdf.traits.size(), std::size(attendu));
    for (size_t p = 0; p < std::size(attendu); ++p) {
        const QString& trait = pdf.traits[qsizetype(p)];
        EXPECT_TRUE(trait.startsWith(attendu[p].first + QStringLiteral(" Fiche de contacts du")))
            << trait.toStdString();
        EXPECT_TRUE(trait.contains(QStringLiteral("Mél %1 Camille").arg(attendu[p].second)))
            << trait.toStdString();
    }
}

// Long addresses in the e-mail column. One that fits stays on one line; each line of one
// that does not ends after "@" or ".", save inside a piece wider than the column by
// itself; the lines joined give the address back, with nothing invisible between them for
// a copy to pick up.
TEST(FichesAdresses, uneAdresseNeSeCoupeQuApresArobaseOuPoint) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("fiches.pdf"));
    EnregistrerFichesClasses(AdressesEtTelephones, Date, chemin);
    const PdfLu pdf = LirePdf(chemin);
    const struct {
        QString adresse;
        bool coupee;
        QString tropLarge; // the piece that may be cut inside
    } cas[] = {
        {"sandrine.dubois59368@exemple.fr", false, {}},
        {"marie-christine.delacroix-beaumont@academie-de-versailles.fr", true, {}},
        {"jean-baptiste.de-la-rochefoucauld@ecole-elementaire-des-tilleuls.fr", true, {}},
        {"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z@exemple.fr", true, {}},
        {"anne-charlotte.de-la-rochefoucauld-montmorency-saint-evremond@exemple.fr", true,
         "de-la-rochefoucauld-montmorency-saint-evremond@"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.adresse.toStdString());
        // the address with a line end allowed between any two of its characters
        QString motif;
        for (const QChar lettre : c.adresse)
            motif += (motif.isEmpty() ? QString() : QStringLiteral("\n?")) +
                     QRegularExpression::escape(QString(lettre));
        const QRegularExpressionMatch trouve = QRegularExpression(motif).match(pdf.brut);
        ASSERT_TRUE(trouve.hasMatch()) << pdf.brut.toStdString();
        const QString lu = trouve.captured();
        EXPECT_EQ(lu.contains(QLatin1Char('\n')), c.coupee);
        const qsizetype debut = c.tropLarge.isEmpty() ? -1 : c.adresse.indexOf(c.tropLarge);
        const qsizetype fin = debut + c.tropLarge.size();
        qsizetype avant = 0; // the characters of the address before the line end
        for (const QChar lettre : lu) {
            if (lettre != QLatin1Char('\n')) {
                ++avant;
                continue;
            }
            const QChar derniere = c.adresse[avant - 1];
            EXPECT_TRUE(derniere == u'@' || derniere == u'.' || (debut < avant && avant < fin))
                << c.adresse.left(avant).toStdString() << " / "
                << c.adresse.mid(avant).toStdString();
        }
    }
    for (const char16_t invisible :
         {u'\u00AD', u'\u200B', u'\u200C', u'\u200D', u'\u2028', u'\u2029', u'\u2060', u'\uFEFF'})
        EXPECT_FALSE(pdf.brut.contains(QChar(invisible))) << int(invisible);
}

// Ten digits in pairs, on one line of their cell, however written; anything else as read.
TEST(FichesAdresses, lesTelephonesEnPaires) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("fiches.pdf"));
    EnregistrerFichesClasses(AdressesEtTelephones, Date, chemin);
    const PdfLu pdf = LirePdf(chemin);
    const QStringList lignes = pdf.brut.split(QLatin1Char('\n'));
    for (const char* paires : {"06 39 98 01 01", "06 39 98 01 03", "06 39 98 01 05"}) {
        EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(), [&](const QString& ligne) {
            return ligne.contains(QString::fromUtf8(paires));
        })) << paires;
    }
    ASSERT_EQ(pdf.traits.size(), 1);
    for (const char* telQuel : {"DUBOIS Sandrine 06 39 98 01 01 ", "+33 6 39 98 01 02",
                                "CARON Inès 0639 ", "06 39 98 01 0 "})
        EXPECT_TRUE(pdf.traits[0].contains(QString::fromUtf8(telQuel)))
            << telQuel << "\n"
            << pdf.traits[0].toStdString();
    for (const char* absent : {"06.39", "06-39", "0639980105"})
        EXPECT_FALSE(pdf.traits[0].contains(QString::fromUtf8(absent))) << absent;
}

// A sheet of one class, as a reader gets it: its responsables' names, phones and e-mails,
// one responsable for each pupil.
PdfLu PdfDUneClasse(const QTemporaryDir& dossier,
                    const std::vector<std::array<const char*, 4>>& eleves) {
    QStringList rangees;
    for (const auto& [eleve, responsable, telephone, mel] : eleves) {
        QStringList f(46);
        f[0] = QString::fromUtf8(eleve);
        f[1] = QStringLiteral("Lou");
        f[5] = QStringLiteral("CP");
        f[24] = QString::fromUtf8(responsable);
        f[25] = QStringLiteral("Ewa");
        f[28] = QString::fromUtf8(telephone);
        f[29] = QString::fromUtf8(mel);
        rangees << f.join(QLatin1Char(';'));
    }
    const QString chemin = dossier.filePath(QStringLiteral("fiches.pdf"));
    EnregistrerFichesClasses(TypeExtraction::ElevesRepartis, Extraction(rangees), u";", Date,
                             chemin);
    return LirePdf(chemin);
}

bool SurUneLigne(const PdfLu& pdf, const QString& texte) {
    const QStringList lignes = pdf.brut.split(QLatin1Char('\n'));
    return std::any_of(lignes.begin(), lignes.end(),
                       [&](const QString& ligne) { return ligne.contains(texte); });
}

// A phone number is never cut, however long the names and addresses beside it; a French
// number in international form prints the French way.
TEST(FichesTelephones, unNumeroNestJamaisCoupe) {
    QTemporaryDir dossier;
    const char* const long_ = "DELAROCHEFOUCAULD-MONTMORENCY-SAINT-EVREMOND";
    const PdfLu pdf = PdfDUneClasse(
        dossier,
        {{long_, long_, "+33612345678",
          "anne-charlotte.de-la-rochefoucauld-montmorency-saint-evremond@exemple.fr"},
         {"AUBRY", long_, "+33 (0)6 12 34 56 79",
          "marie-christine.delacroix-beaumont@academie-de-versailles.fr"},
         {"CARON", "CARON", "0033612345678", "jean-baptiste.de-la-rochefoucauld@exemple.fr"},
         {"DUVAL", "DUVAL", "+44 20 7946 0958", "paul@exemple.fr"},
         {"EVRARD", "EVRARD", "06.12.34.56.77", "lea@exemple.fr"}});
    for (const char* numero : {"+33 6 12 34 56 78", "+33 6 12 34 56 79", "0033612345678",
                               "+44 20 7946 0958", "06 12 34 56 77"})
        EXPECT_TRUE(SurUneLigne(pdf, QString::fromUtf8(numero))) << numero << "\n"
                                                                 << pdf.brut.toStdString();
}

// The columns share the page's width by what they hold: short names leave the room to
// the addresses, which then stay whole on their line.
TEST(FichesColonnes, laLargeurVaACeQuiLaDemande) {
    QTemporaryDir dossier;
    const PdfLu pdf = PdfDUneClasse(
        dossier, {{"NOWAK", "NOWAK", "0612345678", "marie-christine.delacroix-beaumont@exemple.fr"},
                  {"ROY", "ROY", "0612345679", "jean-baptiste.dupont@exemple.fr"}});
    for (const char* adresse :
         {"marie-christine.delacroix-beaumont@exemple.fr", "jean-baptiste.dupont@exemple.fr"})
        EXPECT_TRUE(SurUneLigne(pdf, QString::fromUtf8(adresse))) << adresse << "\n"
                                                                  << pdf.brut.toStdString();
}

// Nothing printed follows the user's locale: not the order, nor the date, the counts or
// the page numbers, which Arabic would write in its own digits.
TEST(FichesLangue, lesFichesSeLisentPareilDansToutesLesLangues) {
    QTemporaryDir dossier;
    const auto texte = [&](const QLocale& langue) {
        const LangueParDefaut pour(langue);
        const QString chemin = dossier.filePath(langue.name() + QStringLiteral(".pdf"));
        EnregistrerFichesClasses(OrdreDesClasses, Date, chemin);
        return LirePdf(chemin).brut;
    };
    const QString francais = texte(QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(francais.contains(QStringLiteral("Fiche de contacts du 17/03/2026 — 1 élève")));
    for (const QLocale& langue :
         {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Swedish, QLocale::Sweden),
          QLocale(QLocale::Turkish, QLocale::Turkey), QLocale::c()}) {
        SCOPED_TRACE(langue.name().toStdString());
        EXPECT_EQ(texte(langue), francais);
    }
}

TEST(FichesRefus, uneAutreExtractionEstRefuseeSansRienEcrire) {
    QTemporaryDir dossier;
    const QString vide = dossier.filePath(QStringLiteral("vide.csv"));
    const QString entete = dossier.filePath(QStringLiteral("entete.csv"));
    ASSERT_TRUE(essai::EcrireOctets(vide, {}));
    ASSERT_TRUE(essai::EcrireOctets(
        entete,
        "\xEF\xBB\xBF" + EntetesConnues()[int(TypeExtraction::ElevesRepartis)].toUtf8() + "\r\n"));
    const QString absent = dossier.filePath(QStringLiteral("absent.csv"));
    const QString autreSorte =
        QStringLiteral("Les fiches de classe se font à partir d'une extraction des élèves "
                       "répartis dans les classes : cette extraction n'en est pas une.");
    const struct {
        QString extraction;
        QString message;
    } cas[] = {
        {QStringLiteral(ONDE_EXAMPLES "/responsables.csv"), autreSorte},
        {QStringLiteral(ONDE_EXAMPLES "/eleves_non_repartis.csv"), autreSorte},
        {vide, autreSorte},
        {entete, QStringLiteral("L'extraction ne contient aucun élève : il n'y a pas de fiche "
                                "de classe à faire.")},
        {absent, QStringLiteral("Impossible d'ouvrir le fichier « %1 ».")
                     .arg(QDir::toNativeSeparators(absent))},
    };
    const QString destination = dossier.filePath(QStringLiteral("fiches.pdf"));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.extraction.toStdString());
        try {
            EnregistrerFichesClasses(c.extraction, Date, destination);
            ADD_FAILURE() << "aucune erreur";
        } catch (const Erreur& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_FALSE(QFile::exists(destination));
    }
}

// The disk fills up as the sheets are written, or the folder is missing: the old file
// stays whole and nothing else is left.
TEST(FichesRefus, unEchecDEcritureLaisseLAncienFichierEntier) {
    QTemporaryDir dossier;
    const QString destination = dossier.filePath(QStringLiteral("fiches.pdf"));
    const QString ailleurs = dossier.filePath(QStringLiteral("absent/fiches.pdf"));
    const struct {
        QString chemin;
        std::optional<qint64> permis;
        QString message;
    } cas[] = {
        {destination, 0, ErreurFichier::Ecriture(destination).message()},
        {destination, 1000, ErreurFichier::Ecriture(destination).message()},
        {ailleurs, std::nullopt, ErreurFichier::Creation(ailleurs).message()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        ASSERT_TRUE(essai::EcrireOctets(destination, "ancien"));
        {
            std::optional<PanneEcriture> panne;
            if (c.permis)
                panne.emplace(*c.permis);
            try {
                EnregistrerFichesClasses(Fixture, Date, c.chemin);
                ADD_FAILURE() << "aucune erreur";
            } catch (const ErreurFichier& e) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        EXPECT_EQ(essai::LireOctets(destination), QByteArray("ancien"));
        EXPECT_EQ(
            QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("fiches.pdf")});
    }
}

// The example of the repository, whose first page is docs/fiche-classe.png: every pupil
// and every phone in it, whatever the ANSI text it was read from, its classes in the order
// of the school.
TEST(FichesExemple, chaqueEleveDeLExempleEtSesTelephones) {
    const QString exemple = QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv");
    const QString chemin = QStringLiteral(ONDE_FICHE_EXEMPLE);
    QFile::remove(chemin);
    EnregistrerFichesClasses(exemple, Date, chemin);
    const std::vector<ClasseFiche> classes =
        ClassesDesFiches(ChargerLignes(exemple), QStringLiteral(";"));
    const PdfLu pdf = LirePdf(chemin);
    const QString tout = pdf.traits.join(QLatin1Char(' '));
    ASSERT_GE(pdf.traits.size(), qsizetype(classes.size()));
    QStringList titres;
    for (const ClasseFiche& classe : classes) {
        titres << classe.nom;
        EXPECT_TRUE(tout.contains(QStringLiteral("Classe %1 — page 1 /").arg(classe.nom)));
        for (const EleveFiche& eleve : classe.eleves) {
            EXPECT_TRUE(tout.contains(eleve.nom + QLatin1Char(' ') + eleve.prénom))
                << eleve.nom.toStdString();
            for (const ResponsableFiche& r : eleve.responsables) {
                // every phone of the example is of ten digits, printed in pairs
                ASSERT_EQ(r.téléphone.size(), 10) << r.téléphone.toStdString();
                QString paires = r.téléphone;
                for (qsizetype i = 8; i > 0; i -= 2)
                    paires.insert(i, QLatin1Char(' '));
                EXPECT_TRUE(tout.contains(paires)) << paires.toStdString();
            }
        }
    }
    EXPECT_EQ(titres, QStringList({"CP", "CE1", "CE1/CE2", "CE2", "CM1", "CM1-CM2 B", "CM2"}));
}

} // namespace
} // namespace onde
