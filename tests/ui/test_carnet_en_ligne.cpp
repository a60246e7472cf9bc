// The online book's dialog: what it shows from the settings, the addresses it refuses
// before any connection, a server that does not answer, a keyring that fails, where the
// keyboard goes, and its boxes. The cases of the send itself against real servers are
// tests/enligne/enligne.py's, with the window as the client.
#include "aide_fenetre.h"
#include "carnet_en_ligne.h"
#include "fichiers.h"
#include "radicale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTcpServer>

using onde::Dialogues;
using Genre = onde::Dialogues::Genre;

namespace {

using onde::essai::PortLibre;

// The dialog opened from the window, the extraction chosen first (the fixture's when none
// is given).
DialogueEnLigne* Ouvrir(FenetreDeTest& t, const QString& extraction = {}) {
    t.choisirExtraction(extraction.isEmpty() ? t.copie(QStringLiteral("responsables.csv"))
                                             : extraction);
    QTest::mouseClick(t.controle("BtnEnLigne"), Qt::LeftButton);
    auto* dialogue = t.fenetre().findChild<DialogueEnLigne*>(QStringLiteral("CarnetEnLigne"));
    if (!dialogue || !QTest::qWaitForWindowExposed(dialogue))
        qFatal("le dialogue du carnet en ligne ne s'est pas ouvert");
    return dialogue;
}

template <typename T = QWidget> T* Dans(DialogueEnLigne* dialogue, const char* nom) {
    T* trouve = dialogue->findChild<T*>(QString::fromUtf8(nom));
    if (!trouve)
        qFatal("contrôle introuvable : %s", nom);
    return trouve;
}

void Taper(DialogueEnLigne* dialogue, const char* zone, const QString& texte) {
    auto* ligne = Dans<QLineEdit>(dialogue, zone);
    ligne->selectAll();
    QTest::keyClick(ligne, Qt::Key_Delete);
    QTest::keyClicks(ligne, texte);
}

} // namespace

class TestCarnetEnLigne : public QObject {
    Q_OBJECT

private slots:
    void ouverture_compteDesReglages();
    void apercu_clavierSurEnvoyerPuisGardeRepondNon();
    void trousseauIndisponible_motDePasseDemandeSansConnexion();
    void garde_NonParDefautDansLaVraieBoite();
    void nouveauCarnet_titreEtNomEntiers();
    void adresse_refuseeSansConnexion_data();
    void adresse_refuseeSansConnexion();
    void serveurInjoignable_messageEtRienDeGarde();
    void serveurMuet_echapArreteSansAttendre();
    void echap_fermeAuRepos();
};

void TestCarnetEnLigne::ouverture_compteDesReglages() {
    FenetreDeTest t([](const QString&) {
        return QByteArray("[Convertisseur]\nCarnet en ligne=https://dav.exemple.fr/carnets/\n"
                          "Utilisateur du carnet en ligne=secr\xC3\xA9tariat\n"
                          "M\xC3\xA9moriser le mot de passe=1\n");
    });
    DialogueEnLigne* dialogue = Ouvrir(t);
    QCOMPARE(dialogue->windowModality(), Qt::WindowModal);
    QCOMPARE(Dans<QLineEdit>(dialogue, "FAdresse")->text(),
             QStringLiteral("https://dav.exemple.fr/carnets/"));
    QCOMPARE(Dans<QLineEdit>(dialogue, "FUtilisateur")->text(), QStringLiteral("secrétariat"));
    auto* motDePasse = Dans<QLineEdit>(dialogue, "FMotDePasse");
    QVERIFY(motDePasse->text().isEmpty());
    QCOMPARE(motDePasse->echoMode(), QLineEdit::Password);
    QVERIFY(Dans<QCheckBox>(dialogue, "ChkMemoriser")->isChecked());
    // only the password is left to type; nothing is chosen before connecting
    QCOMPARE(QApplication::focusWidget(), motDePasse);
    for (const char* nom : {"cbxCarnets", "BtnNouveauCarnet", "BtnApercu", "BtnEnvoyer"})
        QVERIFY2(!Dans(dialogue, nom)->isEnabled(), nom);
    QVERIFY(!Dans(dialogue, "BtnAnnulerEnLigne")->isVisible());
    QVERIFY(Dans<QPushButton>(dialogue, "BtnConnecter")->isDefault());
}

void TestCarnetEnLigne::adresse_refuseeSansConnexion_data() {
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("message");
    QTest::newRow("vide") << ""
                          << "Saisissez l'adresse du carnet d'adresses en ligne, ou celle de son "
                             "serveur (https://…).";
    QTest::newRow("http vers un autre ordinateur")
        << "http://dav.exemple.fr/carnets/"
        << "Adresse refusée : http:// n'est permis que vers cet ordinateur ; utilisez https://.";
    QTest::newRow("autre protocole") << "ftp://dav.exemple.fr/"
                                     << "Adresse du carnet en ligne invalide : "
                                        "« ftp://dav.exemple.fr/ » (https://… attendu).";
}

void TestCarnetEnLigne::adresse_refuseeSansConnexion() {
    QFETCH(QString, adresse);
    QFETCH(QString, message);
    FenetreDeTest t;
    DialogueEnLigne* dialogue = Ouvrir(t);
    Taper(dialogue, "FAdresse", adresse);
    t.oublierBoites();
    QTest::mouseClick(Dans(dialogue, "BtnConnecter"), Qt::LeftButton);
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].texte, message);
    QVERIFY(!dialogue->travailEnCours());
    QVERIFY(!t.fenetre().traitementEnCours());
    QCOMPARE(QApplication::focusWidget(), Dans(dialogue, "FAdresse"));
}

void TestCarnetEnLigne::serveurInjoignable_messageEtRienDeGarde() {
    FenetreDeTest t;
    DialogueEnLigne* dialogue = Ouvrir(t);
    const quint16 port = PortLibre();
    Taper(dialogue, "FAdresse", QStringLiteral("http://127.0.0.1:%1/").arg(port));
    Taper(dialogue, "FUtilisateur", QStringLiteral("secretariat"));
    Taper(dialogue, "FMotDePasse", QStringLiteral("un mot de passe"));
    t.oublierBoites();
    QTest::mouseClick(Dans(dialogue, "BtnConnecter"), Qt::LeftButton);
    // the connection works off the window's thread: the account cannot change meanwhile
    QVERIFY(dialogue->travailEnCours());
    QVERIFY(t.fenetre().traitementEnCours());
    QVERIFY(!Dans(dialogue, "FAdresse")->isEnabled());
    QVERIFY(Dans(dialogue, "BtnAnnulerEnLigne")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours(), 60000);

    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].texte,
             QStringLiteral("Serveur injoignable : 127.0.0.1:%1 (connexion refusée).").arg(port));
    QVERIFY(!erreurs[0].texte.contains(QStringLiteral("un mot de passe")));
    QCOMPARE(Dans<QComboBox>(dialogue, "cbxCarnets")->count(), 0);
    QVERIFY(!Dans(dialogue, "BtnEnvoyer")->isEnabled());
    QVERIFY(Dans(dialogue, "FAdresse")->isEnabled());
    QVERIFY(!Dans(dialogue, "BtnAnnulerEnLigne")->isVisible());
    // an account that never connected is not kept
    QVERIFY(t.fenetre().choix().adresseEnLigne().isEmpty());
}

// A server that takes the connection and never answers: Échap stops the connection at
// once, well before the requests would give up on their own, and the dialog stays.
void TestCarnetEnLigne::serveurMuet_echapArreteSansAttendre() {
    QTcpServer muet;
    QVERIFY(muet.listen(QHostAddress::LocalHost, 0));
    FenetreDeTest t;
    DialogueEnLigne* dialogue = Ouvrir(t);
    Taper(dialogue, "FAdresse", QStringLiteral("http://127.0.0.1:%1/").arg(muet.serverPort()));
    t.oublierBoites();
    QTest::mouseClick(Dans(dialogue, "BtnConnecter"), Qt::LeftButton);
    QTRY_VERIFY(muet.hasPendingConnections());
    QVERIFY(dialogue->travailEnCours());
    QTest::keyClick(dialogue, Qt::Key_Escape);
    // a third of the time a request waits for an answer
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours(), 20000);
    QVERIFY(dialogue->isVisible());
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QCOMPARE(Dans<QLabel>(dialogue, "LblEtat")->text(), QStringLiteral("Connexion arrêtée."));
    QVERIFY(Dans(dialogue, "BtnConnecter")->isEnabled());
}

void TestCarnetEnLigne::echap_fermeAuRepos() {
    FenetreDeTest t;
    DialogueEnLigne* dialogue = Ouvrir(t);
    QPointer<DialogueEnLigne> garde = dialogue;
    QTest::keyClick(dialogue, Qt::Key_Escape);
    QTRY_VERIFY(!garde);
    // the window is at hand again
    QVERIFY(t.controle("BtnEnLigne")->isEnabled());
    QVERIFY(t.controle<QStatusBar>("StatusBar1")->currentMessage().isEmpty());
}

// After a preview that has something to send, Enter sends; the removal guard's question
// is asked with « Non » for Enter.
void TestCarnetEnLigne::apercu_clavierSurEnvoyerPuisGardeRepondNon() {
    if (!onde::essai::RadicalePresent())
        QSKIP("Radicale absent : installez le paquet radicale (scripts/setup.sh).");
    QTemporaryDir stock;
    onde::essai::Radicale serveur(stock.path());
    QVERIFY(serveur.pret());
    FenetreDeTest t;
    const QString exemple = t.chemin(QStringLiteral("exemple.csv"));
    QVERIFY(QFile::copy(QStringLiteral(ONDE_EXAMPLES "/responsables.csv"), exemple));
    DialogueEnLigne* dialogue = Ouvrir(t, exemple);
    Taper(dialogue, "FAdresse", serveur.url(QStringLiteral("/")).toString());
    Taper(dialogue, "FUtilisateur", QStringLiteral("paul"));
    Taper(dialogue, "FMotDePasse", QStringLiteral("secret"));
    QTest::keyClick(Dans(dialogue, "FMotDePasse"), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours(), 60000);
    // no book yet: one made, read at once
    onde::Dialogues::ProchaineSaisie(QStringLiteral("Parents d'élèves"));
    QTest::mouseClick(Dans(dialogue, "BtnNouveauCarnet"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours() &&
                                 !Dans<QLabel>(dialogue, "LblApercu")->text().isEmpty(),
                             60000);
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    auto* envoyer = Dans<QPushButton>(dialogue, "BtnEnvoyer");
    QCOMPARE(QApplication::focusWidget(), envoyer);
    QVERIFY(envoyer->isDefault());
    QVERIFY(!Dans<QPushButton>(dialogue, "BtnFermer")->isDefault());
    QTest::keyClick(envoyer, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours(), 60000);
    QVERIFY2(
        Dans<QLabel>(dialogue, "LblEtat")->text().startsWith(QStringLiteral("Carnet en ligne : ")),
        qPrintable(Dans<QLabel>(dialogue, "LblEtat")->text()));
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QTest::mouseClick(Dans(dialogue, "BtnFermer"), Qt::LeftButton);
    QTRY_VERIFY(!t.fenetre().findChild<DialogueEnLigne*>(QStringLiteral("CarnetEnLigne")));

    // the wrong extraction, of one contact: more than half of the cards would go
    const QList<QByteArray> lignes = onde::essai::LireOctets(exemple).split('\n');
    const QString une = t.chemin(QStringLiteral("une.csv"));
    QVERIFY(onde::essai::EcrireOctets(une, lignes[0] + '\n' + lignes[1] + '\n'));
    dialogue = Ouvrir(t, une);
    Taper(dialogue, "FMotDePasse", QStringLiteral("secret"));
    QTest::mouseClick(Dans(dialogue, "BtnConnecter"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours() &&
                                 Dans<QPushButton>(dialogue, "BtnEnvoyer")->isEnabled(),
                             60000);
    t.oublierBoites();
    onde::Dialogues::ProchaineReponse(false);
    QTest::mouseClick(Dans(dialogue, "BtnEnvoyer"), Qt::LeftButton);
    const auto questions = t.boites(Genre::Question);
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].nonParDefaut);
    QVERIFY(!dialogue->travailEnCours());
    QCOMPARE(Dans<QLabel>(dialogue, "LblEtat")->text(),
             QStringLiteral("Envoi abandonné : le carnet en ligne n'a pas été modifié."));
}

// « Mémoriser le mot de passe » ticked, no password typed, and a keyring that cannot be
// reached: the dialog says so in French and asks for the password at once, without a
// connection.
void TestCarnetEnLigne::trousseauIndisponible_motDePasseDemandeSansConnexion() {
    QTcpServer serveur;
    QVERIFY(serveur.listen(QHostAddress::LocalHost, 0));
    FenetreDeTest t;
    DialogueEnLigne* dialogue = Ouvrir(t);
    Taper(dialogue, "FAdresse", QStringLiteral("http://127.0.0.1:%1/").arg(serveur.serverPort()));
    Taper(dialogue, "FUtilisateur", QStringLiteral("secretariat"));
    auto* memoriser = Dans<QCheckBox>(dialogue, "ChkMemoriser");
    if (!memoriser->isChecked())
        QTest::mouseClick(memoriser, Qt::LeftButton);
    t.oublierBoites();
    QTest::mouseClick(Dans(dialogue, "BtnConnecter"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogue->travailEnCours(), 60000);
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QVERIFY2(
        erreurs[0].texte.startsWith(QStringLiteral("Le trousseau du système est indisponible : ")),
        qPrintable(erreurs[0].texte));
    QVERIFY(erreurs[0].texte.endsWith(QStringLiteral(" Saisissez le mot de passe.")));
    QCOMPARE(QApplication::focusWidget(), Dans(dialogue, "FMotDePasse"));
    QVERIFY(!serveur.hasPendingConnections());
    QVERIFY(!serveur.waitForNewConnection(200));
}

// The real question box: Enter answers « Non ».
void TestCarnetEnLigne::garde_NonParDefautDansLaVraieBoite() {
    FenetreDeTest t;
    onde::Dialogues::ModeTest(false);
    bool nonParDefaut = false;
    onde::Dialogues::QuandAffiche([&](QDialog* boite) {
        auto* question = qobject_cast<QMessageBox*>(boite);
        nonParDefaut = question && question->defaultButton() == question->button(QMessageBox::No);
        // Enter, once the box waits for an answer
        QMetaObject::invokeMethod(
            boite, [boite] { QTest::keyClick(boite, Qt::Key_Return); }, Qt::QueuedConnection);
    });
    const bool oui = onde::Dialogues::Question(&t.fenetre(), QStringLiteral("Envoyer quand même ?"),
                                               onde::Dialogues::Defaut::Non);
    onde::Dialogues::QuandAffiche(nullptr);
    onde::Dialogues::ModeTest(true);
    QVERIFY(nonParDefaut);
    QVERIFY(!oui);
}

// The box that names a new book shows its whole title and the whole proposed name.
void TestCarnetEnLigne::nouveauCarnet_titreEtNomEntiers() {
    FenetreDeTest t;
    onde::Dialogues::ModeTest(false);
    const QString titre = QStringLiteral("Nouveau carnet d'adresses");
    const QString nom = onde::NomCarnetDuProgramme();
    int largeurLigne = -1, largeurNom = 0, largeurBoite = -1, largeurTitre = 0;
    onde::Dialogues::QuandAffiche([&](QDialog* boite) {
        // measured once the box is laid out on the screen
        QMetaObject::invokeMethod(
            boite,
            [&, boite] {
                if (auto* ligne = boite->findChild<QLineEdit*>()) {
                    largeurLigne = ligne->width();
                    largeurNom = QFontMetrics(ligne->font()).horizontalAdvance(nom);
                }
                largeurBoite = boite->width();
                largeurTitre = QFontMetrics(boite->font()).horizontalAdvance(titre);
                boite->reject();
            },
            Qt::QueuedConnection);
    });
    onde::Dialogues::Saisie(&t.fenetre(), titre,
                            QStringLiteral("Nom du carnet d'adresses à créer :"), nom);
    onde::Dialogues::QuandAffiche(nullptr);
    onde::Dialogues::ModeTest(true);
    QVERIFY2(largeurLigne > largeurNom,
             qPrintable(QStringLiteral("%1 ≤ %2").arg(largeurLigne).arg(largeurNom)));
    // the title bar's buttons and icon take their room beside the title
    QVERIFY2(largeurBoite > largeurTitre + 100,
             qPrintable(QStringLiteral("%1 ≤ %2 + 100").arg(largeurBoite).arg(largeurTitre)));
}

int main(int argc, char** argv) {
    // no session bus: the keyring can never be the user's own, and is unreachable
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/onde-pas-de-bus");
    QApplication application(argc, argv);
    TestCarnetEnLigne essai;
    return QTest::qExec(&essai, argc, argv);
}

#include "test_carnet_en_ligne.moc"
