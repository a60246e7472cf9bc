// The contacts for Outlook from each kind of extraction, byte for byte against files
// written by hand: the vCard book's contacts, with the options a run takes.

#include "essai_conversion.h"

#include "conversion/contacts_outlook.h"

namespace onde {
namespace {

using namespace essai;
using namespace Qt::StringLiterals;

struct CasOutlook {
    const char* nom;
    const char* extraction; // in tests/data/conversion
    bool parClasse;
    bool nomEnfant;
    bool complet;
    CibleOutlook cible;
    const char* attendu; // in tests/data/conversion/outlook
    qsizetype contacts;
    QStringList abimes;
};

class ContactsOutlookDuRun : public ::testing::TestWithParam<CasOutlook> {};

TEST_P(ContactsOutlookDuRun, FichierAttendu) {
    const CasOutlook& cas = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ParametresRun p;
    p.source = DonneeConversion(QString::fromUtf8(cas.extraction));
    p.extension = u".vcf"_s;
    p.parClasse = cas.parClasse;
    p.destination =
        QDir::toNativeSeparators(tmp.filePath(cas.parClasse ? u"classes"_s : u"carnet.vcf"_s));
    p.outDir = QDir::toNativeSeparators(tmp.path());
    p.garderSansMél = true;
    p.fiche = {cas.nomEnfant, cas.complet ? TailleCarnet::Complet : TailleCarnet::Minimal};
    const QString chemin = tmp.filePath(u"contacts_outlook.csv"_s);

    const BilanOutlook bilan =
        EcrireContactsOutlook(p, LireExtraction(p.source), cas.cible, chemin);

    EXPECT_TRUE(
        MemesOctets(LireOctets(chemin),
                    LireOctets(DonneeConversion(u"outlook/"_s + QString::fromUtf8(cas.attendu)))));
    EXPECT_EQ(bilan.contacts, cas.contacts);
    EXPECT_EQ(bilan.abimes, cas.abimes);
    // nothing but the file: no book, no card
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"contacts_outlook.csv"_s});
}

using enum CibleOutlook;
INSTANTIATE_TEST_SUITE_P(
    TroisSortes, ContactsOutlookDuRun,
    ::testing::Values(
        // a responsable without e-mail kept; a title other than M. and MME gives nobody
        CasOutlook{"responsables_fr",
                   "responsables.csv",
                   false,
                   false,
                   true,
                   Francais,
                   "responsables_complet.fr.csv",
                   3,
                   {}},
        CasOutlook{"responsables_web",
                   "responsables.csv",
                   false,
                   false,
                   true,
                   Web,
                   "responsables_complet.web.csv",
                   3,
                   {}},
        // one file for all the classes, each contact its class as a category; the second
        // responsable left blank is nobody
        CasOutlook{"repartis_par_classe_fr",
                   "eleves_repartis.csv",
                   true,
                   false,
                   true,
                   Francais,
                   "repartis_par_classe.fr.csv",
                   3,
                   {}},
        CasOutlook{"repartis_par_classe_web",
                   "eleves_repartis.csv",
                   true,
                   false,
                   true,
                   Web,
                   "repartis_par_classe.web.csv",
                   3,
                   {}},
        // named after the child; pupils not yet in a class have no category
        CasOutlook{"non_repartis_enfant_fr",
                   "eleves_non_repartis.csv",
                   false,
                   true,
                   false,
                   Francais,
                   "non_repartis_enfant.fr.csv",
                   6,
                   {}},
        CasOutlook{"non_repartis_enfant_web",
                   "eleves_non_repartis.csv",
                   false,
                   true,
                   false,
                   Web,
                   "non_repartis_enfant.web.csv",
                   6,
                   {}},
        // Polish, Vietnamese, Romanian names: the nearest letters, and the contacts named
        CasOutlook{"hors_ansi_fr",
                   "hors_ansi.csv",
                   false,
                   false,
                   true,
                   Francais,
                   "hors_ansi_complet.fr.csv",
                   3,
                   {u"ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)"_s, u"TRẦN-NGUYỄN Thị Hương (M.)"_s,
                    u"ȘTEFĂNESCU Ayşe Gül (MME)"_s}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A row that cannot be read: no file at all, rather than one that lacks the rows after it,
// and the message says why.
TEST(ContactsOutlook, ExtractionIllisible_RienNEstEcrit) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ParametresRun p;
    p.source = QDir::toNativeSeparators(tmp.filePath(u"repartis.csv"_s));
    QByteArray octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    octets += "GIRAUD;Emma;CE1;C2;;CP;;;;;;;;;;;;;;;;;;;GIRAUD;Sandrine;4 rue Garibaldi;69006 "
              "LYON;0601020304;s@exemple.fr;GIRAUD;St\xe9phane;4 rue\r\n";
    ASSERT_TRUE(EcrireOctets(p.source, octets));
    p.destination = QDir::toNativeSeparators(tmp.filePath(u"carnet.vcf"_s));
    const QString chemin = tmp.filePath(u"contacts_outlook.csv"_s);
    try {
        EcrireContactsOutlook(p, LireExtraction(p.source), CibleOutlook::Web, chemin);
        ADD_FAILURE() << "la ligne courte devait arrêter l'écriture";
    } catch (const Erreur& erreur) {
        EXPECT_EQ(erreur.message(),
                  u"Les contacts pour Outlook n'ont pas été enregistrés : l'extraction « %1 » "
                  "n'a pas pu être lue en entier."_s.arg(p.source));
        EXPECT_NE(erreur.cause(), erreur.message());
    }
    EXPECT_FALSE(QFileInfo::exists(chemin));
}

} // namespace
} // namespace onde
