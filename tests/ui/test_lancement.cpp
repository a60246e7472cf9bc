// Runs started from the window: what the user reads and what lands on disk.
#include "aide_fenetre.h"
#include "identite.h"

#include <QCheckBox>
#include <QStringDecoder>

using onde::Dialogues;
using Genre = onde::Dialogues::Genre;

namespace {
QByteArray Contenu(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    return fichier.readAll();
}

bool EstUtf8SansBom(const QByteArray& octets) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(octets);
    return !utf8.hasError() && !octets.startsWith("\xEF\xBB\xBF");
}

// The state of the run button while each message is on screen.
struct EtatPendantMessages {
    QStringList legendes;
    QList<bool> actifs;
    void suivre(QPushButton* bouton) {
        Dialogues::PendantAffichage([this, bouton](const Dialogues::Trace&) {
            legendes << bouton->text();
            actifs << bouton->isEnabled();
        });
    }
};
} // namespace

class TestLancement : public QObject {
    Q_OBJECT

private slots:
    void carnetUnique_bilanEtFichier_data();
    void carnetUnique_bilanEtFichier();
    void tailleDuCarnet_aucunChoixDonneUnCarnetMinimal_data();
    void tailleDuCarnet_aucunChoixDonneUnCarnetMinimal();
    void tousSansMel_secondMessage();
    void parClasse_carnetsDansLeDossierChoisi();
    void extractionInconnue_leTraitementLeDit();
    void echec_boiteDErreurEtBoutonRendu();
};

void TestLancement::carnetUnique_bilanEtFichier_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("garderSansMel");
    QTest::addColumn<QString>("carnet");
    QTest::addColumn<QString>("bilan");
    QTest::newRow("LDIF") << 0 << false << "responsables.ldif"
                          << "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél "
                             "importées dans le carnet d'adresses.\n1 fiche(s) sans mél non pas "
                             "été conservée(s).";
    QTest::newRow("VCF, sans mél gardés")
        << 1 << true << "responsables.vcf"
        << "Traitement terminé.\n\n3 contacts trouvés : \n2 fiche(s) avec mél importées dans le "
           "carnet d'adresses.\n1 fiche(s) sans mél ont également été ajoutée(s) !";
}

void TestLancement::carnetUnique_bilanEtFichier() {
    QFETCH(int, format);
    QFETCH(bool, garderSansMel);
    QFETCH(QString, carnet);
    QFETCH(QString, bilan);
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("responsables.csv"));
    if (format == 1)
        QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    if (garderSansMel)
        QTest::mouseClick(t.controle("contact_sans_mél"), Qt::LeftButton);
    t.oublierBoites();
    EtatPendantMessages pendant;
    pendant.suivre(t.controle<QPushButton>("Btn_lancer"));

    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);

    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].titre, onde::TitreApplication());
    QCOMPARE(messages[0].texte, bilan);
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    // The caption is back before the summary; the button stays off until it is closed.
    QCOMPARE(pendant.legendes, QStringList{QStringLiteral("Lancer le traitement")});
    QCOMPARE(pendant.actifs, QList<bool>{false});
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->text(), QStringLiteral("Lancer le traitement"));
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->cursor().shape(), Qt::ArrowCursor);

    // The bare book name went beside the extraction, in UTF-8.
    const QByteArray octets = Contenu(t.chemin(carnet));
    QVERIFY(!octets.isEmpty());
    QVERIFY(EstUtf8SansBom(octets));
    QVERIFY(octets.contains(QStringLiteral("Gérard").toUtf8()));
    QCOMPARE(octets.contains("BERNARD"), garderSansMel);
    // The run wrote these back into the window.
    QCOMPARE(f.etat().outDir, QDir::currentPath());
    QCOMPARE(f.etat().séparateur, QStringLiteral(";"));
    QCOMPARE(f.etat().extension, format == 0 ? QStringLiteral(".ldif") : QStringLiteral(".vcf"));
    if (format == 1)
        QVERIFY(QFileInfo::exists(t.chemin(QStringLiteral("VCards/MARTIN Hélène.vcf"))));
}

void TestLancement::tailleDuCarnet_aucunChoixDonneUnCarnetMinimal_data() {
    QTest::addColumn<int>("taille");
    QTest::addColumn<bool>("complet");
    QTest::newRow("Complet") << 0 << true;
    QTest::newRow("Minimal") << 1 << false;
    QTest::newRow("aucun choix") << -1 << false;
}

void TestLancement::tailleDuCarnet_aucunChoixDonneUnCarnetMinimal() {
    QFETCH(int, taille);
    QFETCH(bool, complet);
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    t.controle<onde::GroupeRadio>("Type_Carnet")->SetItemIndex(taille);
    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);
    const QByteArray octets = Contenu(t.chemin(QStringLiteral("responsables.ldif")));
    QVERIFY(octets.contains("dn: cn="));
    QCOMPARE(octets.contains("\r\nmobile: "), complet);
}

void TestLancement::tousSansMel_secondMessage() {
    FenetreDeTest t;
    // Only the contact without e-mail.
    QFile source(t.chemin(QStringLiteral("sans_mel.csv")));
    const QList<QByteArray> lignes =
        Contenu(QStringLiteral(ONDE_TEST_DATA "/ui/responsables.csv")).split('\n');
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(lignes[0] + '\n' + lignes[3] + '\n');
    source.close();
    t.choisirExtraction(source.fileName());
    t.oublierBoites();
    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);
    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].texte,
             QStringLiteral("Traitement terminé.\n\n1 contacts trouvés : \n0 fiche(s) avec mél "
                            "importées dans le carnet d'adresses.\n1 fiche(s) sans mél non pas été "
                            "conservée(s)."));
    QCOMPARE(messages[1].texte,
             QStringLiteral("La recherche des méls semble plutôt infructueuse.\nVous pouvez quand "
                            "même obtenir une liste en cochant l'option \"Garder les contacts sans "
                            "mél\" !"));
}

void TestLancement::parClasse_carnetsDansLeDossierChoisi() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    const QString carnets = t.chemin(QStringLiteral("carnets"));
    Dialogues::ProchainChemin(carnets);
    Dialogues::ProchaineReponse(true);
    QTest::mouseClick(t.controle("BtnExport"), Qt::LeftButton);
    t.oublierBoites();

    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    const auto messages = t.boites(Genre::Simple);
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages[0].texte, QStringLiteral("Traitement terminé.\n\n2 contacts trouvés : tous "
                                               "les contacts ont une adresse électronique."));
    QVERIFY(!QDir(carnets).entryList({QStringLiteral("*.ldif")}, QDir::Files).isEmpty());
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
}

void TestLancement::extractionInconnue_leTraitementLeDit() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    t.choisirExtraction(t.copie("inconnue.csv"));
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
    t.oublierBoites();
    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);
    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].texte,
             QStringLiteral("Type d'extraction non reconnu : vérifiez si votre fichier n'est pas "
                            "endommagé.\nNe l'ouvrez pas non plus après extraction !"));
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
}

void TestLancement::echec_boiteDErreurEtBoutonRendu() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    const QString source = t.copie("responsables.csv");
    t.choisirExtraction(source);
    // A folder where the book should go: it cannot be created.
    QVERIFY(QDir().mkpath(t.chemin(QStringLiteral("responsables.ldif"))));
    t.oublierBoites();
    QTest::mouseClick(t.controle("Btn_lancer"), Qt::LeftButton);
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].titre, onde::TitreApplication());
    // The box adds a full stop after a message ending in a letter.
    QCOMPARE(erreurs[0].texte,
             QStringLiteral("Erreur à l'encodage du fichier ") + source + QLatin1Char('.'));
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->text(), QStringLiteral("Lancer le traitement"));
    QVERIFY(f.isVisible());
}

QTEST_MAIN(TestLancement)
#include "test_lancement.moc"
