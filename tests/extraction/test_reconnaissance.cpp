#include "extraction/entetes.h"
#include "fichiers.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace onde {
namespace {

const QString& Entete(int code) {
    return EntetesConnues()[size_t(code)];
}

// The first `n` columns of a header, each followed by ";".
QString Colonnes(int code, int n) {
    const QStringList colonnes = Entete(code).split(u';');
    QString texte;
    for (int i = 0; i < n; ++i)
        texte += colonnes[i] + u';';
    return texte;
}

// The header with its column `index` renamed (-1: the last one).
QString UneColonneRenommee(int code, int index) {
    QStringList colonnes = Entete(code).split(u';');
    colonnes.removeLast();
    QString& colonne = colonnes[index < 0 ? colonnes.size() - 1 : index];
    colonne += QStringLiteral(" bis");
    return colonnes.join(u';') + u';';
}

QString EntreGuillemets(const QString& entete) {
    QStringList colonnes = entete.split(u';');
    colonnes.removeLast();
    for (QString& c : colonnes)
        c = u'"' + c + u'"';
    return colonnes.join(u';') + u';';
}

struct CasPremiereLigne {
    const char* nom;
    std::function<QString()> ligne;
    int attendu;
    const char* séparateur; // empty when the line is not recognised
};

void PrintTo(const CasPremiereLigne& cas, std::ostream* os) {
    *os << cas.nom;
}

class PremiereLigne : public ::testing::TestWithParam<CasPremiereLigne> {};

TEST_P(PremiereLigne, TypeEtSeparateur) {
    const auto& cas = GetParam();
    const Reconnaissance r = TypePremiereLigne(cas.ligne());
    EXPECT_EQ(int(r.type), cas.attendu);
    EXPECT_EQ(r.séparateur, QString::fromUtf8(cas.séparateur));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, PremiereLigne,
    ::testing::Values(
        CasPremiereLigne{"responsables_exact", [] { return Entete(0); }, 0, ";"},
        CasPremiereLigne{"responsables_sans_point_virgule_final",
                         [] { return Entete(0).chopped(1); }, 0, ";"},
        CasPremiereLigne{"repartis_entre_guillemets", [] { return EntreGuillemets(Entete(1)); }, 1,
                         ";"},
        CasPremiereLigne{"non_repartis_en_capitales", [] { return Entete(2).toUpper(); }, 2, ";"},
        CasPremiereLigne{"capitales_sans_point_virgule_final",
                         [] { return Entete(2).toUpper().chopped(1); }, 2, ";"},
        CasPremiereLigne{"moitie_de_repartis_en_capitales",
                         [] { return Colonnes(1, 23).toUpper(); }, -1, ""},
        CasPremiereLigne{"repartis_en_virgules",
                         [] { return QString(Entete(1)).replace(u';', u','); }, 1, ","},
        CasPremiereLigne{"responsables_virgules_sans_final",
                         [] { return QString(Entete(0)).replace(u';', u',').chopped(1); }, 0, ","},
        CasPremiereLigne{"responsables_coupe_apres_deux_enfants", [] { return Colonnes(0, 24); }, 0,
                         ";"},
        CasPremiereLigne{"responsables_coupe_sans_final", [] { return Colonnes(0, 24).chopped(1); },
                         0, ";"},
        CasPremiereLigne{"contenue_dans_les_trois", [] { return QStringLiteral("Prénom élève;"); },
                         0, ";"},
        CasPremiereLigne{"contenue_dans_deux_le_plus_petit_code",
                         [] { return QStringLiteral("Niveau;Cycle;"); }, 1, ";"},
        CasPremiereLigne{"milieu_de_repartis",
                         [] { return QStringLiteral("Etat;Nom famille Responsable 0"); }, 1, ";"},
        CasPremiereLigne{"virgules_contenue",
                         [] { return QStringLiteral("Nom élève,Prénom élève"); }, 1, ","},
        CasPremiereLigne{"nom_de_colonne_sans_separateur",
                         [] { return QStringLiteral("Nom élève"); }, -1, ""},
        CasPremiereLigne{"une_colonne_de_plus", [] { return Entete(0) + QStringLiteral("Autre;"); },
                         -1, ""},
        CasPremiereLigne{"responsables_premiere_colonne_renommee",
                         [] { return UneColonneRenommee(0, 0); }, -1, ""},
        CasPremiereLigne{"repartis_une_colonne_du_milieu_renommee",
                         [] { return UneColonneRenommee(1, 5); }, -1, ""},
        CasPremiereLigne{"non_repartis_derniere_colonne_renommee",
                         [] { return UneColonneRenommee(2, -1); }, -1, ""},
        CasPremiereLigne{"blanc_final", [] { return Entete(0) + u' '; }, -1, ""},
        CasPremiereLigne{"ligne_vide", [] { return QString(); }, -1, ""},
        CasPremiereLigne{"guillemets_seuls", [] { return QStringLiteral("\"\""); }, -1, ""},
        CasPremiereLigne{"inconnue", [] { return QStringLiteral("a;b;c"); }, -1, ""},
        CasPremiereLigne{"separateurs_melanges",
                         [] { return QStringLiteral("Nom élève,Prénom élève;Niveau"); }, -1, ""},
        CasPremiereLigne{"separateur_seul", [] { return QStringLiteral(";"); }, 0, ";"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(CompareEntete, SansEgardALaCasseMemeAccentuee) {
    EXPECT_EQ(CompareEntete(QStringLiteral("CIVILITÉ RESPONSABLE;NOM USAGE RESPONSABLE;NOM "
                                           "RESPONSABLE;PRÉNOM RESPONSABLE;ADRESSE "
                                           "RESPONSABLE;CP RESPONSABLE;COMMUNE "
                                           "RESPONSABLE;PAYS;COURRIEL;COMMUNICATION "
                                           "ADRESSES;TÉLÉPHONE DOMICILE;TÉLÉPHONE "
                                           "TRAVAIL;TÉLÉPHONE PORTABLE;PCS;NOM D'USAGE "
                                           "ÉLÈVE;NOM DE FAMILLE ÉLÈVE;PRÉNOM ÉLÈVE;DATE DE "
                                           "NAISSANCE ÉLÈVE;CLASSES ÉLÈVES;NOM D'USAGE ÉLÈVE;NOM "
                                           "DE FAMILLE ÉLÈVE;PRÉNOM ÉLÈVE;DATE DE NAISSANCE "
                                           "ÉLÈVE;CLASSES ÉLÈVES;NOM D'USAGE ÉLÈVE;NOM DE "
                                           "FAMILLE ÉLÈVE;PRÉNOM ÉLÈVE;DATE DE NAISSANCE "
                                           "ÉLÈVE;CLASSES ÉLÈVES;"),
                            EntetesConnues()),
              0);
    EXPECT_EQ(CompareEntete(u"Prénom élève;", EntetesConnues()), std::nullopt);
}

TEST(IndexEntete, SansLeSeparateurRienNEstEssaye) {
    // contained in a header, but holds no ","
    EXPECT_EQ(IndexEntete(u",", u"Prénom élève", EntetesConnues()), std::nullopt);
}

// ---- files

QString Donnee(const char* nom) {
    return essai::Donnee(QStringLiteral("extraction/") + QLatin1String(nom));
}

struct CasFichier {
    const char* fichier;
    int attendu;
    const char* séparateur;
};

void PrintTo(const CasFichier& cas, std::ostream* os) {
    *os << cas.fichier;
}

class Fichier : public ::testing::TestWithParam<CasFichier> {};

TEST_P(Fichier, TypeFichier) {
    const auto& cas = GetParam();
    const Reconnaissance r = TypeFichier(Donnee(cas.fichier));
    EXPECT_EQ(int(r.type), cas.attendu);
    EXPECT_EQ(r.séparateur, QString::fromUtf8(cas.séparateur));
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, Fichier,
    ::testing::Values(CasFichier{"responsables_utf8_bom.csv", 0, ";"},
                      // read as Windows-1252 its accented names match nothing: read as UTF-8
                      CasFichier{"responsables_utf8_sans_bom.csv", 0, ";"},
                      CasFichier{"responsables_utf16le_bom.csv", 0, ";"},
                      CasFichier{"responsables_utf16be_bom.csv", 0, ";"},
#ifndef Q_OS_WIN
                      CasFichier{"responsables_ansi.csv", 0, ";"},
                      CasFichier{"eleves_repartis_virgule.csv", 1, ","},
#endif
                      CasFichier{"premiere_ligne_vide.csv", -1, ""},
                      CasFichier{"absent.csv", -1, ""}),
    [](const auto& info) {
        std::string nom = info.param.fichier;
        return nom.substr(0, nom.find('.'));
    });

TEST(TypeFichier, SansAucuneLigneErreurIndexZero) {
    for (const char* nom : {"vide.csv", "bom_seul.csv"}) {
        try {
            TypeFichier(Donnee(nom));
            ADD_FAILURE() << nom << " : pas d'erreur";
        } catch (const ErreurIndex& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Index de liste hors limites (0)")) << nom;
        }
    }
}

TEST(TypeFichier, UnDossierOuUnNomVideNeSontPasDesFichiers) {
    EXPECT_FALSE(TypeFichier(QStringLiteral(ONDE_TEST_DATA)).reconnue());
    EXPECT_FALSE(TypeFichier(QString()).reconnue());
}

TEST(TypeFichier, FichierIlisibleLeveErreurFichier) {
#ifdef Q_OS_LINUX
    // Opens, then every read fails: what a damaged disk or a locked file looks like.
    // Root reads a file whatever its permission bits, so no chmod here.
    EXPECT_THROW(TypeFichier(QStringLiteral("/proc/self/mem")), ErreurFichier);
#else
    GTEST_SKIP() << "pas de fichier illisible connu sur ce système";
#endif
}

class FichierFabrique : public ::testing::Test {
protected:
    QString Ecrire(const QByteArray& octets) {
        const QString chemin = dossier.filePath(QStringLiteral("x.csv"));
        EXPECT_TRUE(essai::EcrireOctets(chemin, octets));
        return chemin;
    }
    QTemporaryDir dossier;
};

TEST_F(FichierFabrique, SeuleLaPremiereLigneCompte) {
    // a known header, then a large body of broken bytes that must not matter
    const QString chemin = Ecrire(QByteArray("\xEF\xBB\xBF") + Entete(2).toUtf8() + "\n" +
                                  QByteArray(300 * 1024, '\xFF'));
    EXPECT_EQ(TypeFichier(chemin).type, TypeExtraction::ElevesNonRepartis);
}

// Only the first mark is taken off: a second one stands before the header, which then
// matches nothing.
TEST_F(FichierFabrique, DeuxMarquesUtf8NeSontPasReconnues) {
    const QString chemin =
        Ecrire(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + Entete(0).toUtf8() + "\r\n");
    EXPECT_FALSE(TypeFichier(chemin).reconnue());
}

// Saved again as UTF-8 without a mark: read as UTF-8 when the header is known only that
// way and every byte of the file is UTF-8; anything recognised as it is read stays so.
struct CasUtf8 {
    const char* nom;
    QByteArray octets;
    int type;
    const char* séparateur;
    QString ligne1; // the second line as loaded
};

void PrintTo(const CasUtf8& cas, std::ostream* os) {
    *os << cas.nom;
}

const QByteArray Zoe = "MME;LEF\xC3\x88VRE;;Zo\xC3\xA9";
// The same bytes read one by one as Windows-1252.
const QString ZoeAnsi = QString::fromUtf8("MME;LEFÃˆVRE;;ZoÃ©");

// A header, then a line that puts the two bytes of an "é" on either side of 64 KiB.
QByteArray ACheval(const QByteArray& entete) {
    const QByteArray debut = entete + "\r\n";
    return debut + QByteArray(64 * 1024 - 1 - debut.size(), 'a') + "\xC3\xA9\r\n";
}

class Utf8SansMarque : public FichierFabrique, public ::testing::WithParamInterface<CasUtf8> {};

TEST_P(Utf8SansMarque, ReconnueEtChargeeDeMeme) {
    const CasUtf8& cas = GetParam();
    if (!essai::PageAnsi1252())
        GTEST_SKIP() << "page de code ANSI du système autre que Windows-1252";
    const QString chemin = Ecrire(cas.octets);
    const Reconnaissance r = TypeFichier(chemin);
    EXPECT_EQ(int(r.type), cas.type);
    EXPECT_EQ(r.séparateur, QString::fromUtf8(cas.séparateur));
    const Lignes lignes = ChargerExtraction(chemin);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[1].toString(), cas.ligne1);
    // the loaded header tells the same kind
    EXPECT_EQ(int(TypePremiereLigne(lignes[0]).type), cas.type);
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, Utf8SansMarque,
    ::testing::Values(
        CasUtf8{"responsables", Entete(0).toUtf8() + "\r\n" + Zoe + "\r\n", 0, ";",
                QString::fromUtf8("MME;LEFÈVRE;;Zoé")},
        CasUtf8{"virgules", QString(Entete(1)).replace(u';', u',').toUtf8() + "\n" + Zoe, 1, ",",
                QString::fromUtf8("MME;LEFÈVRE;;Zoé")},
        CasUtf8{"debut_d_entete", Colonnes(2, 3).toUtf8() + "\r\n" + Zoe, 2, ";",
                QString::fromUtf8("MME;LEFÈVRE;;Zoé")},
        CasUtf8{"caractere_a_cheval", ACheval(Entete(0).toUtf8()), 0, ";",
                QString(64 * 1024 - 3 - Entete(0).toUtf8().size(), u'a') + u'é'},
        // one byte of Windows-1252 further on: not UTF-8, read as before, not recognised
        CasUtf8{"octet_ansi_plus_loin", Entete(0).toUtf8() + "\r\nZo\xE9", -1, "",
                QString::fromUtf8("Zoé")},
        CasUtf8{"caractere_interrompu_a_la_fin", Entete(0).toUtf8() + "\r\nZo\xC3", -1, "",
                QString::fromUtf8("ZoÃ")},
        // recognised as read: its UTF-8-looking bytes stay Windows-1252
        CasUtf8{"ansi_reconnue", Entete(0).toLatin1() + "\r\n" + Zoe, 0, ";", ZoeAnsi},
        CasUtf8{"inconnue_en_ascii", "Nom;Prenom\r\n" + Zoe, -1, "", ZoeAnsi}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
