// The client and the send against a real CardDAV server: a Radicale of the test's own, on
// a free loopback port, in a private folder, stopped at the end.
#include "enligne/client_dav.h"
#include "enligne/envoi.h"
#include "enligne/synchro.h"
#include "enligne/uid.h"
#include "radicale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace onde {
namespace {

using essai::PortLibre;
using essai::Radicale;

// The client's event loops need an application object.
QCoreApplication& Application() {
    static int argc = 1;
    static char nom[] = "test_enligne";
    static char* argv[] = {nom, nullptr};
    static QCoreApplication* application = QCoreApplication::instance()
                                               ? QCoreApplication::instance()
                                               : new QCoreApplication(argc, argv);
    return *application;
}

// An error's text, empty when there is none.
QString Texte(const std::optional<ErreurDav>& erreur) {
    return erreur ? erreur->texte : QString();
}

// The one book the command line would keep in step at `adresse`.
CarnetDuCompte TrouverCarnet(ClientDav& client, const QUrl& adresse) {
    return CarnetAUtiliser(DecouvrirCarnets(client, adresse));
}

class ClientRadicale : public testing::Test {
protected:
    void SetUp() override {
        Application();
        ASSERT_TRUE(dossier.isValid());
        if (!essai::RadicalePresent())
            GTEST_SKIP() << "Radicale absent : installez le paquet radicale (scripts/setup.sh).";
    }

    // The book made on paul's account, found again from the server's address.
    QUrl Carnet(ClientDav& client, const Radicale& serveur) {
        const CarnetsTrouves trouves = DecouvrirCarnets(client, serveur.url(u"/"_s));
        CarnetDuCompte d = CarnetAUtiliser(trouves);
        EXPECT_EQ(Texte(d.erreur), QString());
        if (!d.carnet) {
            EXPECT_EQ(Texte(CreerCarnet(client, trouves.domicile.resolved(QUrl(u"ecole/"_s)),
                                        u"Parents & élèves <CP>"_s)),
                      QString());
            d = TrouverCarnet(client, serveur.url(u"/"_s));
        }
        EXPECT_TRUE(d.carnet);
        return d.carnet ? d.carnet->url : QUrl();
    }

    Plan PlanDe(ClientDav& client, const QUrl& carnet, const std::vector<TParent>& contacts,
                std::vector<CarteServeur>& serveur, bool entiere = true) {
        serveur.clear();
        EXPECT_EQ(LireServeur(client, carnet, serveur), std::nullopt);
        return FairePlan(CartesDuCarnet(contacts, {}, VersionVCard::V4), serveur, entiere, {});
    }

    QTemporaryDir dossier;
};

TParent Personne(const QString& nom, const QString& mél) {
    TParent c;
    c.nom = nom;
    c.prénom = u"Zoé"_s;
    c.mél = mél;
    c.classe = u"CP"_s;
    return c;
}

TEST_F(ClientRadicale, EnvoisSuccessifsConflitsEtCartesEtrangeres) {
    Radicale serveur(dossier.path());
    ASSERT_TRUE(serveur.pret());
    ClientDav client(u"paul"_s, u"secret"_s);
    const QUrl carnet = Carnet(client, serveur);
    ASSERT_TRUE(carnet.isValid());
    CarnetDuCompte d = TrouverCarnet(client, carnet);
    ASSERT_TRUE(d.carnet);
    EXPECT_EQ(d.carnet->nom, u"Parents & élèves <CP>"_s);

    // a card the user put there, which the program must never touch
    const ReponseHttp perso = client.executer(
        {"PUT",
         carnet.resolved(QUrl(u"perso.vcf"_s)),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:perso\r\nFN:Directrice\r\nN:;Directrice;;;\r\n"
         "END:VCARD\r\n",
         {{"Content-Type", "text/vcard"}}});
    ASSERT_EQ(perso.statut, 201);

    const std::vector<TParent> contacts{Personne(u"ALPHA / ?#"_s, u"a@exemple.fr"_s),
                                        Personne(u"BRAVO"_s, u"b@exemple.fr"_s),
                                        Personne(u"CHARLIE"_s, u"c@exemple.fr"_s)};
    std::vector<CarteServeur> lues;
    Plan plan = PlanDe(client, carnet, contacts, lues);
    EXPECT_EQ(plan.ajouts, 3);
    std::vector<std::pair<qsizetype, qsizetype>> progres;
    Bilan bilan = EnvoyerPlan(client, carnet, plan, {}, [&](const AvancementEnvoi& a) {
        progres.emplace_back(a.fait, a.total);
    });
    EXPECT_EQ(Texte(bilan.erreur), QString());
    EXPECT_TRUE(bilan.reussi());
    EXPECT_EQ(bilan.ajoutés, 3);
    ASSERT_EQ(progres.size(), 3u);
    EXPECT_EQ(progres.back(), std::make_pair(qsizetype(3), qsizetype(3)));

    // again, nothing changed: nothing to send, the server's rewriting notwithstanding
    plan = PlanDe(client, carnet, contacts, lues);
    EXPECT_EQ(plan.inchangees, 3);
    EXPECT_EQ(plan.ajouts + plan.modifications + plan.retraits, 0);
    EXPECT_EQ(plan.cartesDuProgramme, 3);

    // a change and a removal read, then the two cards changed on the server meanwhile
    std::vector<TParent> ensuite{contacts[0], Personne(u"BRAVO"_s, u"b@exemple.fr"_s)};
    ensuite[1].classe = u"CE1"_s;
    plan = PlanDe(client, carnet, ensuite, lues);
    EXPECT_EQ(plan.modifications, 1);
    EXPECT_EQ(plan.retraits, 1);
    for (const CarteServeur& carte : lues)
        if (carte.nomRessource != u"perso.vcf"_s &&
            carte.nomRessource != NomDeRessource(UuidDePersonne(contacts[0]))) {
            const QByteArray texte = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + carte.lue.uid.toUtf8() +
                                     "\r\nFN:Changée ailleurs\r\nEND:VCARD\r\n";
            const int statut =
                client.executer({"PUT", carte.url, texte, {{"Content-Type", "text/vcard"}}}).statut;
            ASSERT_TRUE(statut >= 200 && statut < 300) << "la carte n'a pas pu être changée";
        }
    bilan = EnvoyerPlan(client, carnet, plan);
    EXPECT_EQ(Texte(bilan.erreur), QString());
    EXPECT_EQ(bilan.conflits(), 2);
    EXPECT_EQ(bilan.modifiés + bilan.retirés, 0);
    EXPECT_EQ(bilan.inchangés, 1);

    // the user's card is still there, as it was
    const ReponseHttp encore =
        client.executer({"GET", carnet.resolved(QUrl(u"perso.vcf"_s)), {}, {}});
    EXPECT_EQ(encore.statut, 200);
    EXPECT_TRUE(encore.corps.contains("FN:Directrice"));

    // an extraction not read whole removes nothing, even of the program's cards
    plan = PlanDe(client, carnet, {}, lues, false);
    EXPECT_EQ(plan.retraits, 0);
    // a send stopped before it starts sends nothing
    plan = PlanDe(client, carnet, {Personne(u"DELTA"_s, u"d@exemple.fr"_s)}, lues);
    bilan = EnvoyerPlan(client, carnet, plan, [] { return true; });
    ASSERT_TRUE(bilan.erreur);
    EXPECT_EQ(bilan.erreur->genre, ErreurDav::Genre::Arret);
    EXPECT_EQ(bilan.ajoutés, 0);
}

// A change of address sends the new card, then the removal of the old one: when someone
// changed the old one meanwhile, it stays, and the new one is counted as added.
TEST_F(ClientRadicale, ChangementDAdresseAncienneCarteModifiee) {
    Radicale serveur(dossier.path());
    ASSERT_TRUE(serveur.pret());
    ClientDav client(u"paul"_s, u"secret"_s);
    const QUrl carnet = Carnet(client, serveur);
    std::vector<CarteServeur> lues;
    const TParent ancien = Personne(u"ECHO"_s, u"echo@ancien.fr"_s);
    Plan plan = PlanDe(client, carnet, {ancien}, lues);
    ASSERT_TRUE(EnvoyerPlan(client, carnet, plan).reussi());

    // the whole change when nobody meddles
    const TParent nouveau = Personne(u"ECHO"_s, u"echo@nouveau.fr"_s);
    plan = PlanDe(client, carnet, {nouveau}, lues);
    ASSERT_EQ(plan.changementsDAdresse, 1);
    Bilan bilan = EnvoyerPlan(client, carnet, plan);
    EXPECT_TRUE(bilan.reussi());
    EXPECT_EQ(std::tuple(bilan.ajoutés, bilan.modifiés, bilan.retirés, bilan.conflits()),
              std::tuple(0, 1, 0, 0));

    // the next one's old card changed between the reading and the send
    const TParent encore = Personne(u"ECHO"_s, u"echo@encore.fr"_s);
    plan = PlanDe(client, carnet, {encore}, lues);
    ASSERT_EQ(plan.changementsDAdresse, 1);
    for (const CarteServeur& carte : lues) {
        const QByteArray texte = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + carte.lue.uid.toUtf8() +
                                 "\r\nFN:Changée ailleurs\r\nEND:VCARD\r\n";
        ASSERT_LT(
            client.executer({"PUT", carte.url, texte, {{"Content-Type", "text/vcard"}}}).statut,
            300);
    }
    bilan = EnvoyerPlan(client, carnet, plan);
    EXPECT_EQ(std::tuple(bilan.ajoutés, bilan.modifiés, bilan.retirés, bilan.conflits()),
              std::tuple(1, 0, 0, 1));
    std::vector<RessourceCarnet> ressources;
    ASSERT_FALSE(ListerCarnet(client, carnet, ressources));
    EXPECT_EQ(ressources.size(), 2u);
}

struct CasEchec {
    const char* nom;
    const char* utilisateur;
    const char* motDePasse;
    const char* chemin;
    const char* message; // %HOTE% and %URL% replaced
};

class EchecsRadicale : public ClientRadicale, public testing::WithParamInterface<CasEchec> {};

TEST_P(EchecsRadicale, MessageFrancais) {
    Radicale serveur(dossier.path());
    ASSERT_TRUE(serveur.pret());
    {
        // paul's account has a book, and a calendar beside it
        ClientDav paul(u"paul"_s, u"secret"_s);
        Carnet(paul, serveur);
        const QByteArray agenda =
            "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
            "xmlns:k=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:resourcetype>"
            "<d:collection/><k:calendar/></d:resourcetype></d:prop></d:set></d:mkcol>";
        ASSERT_EQ(paul.executer({"MKCOL",
                                 serveur.url(u"/paul/agenda/"_s),
                                 agenda,
                                 {{"Content-Type", "application/xml"}}})
                      .statut,
                  201);
    }
    ClientDav client(QString::fromUtf8(GetParam().utilisateur),
                     QString::fromUtf8(GetParam().motDePasse));
    const QUrl adresse = serveur.url(QString::fromUtf8(GetParam().chemin));
    const CarnetDuCompte d = TrouverCarnet(client, adresse);
    EXPECT_FALSE(d.carnet);
    EXPECT_EQ(Texte(d.erreur), QString::fromUtf8(GetParam().message)
                                   .replace(u"%HOTE%"_s, u"127.0.0.1:%1"_s.arg(adresse.port()))
                                   .replace(u"%URL%"_s, adresse.toString()));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EchecsRadicale,
    testing::Values(
        CasEchec{"MauvaisMotDePasse", "paul", "faux", "/paul/ecole/",
                 "Le serveur %HOTE% refuse l'identifiant ou le mot de passe (erreur 401)."},
        CasEchec{"Introuvable", "paul", "secret", "/paul/absent/",
                 "Introuvable sur le serveur : « %URL% » (erreur 404)."},
        CasEchec{"Agenda", "paul", "secret", "/paul/agenda/",
                 "« %URL% » est un agenda (CalDAV), pas un carnet d'adresses."}),
    [](const testing::TestParamInfo<CasEchec>& info) { return std::string(info.param.nom); });

TEST_F(ClientRadicale, PlusieursCarnetsNommes) {
    Radicale serveur(dossier.path());
    ASSERT_TRUE(serveur.pret());
    ClientDav client(u"paul"_s, u"secret"_s);
    const QUrl premier = Carnet(client, serveur);
    ASSERT_EQ(Texte(CreerCarnet(client, serveur.url(u"/paul/cm2/"_s), u"Classe de CM2"_s)),
              QString());
    const CarnetDuCompte d = TrouverCarnet(client, serveur.url(u"/"_s));
    EXPECT_FALSE(d.carnet);
    // in the order the server lists them
    const QString lignePremier = u"\n  Parents & élèves <CP> : "_s + premier.toString();
    const QString ligneCm2 = u"\n  Classe de CM2 : "_s + serveur.url(u"/paul/cm2/"_s).toString();
    const QString erreur = Texte(d.erreur);
    EXPECT_TRUE(erreur == u"Ce compte a 2 carnets d'adresses : relancez avec l'adresse de celui "
                          "à tenir à jour."_s +
                              lignePremier + ligneCm2 ||
                erreur == u"Ce compte a 2 carnets d'adresses : relancez avec l'adresse de celui "
                          "à tenir à jour."_s +
                              ligneCm2 + lignePremier)
        << erreur.toStdString();
    // named, either book is found
    EXPECT_TRUE(TrouverCarnet(client, serveur.url(u"/paul/cm2"_s)).carnet);
}

TEST_F(ClientRadicale, ServeurWebSansCardDav) {
    const quint16 port = PortLibre();
    QProcess web;
    web.setWorkingDirectory(dossier.path());
    web.start(u"/usr/bin/python3"_s,
              {u"-m"_s, u"http.server"_s, u"--bind"_s, u"127.0.0.1"_s, QString::number(port)});
    ASSERT_TRUE(web.waitForStarted());
    for (int essai = 0; essai < 200; ++essai) {
        QTcpSocket prise;
        prise.connectToHost(QHostAddress::LocalHost, port);
        if (prise.waitForConnected(100))
            break;
        QThread::msleep(50);
    }
    ClientDav client(u"paul"_s, u"secret"_s);
    const QUrl adresse(u"http://127.0.0.1:%1/"_s.arg(port));
    const CarnetDuCompte d = TrouverCarnet(client, adresse);
    web.terminate();
    web.waitForFinished(10000);
    EXPECT_EQ(Texte(d.erreur),
              u"« %1 » n'est pas un carnet d'adresses CardDAV, ni un serveur qui en "
              "propose."_s.arg(adresse.toString()));
}

TEST_F(ClientRadicale, ServeurInjoignable) {
    const quint16 port = PortLibre();
    ClientDav client(u"paul"_s, u"secret"_s);
    const CarnetDuCompte d = TrouverCarnet(client, QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
    EXPECT_EQ(Texte(d.erreur),
              u"Serveur injoignable : 127.0.0.1:%1 (connexion refusée)."_s.arg(port));
}

// A certificate of the test's own for 127.0.0.1, cert.pem and cle.pem in `d`.
bool CertificatDeTest(const QString& d) {
    return QProcess::execute(u"/usr/bin/openssl"_s,
                             {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                              u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                              u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                              u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, d + u"/cle.pem"_s,
                              u"-out"_s, d + u"/cert.pem"_s}) == 0;
}

TEST_F(ClientRadicale, CertificatInconnuRefusePuisAccepteParLeTest) {
    const QString d = dossier.path();
    if (!CertificatDeTest(d))
        GTEST_SKIP() << "openssl absent";
    Radicale serveur(d, true);
    ASSERT_TRUE(serveur.pret());
    ClientDav client(u"paul"_s, u"secret"_s);
    const QUrl adresse = serveur.url(u"/"_s, "https");
    const CarnetDuCompte refusee = TrouverCarnet(client, adresse);
    EXPECT_EQ(Texte(refusee.erreur),
              u"Le certificat du serveur 127.0.0.1:%1 n'est pas reconnu par cet "
              "ordinateur : connexion refusée, rien n'a été envoyé."_s.arg(adresse.port()));
    // trusted before the client is made: a client keeps its connections' settings
    ClientDav::FaireConfianceA(QSslCertificate::fromPath(d + u"/cert.pem"_s));
    ClientDav confiant(u"paul"_s, u"secret"_s);
    const CarnetsTrouves acceptee = DecouvrirCarnets(confiant, adresse);
    EXPECT_EQ(Texte(acceptee.erreur), QString());
    // paul's account has no book yet: the place for one is found
    EXPECT_TRUE(acceptee.domicile.isValid());
}

#ifdef Q_OS_LINUX
// QtNetwork's threads still running, by their name as Linux keeps it.
int FilsDuReseau() {
    int fils = 0;
    const QDir taches(u"/proc/self/task"_s);
    for (const QString& tache : taches.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nom(taches.filePath(tache + u"/comm"_s));
        fils += nom.open(QIODevice::ReadOnly) && nom.readAll().startsWith("QNetworkAccessM");
    }
    return fils;
}

// Once a client is gone, so is its network thread: a program that ends right after must
// not end while that thread still calls OpenSSL, whose exit handler frees what it uses.
TEST_F(ClientRadicale, DetruitAvecSonFilDuReseau) {
    if (!CertificatDeTest(dossier.path()))
        GTEST_SKIP() << "openssl absent";
    Radicale serveur(dossier.path(), true);
    ASSERT_TRUE(serveur.pret());
    for (int essai = 0; essai < 50; ++essai) {
        {
            ClientDav client(u"paul"_s, u"secret"_s);
            DecouvrirCarnets(client, serveur.url(u"/"_s, "https"));
            ASSERT_EQ(FilsDuReseau(), 1);
        }
        ASSERT_EQ(FilsDuReseau(), 0) << "essai " << essai;
    }
}
#endif

} // namespace
} // namespace onde
