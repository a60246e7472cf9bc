// The distribution list of a book, learnt from its lines and put at its head before its
// entries. The expected books were written by hand with a UTF-8 byte-order mark, which the
// published books do not carry.
#include "books/carnet.h"
#include "books/ldif.h"
#include "books/liste_diffusion.h"
#include "contacts_essai.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace onde;
using namespace onde::essai;

namespace {

QByteArray SansMarque(QByteArray octets) {
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets.remove(0, 3);
    return octets;
}

// The lines of a fixture book: their members first, at the head of a book with a list,
// then the lines one by one; published.
QByteArray Publier(const QTemporaryDir& dossier, const QString& fixture, Encodage encodage,
                   const std::optional<QString>& nomListe) {
    const QString chemin = dossier.filePath(QStringLiteral("carnet.ldif"));
    const Lignes lignes = Lignes::DepuisOctets(LireOctets(DonneeLivres(fixture)));
    Carnet carnet(chemin, encodage, nomListe);
    EcrivainLignes membres(encodage);
    TextesMembre textes;
    for (qsizetype i = 0; i < lignes.size(); ++i)
        AjouterMembre({lignes[i]}, membres, textes);
    // in two pieces, as lots of rows give them
    const QByteArrayView tous = membres.octets();
    carnet.ajouterMembres(tous.first(tous.size() / 2));
    carnet.ajouterMembres(tous.sliced(tous.size() / 2));
    carnet.finirListe();
    for (qsizetype i = 0; i < lignes.size(); ++i)
        carnet.ecrireLigne(lignes[i]);
    carnet.publier();
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("carnet.ldif")});
    return LireOctets(chemin);
}

struct CasListe {
    const char* nom;
    const char* carnet;
    const char* nomListe;
    const char* attendu;
};

class ListeDiffusion : public testing::TestWithParam<CasListe> {};

TEST_P(ListeDiffusion, EnTeteDuCarnetPublie) {
    const CasListe& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    EXPECT_TRUE(
        MemesOctets(Publier(dossier, cas.carnet, Encodage::Utf8, QString::fromUtf8(cas.nomListe)),
                    SansMarque(LireOctets(DonneeLivres(cas.attendu)))));
}

INSTANTIATE_TEST_SUITE_P(
    Carnets, ListeDiffusion,
    testing::Values(
        // two of three contacts have an address: two members, in book order
        CasListe{"Trois", "liste_trois.ldif", "Responsables", "liste_trois_attendu.ldif"},
        // exact "dn:" at the start only; "@" anywhere; every "dn:" replaced;
        // identical first lines give identical members
        CasListe{"Cas", "liste_cas.ldif", "Liste N+1", "liste_cas_attendu.ldif"}),
    [](const testing::TestParamInfo<CasListe>& info) { return std::string(info.param.nom); });

// A book without member has no list: its lines alone, in the book's encoding.
TEST(ListeDiffusion, SansMembreLeCarnetSeul) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
#ifndef Q_OS_WIN
    EXPECT_TRUE(MemesOctets(
        Publier(dossier, "liste_sans_membre.ldif", Encodage::Ansi, QStringLiteral("Responsables")),
        LireOctets(DonneeLivres("liste_sans_membre.ldif"))));
#endif
    Carnet vide(dossier.filePath(QStringLiteral("vide.ldif")), Encodage::Utf8,
                QStringLiteral("Responsables"));
    vide.publier();
    EXPECT_EQ(LireOctets(dossier.filePath(QStringLiteral("vide.ldif"))), QByteArray());
}

// The whole road: the members of the entries that the entry writer writes, then the
// entries; the members are the entries with an "@" on their first line.
TEST(ListeDiffusion, DesFichesEcrites) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("carnet.ldif"));
    int seconde = 0;
    const Horloge horloge = [&seconde] {
        return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)).addSecs(seconde++);
    };
    Carnet carnet(chemin, Encodage::Utf8, QStringLiteral("Responsables"));
    EcrivainLignes membres(Encodage::Utf8);
    TextesMembre textes;
    for (const TParent& contact : ContactsEssai())
        AjouterMembreLDIF(contact, membres, textes);
    carnet.ajouterMembres(membres.octets());
    carnet.finirListe();
    for (const TParent& contact : ContactsEssai())
        EcrireFicheLDIF(carnet, contact, OptionsFiche{false, TailleCarnet::Minimal}, horloge);
    carnet.publier();
    EXPECT_TRUE(
        MemesOctets(LireOctets(chemin),
                    SansMarque(LireOctets(DonneeLivres("fiches_parent_minimal_liste.ldif")))));
}

// The member rule on lines given in pieces: a "dn:" cut across two pieces is still the
// start of the line, and only the start counts.
TEST(ListeDiffusion, RegleDuMembreSurDesMorceaux) {
    EcrivainLignes membres(Encodage::Utf8);
    // reused from line to line, as a book's writer does
    TextesMembre textes;
    EXPECT_TRUE(AjouterMembre({u"d", u"n: cn=A", u" +mail=a@b"}, membres, textes));
    EXPECT_TRUE(AjouterMembre({u"dn:", u" cn=dn:x@", u""}, membres, textes));
    EXPECT_FALSE(AjouterMembre({u"dn: cn=B +mail="}, membres, textes));
    EXPECT_FALSE(AjouterMembre({u" dn: cn=C@"}, membres, textes));
    EXPECT_FALSE(AjouterMembre({u"DN: cn=C@"}, membres, textes));
    EXPECT_FALSE(AjouterMembre({u"d", u"N: cn=C@"}, membres, textes));
    EXPECT_FALSE(AjouterMembre({u"dn"}, membres, textes));
    // a later "dn:" split across pieces, at each possible cut
    EXPECT_TRUE(AjouterMembre({u"dn: cn=x", u"d", u"n:y@"}, membres, textes));
    EXPECT_TRUE(AjouterMembre({u"dn: cn=xd", u"n", u":y@"}, membres, textes));
    EXPECT_TRUE(AjouterMembre({u"dn: cn=xdn", u":y@"}, membres, textes));
    EXPECT_TRUE(AjouterMembre({u"dn: cn=x", u"", u"dn:", u"", u"y@"}, membres, textes));
    EXPECT_EQ(membres.octets(), QByteArray("member: cn=A +mail=a@b\r\n"
                                           "member: cn=member:x@\r\n"
                                           "member: cn=xmember:y@\r\n"
                                           "member: cn=xmember:y@\r\n"
                                           "member: cn=xmember:y@\r\n"
                                           "member: cn=xmember:y@\r\n"));
}

TEST(ListeDiffusion, DossierAbsent_Leve) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("absent/carnet.ldif"));
    EXPECT_THROW(Carnet(chemin, Encodage::Utf8, QStringLiteral("Responsables")), ErreurFichier);
    EXPECT_FALSE(QFile::exists(chemin));
}

} // namespace
