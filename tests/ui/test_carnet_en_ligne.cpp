// The online book's dialog on its own, without a server: what it shows from the settings,
// the addresses it refuses before any connection, a server that does not answer. The cases
// against real servers are tests/enligne/enligne.py's, with the window as the client.
#include "aide_fenetre.h"
#include "carnet_en_ligne.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTcpServer>

using onde::Dialogues;
using Genre = onde::Dialogues::Genre;

namespace {

quint16 PortLibre() {
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// The dialog opened from the window, the extraction chosen first.
DialogueEnLigne* Ouvrir(FenetreDeTest& t) {
    t.choisirExtraction(t.copie(QStringLiteral("responsables.csv")));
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

QTEST_MAIN(TestCarnetEnLigne)
#include "test_carnet_en_ligne.moc"
