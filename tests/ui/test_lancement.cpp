// Runs started from the window: what the user reads and what lands on disk.
#include "aide_fenetre.h"
#include "books/outlook.h"
#include "pilotage/identite.h"

#include "disques.h"
#include "platform/fichier_ini.h"
#include "platform/fichier_texte.h"
#include <QCheckBox>
#include <QDirIterator>
#include <QMap>
#include <QStatusBar>
#include <QStringDecoder>
#include <optional>

using onde::Dialogues;
using Genre = onde::Dialogues::Genre;

namespace {
QByteArray Contenu(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    return fichier.readAll();
}

// Every file under `dossier`, hidden ones too, with its bytes.
QMap<QString, QByteArray> Etat(const QString& dossier) {
    QMap<QString, QByteArray> fichiers;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        fichiers.insert(QDir(dossier).relativeFilePath(chemin), Contenu(chemin));
    }
    return fichiers;
}

// The rows of `fixture` many times over: a district's file, long enough for a stop.
QString GrandeExtraction(FenetreDeTest& t, const char* fixture, int fois) {
    const QString chemin = t.copie(fixture);
    QByteArray octets = Contenu(chemin);
    const qsizetype entete = octets.indexOf('\n') + 1;
    const QByteArray lignes = octets.mid(entete);
    octets.reserve(entete + lignes.size() * fois);
    for (int i = 1; i < fois; ++i)
        octets += lignes;
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        qFatal("extraction non écrite");
    return chemin;
}

// An extraction `nom` beside the others made of some lines of the responsables fixture.
QString LignesDuFixture(FenetreDeTest& t, const char* nom, std::initializer_list<int> numeros) {
    const QList<QByteArray> lignes =
        Contenu(QStringLiteral(ONDE_TEST_DATA "/ui/responsables.csv")).split('\n');
    QByteArray octets;
    for (const int numero : numeros)
        octets += lignes[numero] + '\n';
    const QString chemin = t.chemin(QString::fromUtf8(nom));
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        qFatal("extraction non écrite");
    return chemin;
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
    void aucunContact_leCarnetResteEtLesDetailsLeDisent();
    void parClasse_carnetsDansLeDossierChoisi();
    void extractionInconnue_leTraitementLeDit();
    void echec_boiteDErreurEtBoutonRendu();
    void echec_laCauseDansLesDetails_data();
    void echec_laCauseDansLesDetails();
    void depotPendantLeRun_refuseEtCarnetAuBonEndroit();
    void carnetChoisi_restedansSonDossier_data();
    void carnetChoisi_restedansSonDossier();
    void fichesVCard_aCoteDuCarnetPasDansUnAncienDossierDeClasses();
    void dossierDeLExtraction_retenuEtEnregistre();
    void unContactParParent_listeSansMelEnregistreeACoteDuCarnet();
    void listeSansMelImpossible_erreurApresLeBilan();
    void parClasse_barreNommeLeDossierEtListeRefuseeSurUnCarnet();
    void fichesDeClasse_pdfACoteDesCarnets();
    void contactsOutlook_laCibleChoisieDansLeDialogue_data();
    void contactsOutlook_laCibleChoisieDansLeDialogue();
    void contactsOutlook_nomRefuse_leDialogueRevient();
    void contactsOutlook_lettresPerduesNommees();
    void listeSansMel_formatSelonLExtension_data();
    void listeSansMel_formatSelonLExtension();
    void listeSansMelRefusee_leDialogueRevient_data();
    void listeSansMelRefusee_leDialogueRevient();
    void bilan_fichesVidesDansLesDetails_data();
    void bilan_fichesVidesDansLesDetails();
    void annulation_rienNeChange_data();
    void annulation_rienNeChange();
    void fermeture_pendantLeTravail_attendSaFin();
};

void TestLancement::carnetUnique_bilanEtFichier_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("garderSansMél");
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
    QFETCH(bool, garderSansMél);
    QFETCH(QString, carnet);
    QFETCH(QString, bilan);
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("responsables.csv"));
    if (format == 1)
        QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    if (garderSansMél)
        QTest::mouseClick(t.controle("contact_sans_mél"), Qt::LeftButton);
    t.oublierBoites();
    EtatPendantMessages pendant;
    pendant.suivre(t.controle<QPushButton>("Btn_lancer"));
    Dialogues::ProchaineReponse(false); // the list is read, not saved

    t.lancer();

    // one contact lacks an e-mail: the summary names it in its details
    QVERIFY(t.boites(Genre::Simple).isEmpty());
    const auto messages = t.boites(Genre::Bilan);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].titre, onde::TitreApplication());
    QCOMPARE(messages[0].texte, bilan);
    QCOMPARE(messages[0].details,
             QStringLiteral("BERNARD Luc (M.) — enfant(s) : BERNARD Noé (CE1 B) *   () *   () — "
                            "classe : CE1 B — aucun téléphone"));
    QVERIFY(t.boites(Genre::Enregistrer).isEmpty());
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    // The caption is back before the summary; the button stays off until it is closed.
    QCOMPARE(pendant.legendes, QStringList{QStringLiteral("&Lancer le traitement")});
    QCOMPARE(pendant.actifs, QList<bool>{false});
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->text(),
             QStringLiteral("&Lancer le traitement"));
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->cursor().shape(), Qt::ArrowCursor);

    // The bare book name went beside the extraction, in UTF-8.
    const QByteArray octets = Contenu(t.chemin(carnet));
    QVERIFY(!octets.isEmpty());
    QVERIFY(EstUtf8SansBom(octets));
    QVERIFY(octets.contains(QStringLiteral("Gérard").toUtf8()));
    QCOMPARE(octets.contains("BERNARD"), garderSansMél);
    // The run wrote these back into the window.
    QCOMPARE(f.choix().etat().outDir, QDir::toNativeSeparators(t.dossier().path()));
    QCOMPARE(f.choix().etat().séparateur, QStringLiteral(";"));
    QCOMPARE(f.choix().etat().extension,
             format == 0 ? QStringLiteral(".ldif") : QStringLiteral(".vcf"));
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
    t.lancer();
    const QByteArray octets = Contenu(t.chemin(QStringLiteral("responsables.ldif")));
    QVERIFY(octets.contains("dn: cn="));
    QCOMPARE(octets.contains("\r\nmobile: "), complet);
}

void TestLancement::tousSansMel_secondMessage() {
    FenetreDeTest t;
    // Only the contact without e-mail.
    t.choisirExtraction(LignesDuFixture(t, "sans_mel.csv", {0, 3}));
    t.oublierBoites();
    Dialogues::ProchaineReponse(false);
    t.lancer();
    const auto messages = t.boites(Genre::Bilan) + t.boites(Genre::Simple);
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

// An extraction whose filters matched nobody: the book of last time stays as it was, no
// backup is made, and the message's details say so.
void TestLancement::aucunContact_leCarnetResteEtLesDetailsLeDisent() {
    FenetreDeTest t;
    // the header alone
    t.choisirExtraction(LignesDuFixture(t, "eleves.csv", {0}));
    QTest::mouseClick(t.controle("chkCopie"), Qt::LeftButton);
    // the book proposed beside the extraction
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("eleves.ldif"));
    const QString carnet = t.chemin(QStringLiteral("eleves.ldif"));
    {
        QFile ancien(carnet);
        QVERIFY(ancien.open(QIODevice::WriteOnly));
        ancien.write("dn: cn=Ancien\r\n");
    }
    const QMap<QString, QByteArray> avant = Etat(t.dossier().path());
    t.oublierBoites();

    t.lancer();

    QCOMPARE(Etat(t.dossier().path()), avant);
    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].texte, QStringLiteral("Traitement terminé.\nAucun contact trouvé !!!)\n"
                                               "Vérifiez votre extraction !"));
    QCOMPARE(messages[0].details, QStringLiteral("Le carnet « %1 » a été laissé tel qu'il était.")
                                      .arg(QDir::toNativeSeparators(carnet)));
    QVERIFY(t.boites(Genre::Bilan).isEmpty());
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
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

    t.lancer();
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
    t.lancer();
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
    t.lancer();
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].titre, onde::TitreApplication());
    // The box adds a full stop after a message ending in a letter.
    QCOMPARE(erreurs[0].texte,
             QStringLiteral("Erreur à l'encodage du fichier ") + source + QLatin1Char('.'));
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->text(),
             QStringLiteral("&Lancer le traitement"));
    QVERIFY(f.isVisible());
    // what lay under it, in the box's details
    QCOMPARE(erreurs[0].details,
             QStringLiteral("Impossible d'écrire dans le fichier « %1 » : un dossier porte ce nom.")
                 .arg(t.chemin(QStringLiteral("responsables.ldif"))));
}

// The book's folder is gone or cannot be written, or the disk is full: the box says why
// in its details.
void TestLancement::echec_laCauseDansLesDetails_data() {
    QTest::addColumn<int>("panne");
    QTest::addColumn<QString>("cause");
    QTest::newRow("dossier absent")
        << 0 << QStringLiteral("Impossible de créer le fichier « %1 » : le dossier n'existe pas.");
    QTest::newRow("dossier en lecture seule")
        << 1
        << QStringLiteral(
               "Impossible de créer le fichier « %1 » : le disque est en lecture seule.");
    QTest::newRow("disque plein")
        << 2 << QStringLiteral("Impossible d'écrire dans le fichier « %1 » : le disque est plein.");
}

void TestLancement::echec_laCauseDansLesDetails() {
    QFETCH(int, panne);
    QFETCH(QString, cause);
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    const QString dossier = t.chemin(QStringLiteral("carnets"));
    const QString carnet = QDir::toNativeSeparators(dossier + QStringLiteral("/ecole.ldif"));
    QVERIFY(QDir().mkpath(dossier));
    t.definirCarnet(carnet);
    std::unique_ptr<onde::essai::DossierLectureSeule> protection;
    std::optional<onde::PanneEcriture> disquePlein;
    if (panne == 0) {
        QVERIFY(QDir(dossier).removeRecursively());
    } else if (panne == 1) {
        protection = std::make_unique<onde::essai::DossierLectureSeule>(dossier);
        if (!protection->ok())
            QSKIP("montage en lecture seule refusé (il faut être root)");
    } else {
        disquePlein.emplace(0);
    }
    t.oublierBoites();
    t.lancer();
    disquePlein.reset();
    protection.reset();
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].details, cause.arg(carnet));
}

// A file dropped while a run works moves nothing: the run keeps its extraction and its
// folder, the controls stay off until its end, and the status bar says why.
void TestLancement::depotPendantLeRun_refuseEtCarnetAuBonEndroit() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    const QString source = t.copie("responsables.csv");
    t.choisirExtraction(source);
    const QString ailleurs = t.copie("repartis.csv", QStringLiteral("ailleurs/repartis.csv"));
    const QString autreCarnet = t.chemin(QStringLiteral("ailleurs/responsables.ldif"));
    QFile autre(autreCarnet);
    QVERIFY(autre.open(QIODevice::WriteOnly));
    autre.write("un autre carnet\r\n");
    autre.close();
    t.oublierBoites();
    Dialogues::ProchaineReponse(false);

    QSignalSpy fin(&f, &TConvertisseur::TraitementTermine);
    QTest::mouseClick(t.controle<QPushButton>("Btn_lancer"), Qt::LeftButton);
    QVERIFY(f.traitementEnCours());
    QVERIFY(!f.DeposerFichier(ailleurs));
    QCOMPARE(t.controle<QLineEdit>("FSource")->text(), source);
    for (const char* nom : {"BtnImport", "BtnExport", "contact_sans_mél", "Chk_ListeDiff"})
        QVERIFY2(!t.controle(nom)->isEnabled(), nom);
    QVERIFY(t.controle<QStatusBar>("StatusBar1")
                ->currentMessage()
                .contains(QStringLiteral("traitement est en cours")));
    QVERIFY(fin.wait(60000));

    QVERIFY(QFileInfo::exists(t.chemin(QStringLiteral("responsables.ldif"))));
    QCOMPARE(Contenu(autreCarnet), QByteArray("un autre carnet\r\n"));
    QCOMPARE(QDir(t.chemin(QStringLiteral("ailleurs"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("repartis.csv"), QStringLiteral("responsables.ldif")}));
    QVERIFY(t.controle("BtnImport")->isEnabled());
    QCOMPARE(t.controle<QLineEdit>("FSource")->text(), source);
}

// The book goes to the folder chosen in the book dialog, whichever way its name changes
// afterwards, its cards beside it; the status bar says where until the next action.
void TestLancement::carnetChoisi_restedansSonDossier_data() {
    QTest::addColumn<int>("formatAvant");
    QTest::addColumn<QString>("choisi");
    QTest::addColumn<int>("formatApres"); // clicked after the dialog; -1 for none
    QTest::addColumn<QString>("carnet");
    QTest::newRow("VCF confirmé en LDIF") << 0 << "out2/ecole.vcf" << -1 << "out2/ecole.vcf";
    QTest::newRow("LDIF puis VCF") << 0 << "out5/gros.ldif" << 1 << "out5/gros.vcf";
    QTest::newRow("VCF puis LDIF") << 1 << "out6/petit.vcf" << 0 << "out6/petit.ldif";
}

void TestLancement::carnetChoisi_restedansSonDossier() {
    QFETCH(int, formatAvant);
    QFETCH(QString, choisi);
    QFETCH(int, formatApres);
    QFETCH(QString, carnet);
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv", QStringLiteral("source/responsables.csv")));
    if (formatAvant == 1)
        QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    QVERIFY(QDir().mkpath(QFileInfo(t.chemin(choisi)).path()));
    t.definirCarnet(t.chemin(choisi));
    if (formatApres >= 0)
        QTest::mouseClick(t.controle(formatApres == 0 ? "Extensions0" : "Extensions1"),
                          Qt::LeftButton);
    t.lancer();

    QVERIFY(QFileInfo::exists(t.chemin(carnet)));
    const bool vcard = carnet.endsWith(QStringLiteral(".vcf"));
    const QString dossier = QFileInfo(t.chemin(carnet)).path();
    QCOMPARE(QFileInfo::exists(QDir(dossier).filePath(QStringLiteral("VCards"))), vcard);
    // nothing beside the extraction
    QCOMPARE(QDir(t.chemin(QStringLiteral("source")))
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("responsables.csv")});
    auto* barre = t.controle<QStatusBar>("StatusBar1");
    QString attendu = QStringLiteral("Carnet enregistré : ") + t.chemin(carnet);
    if (vcard)
        attendu += QStringLiteral(" ; fiches dans ") +
                   QDir::toNativeSeparators(QDir(dossier).filePath("VCards"));
    QCOMPARE(barre->currentMessage(), attendu);
    // the next action takes it away
    QTest::mouseClick(t.controle("Extensions0"), Qt::LeftButton);
    QCOMPARE(barre->currentMessage(), QString());
}

void TestLancement::fichesVCard_aCoteDuCarnetPasDansUnAncienDossierDeClasses() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    const QString classes = t.chemin(QStringLiteral("classes"));
    QVERIFY(QDir().mkpath(classes));
    t.definirCarnet(classes);
    t.lancer();
    QVERIFY(QFileInfo(QDir(classes).filePath(QStringLiteral("VCards"))).isDir());
    QVERIFY(QDir(QDir(classes).filePath(QStringLiteral("VCards"))).removeRecursively());

    // one book now, in a folder of its own: its cards go beside it
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    const QString unique = t.chemin(QStringLiteral("unique/tous.vcf"));
    QVERIFY(QDir().mkpath(QFileInfo(unique).path()));
    t.definirCarnet(unique);
    t.lancer();
    QVERIFY(QFileInfo::exists(unique));
    QVERIFY(QFileInfo(t.chemin(QStringLiteral("unique/VCards"))).isDir());
    QVERIFY(!QFileInfo::exists(QDir(classes).filePath(QStringLiteral("VCards"))));
}

// The extraction dialog opens where the last extraction was found, also at the next start.
void TestLancement::dossierDeLExtraction_retenuEtEnregistre() {
    FenetreDeTest t;
    const QString extraction =
        t.copie("responsables.csv", QStringLiteral("annee/responsables.csv"));
    t.choisirExtraction(extraction);
    QCOMPARE(t.fenetre().choix().etat().inDir, t.chemin(QStringLiteral("annee")));
    t.oublierBoites();
    t.choisirExtraction(QString()); // the dialog, cancelled
    QCOMPARE(t.boites(Genre::Ouvrir).value(0).dossier, t.chemin(QStringLiteral("annee")));
    QTest::mouseClick(t.controle("Btn_Quitter"), Qt::LeftButton);
    const onde::FichierIni ini(t.chemin(QStringLiteral("convertisseur.ini")));
    QCOMPARE(ini.lireTexte(u"Convertisseur", u"Dossier entrée", QString()),
             t.chemin(QStringLiteral("annee")));
}

void TestLancement::unContactParParent_listeSansMelEnregistreeACoteDuCarnet() {
    FenetreDeTest t;
    t.choisirExtraction(
        t.copie(QStringLiteral("../conversion/fratries.csv"), QStringLiteral("fratries.csv")));
    QVERIFY(QDir().mkpath(t.chemin(QStringLiteral("carnets"))));
    t.definirCarnet(t.chemin(QStringLiteral("carnets/fratries.ldif")));
    auto* regrouper = t.controle<QCheckBox>("chkRegrouper");
    auto* nomEnfant = t.controle<QCheckBox>("chkPatronymeEnfant");
    QTest::mouseClick(regrouper, Qt::LeftButton);
    QVERIFY(regrouper->isChecked());
    QVERIFY(!nomEnfant->isEnabled());
    t.oublierBoites();
    Dialogues::ProchaineReponse(true);
    Dialogues::ProchainChemin(t.chemin(QStringLiteral("carnets/sans_mel.csv")));

    t.lancer();

    const auto bilans = t.boites(Genre::Bilan);
    QCOMPARE(bilans.size(), 1);
    QCOMPARE(bilans[0].texte,
             QStringLiteral("Traitement terminé.\n\n9 contacts trouvés : \n5 fiche(s) avec mél "
                            "importées dans le carnet d'adresses.\n4 fiche(s) sans mél non pas été "
                            "conservée(s).\n2 contact(s) regroupé(s) avec celui du même parent."));
    // two contacts without e-mail, then the records of pupils with one responsable only
    const QStringList details = bilans[0].details.split(QStringLiteral("\n\n"));
    QCOMPARE(details.size(), 2);
    QCOMPARE(details[0].split(u'\n').size(), 2);
    QCOMPARE(details[1],
             QStringLiteral("5 fiche(s) sans nom, sans prénom et sans mél ignorée(s)."));
    QVERIFY(bilans[0].details.startsWith(
        QStringLiteral("FAURE Nadia — enfant(s) : FAURE Lina (CP A) * FAURE Noé (CP A) — classe : "
                       "CP A — tél. 0623456789\n")));
    // proposed beside the book, under its own name
    const auto enregistrer = t.boites(Genre::Enregistrer);
    QCOMPARE(enregistrer.size(), 1);
    QCOMPARE(enregistrer[0].dossier, QDir::toNativeSeparators(t.chemin(QStringLiteral("carnets"))));
    QCOMPARE(enregistrer[0].nom, QStringLiteral("sans_mel.xlsx"));
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QCOMPARE(
        Contenu(t.chemin(QStringLiteral("carnets/sans_mel.csv"))),
        Contenu(QStringLiteral(ONDE_TEST_DATA "/conversion/fratries/regroupes_ldif/sans_mel.csv")));
    // the options come back as they were: the other box still off
    QVERIFY(regrouper->isEnabled());
    QVERIFY(!nomEnfant->isEnabled());
    QTest::mouseClick(regrouper, Qt::LeftButton);
    QVERIFY(nomEnfant->isEnabled());
    QTest::mouseClick(nomEnfant, Qt::LeftButton);
    QVERIFY(!regrouper->isEnabled());
}

void TestLancement::listeSansMelImpossible_erreurApresLeBilan() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    t.oublierBoites();
    Dialogues::ProchaineReponse(true);
    Dialogues::ProchainChemin(t.chemin(QStringLiteral("absent/sans_mel.csv")));

    t.lancer();

    const auto& journal = Dialogues::Journal();
    QCOMPARE(journal.size(), 3);
    QCOMPARE(journal[0].genre, Genre::Bilan);
    QCOMPARE(journal[1].genre, Genre::Enregistrer);
    QCOMPARE(journal[2].genre, Genre::Erreur);
    QVERIFY(journal[2].texte.startsWith(
        QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n")));
    QVERIFY(!QFileInfo::exists(t.chemin(QStringLiteral("absent"))));
    // the book is written all the same
    QVERIFY(Contenu(t.chemin(QStringLiteral("responsables.ldif"))).contains("dn: cn="));
}

// One book per class with a book's name still in the Carnet box: the books go beside the
// extraction, the status bar names that folder, and the list may not replace a class book.
void TestLancement::parClasse_barreNommeLeDossierEtListeRefuseeSurUnCarnet() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("../conversion/fratries.csv", QStringLiteral("fratries.csv")));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("fratries.ldif"));
    const QString carnetCP = t.chemin(QStringLiteral("CP A.ldif"));
    t.oublierBoites();
    Dialogues::ProchaineReponse(true);
    Dialogues::ProchainChemin(carnetCP);
    Dialogues::ProchainChemin(QString()); // the dialog, back, is cancelled

    t.lancer();

    QCOMPARE(t.controle<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Carnets enregistrés dans ") +
                 QDir::toNativeSeparators(t.dossier().path()));
    const QByteArray livreCP = Contenu(carnetCP);
    QVERIFY(livreCP.startsWith("dn: cn="));
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].texte,
             QStringLiteral("La liste des contacts sans mél ne peut remplacer ni l'extraction, ni "
                            "le carnet : choisissez un autre nom."));
    QCOMPARE(t.boites(Genre::Enregistrer).size(), 2);
    QCOMPARE(Contenu(carnetCP), livreCP);
}

void TestLancement::listeSansMel_formatSelonLExtension_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QByteArray>("debut"); // of the file written; empty: none, and a box
    QTest::newRow("classeur") << QStringLiteral("sans_mel.xlsx") << QByteArray("PK\x03\x04");
    QTest::newRow("classeur, extension en capitales")
        << QStringLiteral("Liste.XLSX") << QByteArray("PK\x03\x04");
    QTest::newRow("csv") << QStringLiteral("liste.csv") << QByteArray("\xEF\xBB\xBFNom;");
    QTest::newRow("autre extension") << QStringLiteral("liste.ods") << QByteArray();
}

void TestLancement::listeSansMel_formatSelonLExtension() {
    QFETCH(QString, nom);
    QFETCH(QByteArray, debut);
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    t.oublierBoites();
    Dialogues::ProchaineReponse(true);
    Dialogues::ProchainChemin(t.chemin(nom));
    if (debut.isEmpty())
        Dialogues::ProchainChemin(QString()); // the dialog, back, is cancelled

    t.lancer();

    // the workbook first, the CSV next, as the dialog offers them
    const auto enregistrer = t.boites(Genre::Enregistrer);
    QCOMPARE(enregistrer.size(), debut.isEmpty() ? 2 : 1);
    QCOMPARE(enregistrer[0].texte,
             QStringLiteral("Classeur (*.xlsx)|*.xlsx|Liste pour tableur (*.csv)|*.csv|Tous les "
                            "fichiers (*.*)|*.*"));
    QCOMPARE(enregistrer[0].indexFiltre, 1);
    QCOMPARE(enregistrer[0].extensionParDefaut, QStringLiteral("xlsx"));
    QCOMPARE(enregistrer[0].nom, QStringLiteral("sans_mel.xlsx"));
    const auto erreurs = t.boites(Genre::Erreur);
    if (debut.isEmpty()) {
        QCOMPARE(erreurs.size(), 1);
        QCOMPARE(erreurs[0].texte,
                 QStringLiteral("La liste des contacts sans mél doit être un fichier .csv ou "
                                ".xlsx : « %1 ».")
                     .arg(QDir::toNativeSeparators(t.chemin(nom))));
        QVERIFY(!QFileInfo::exists(t.chemin(nom)));
    } else {
        QVERIFY(erreurs.isEmpty());
        QVERIFY(Contenu(t.chemin(nom)).startsWith(debut));
    }
}

// A name refused for the list (the extraction, the book, another extension, a file the user
// will not replace) brings the dialog back on that name, until a good name or Cancel.
void TestLancement::listeSansMelRefusee_leDialogueRevient_data() {
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<QString>("ensuite"); // the second answer; empty: Cancel
    QTest::addColumn<QString>("refus");   // what the user is told of the first; empty: asked
    const QString carnet = QStringLiteral(
        "La liste des contacts sans mél ne peut remplacer ni l'extraction, ni le carnet : "
        "choisissez un autre nom.");
    const QString extension = QStringLiteral(
        "La liste des contacts sans mél doit être un fichier .csv ou .xlsx : « %1 ».");
    QTest::newRow("le carnet, puis un bon nom") << "responsables.ldif"
                                                << "sans_mel.xlsx" << carnet;
    QTest::newRow("le carnet, puis Annuler") << "responsables.ldif"
                                             << "" << carnet;
    QTest::newRow("l'extraction, puis un bon nom") << "responsables.csv"
                                                   << "liste.csv" << carnet;
    QTest::newRow("l'extraction, puis Annuler") << "responsables.csv"
                                                << "" << carnet;
    QTest::newRow("une autre extension, puis un bon nom") << "liste.ods"
                                                          << "liste.xlsx" << extension;
    QTest::newRow("une autre extension, puis Annuler") << "liste.ods"
                                                       << "" << extension;
    QTest::newRow("remplacement refusé, puis un bon nom") << "ancienne.xlsx"
                                                          << "sans_mel.xlsx"
                                                          << "";
    QTest::newRow("remplacement refusé, puis Annuler") << "ancienne.xlsx"
                                                       << ""
                                                       << "";
}

void TestLancement::listeSansMelRefusee_leDialogueRevient() {
    QFETCH(QString, refuse);
    QFETCH(QString, ensuite);
    QFETCH(QString, refus);
    FenetreDeTest t;
    const QString extraction = t.copie("responsables.csv");
    t.choisirExtraction(extraction);
    if (refus.isEmpty()) {
        QFile ancienne(t.chemin(refuse));
        QVERIFY(ancienne.open(QIODevice::WriteOnly));
        ancienne.write("une liste d'avant\r\n");
    }
    QDir dossier(t.dossier().path());
    QStringList attendus = dossier.entryList(QDir::Files | QDir::Hidden);
    attendus << QStringLiteral("responsables.ldif");
    if (!ensuite.isEmpty())
        attendus << ensuite;
    attendus.sort();
    t.oublierBoites();
    Dialogues::ProchaineReponse(true); // the summary: save the list
    Dialogues::ProchainChemin(t.chemin(refuse));
    if (refus.isEmpty())
        Dialogues::ProchaineReponse(false); // not replaced
    Dialogues::ProchainChemin(ensuite.isEmpty() ? QString() : t.chemin(ensuite));

    t.lancer();

    QList<Genre> genres;
    for (const auto& trace : Dialogues::Journal())
        genres << trace.genre;
    QCOMPARE(genres,
             (QList<Genre>{Genre::Bilan, Genre::Enregistrer,
                           refus.isEmpty() ? Genre::Question : Genre::Erreur, Genre::Enregistrer}));
    if (!refus.isEmpty())
        QCOMPARE(Dialogues::Journal()[2].texte,
                 refus.contains(u"%1") ? refus.arg(t.chemin(refuse)) : refus);
    // back where the name was typed, on that name, the list's kind kept
    const auto enregistrer = t.boites(Genre::Enregistrer);
    QCOMPARE(enregistrer[1].dossier, QDir::toNativeSeparators(t.dossier().path()));
    QCOMPARE(enregistrer[1].nom, refuse);
    QCOMPARE(enregistrer[1].texte, enregistrer[0].texte);
    QCOMPARE(enregistrer[1].extensionParDefaut, QStringLiteral("xlsx"));

    dossier.refresh();
    QCOMPARE(dossier.entryList(QDir::Files | QDir::Hidden), attendus);
    QCOMPARE(Contenu(extraction), Contenu(QStringLiteral(ONDE_TEST_DATA "/ui/responsables.csv")));
    QVERIFY(Contenu(t.chemin(QStringLiteral("responsables.ldif"))).startsWith("dn: cn="));
    if (refus.isEmpty())
        QCOMPARE(Contenu(t.chemin(refuse)), QByteArray("une liste d'avant\r\n"));
    if (!ensuite.isEmpty())
        QVERIFY(Contenu(t.chemin(ensuite))
                    .startsWith(ensuite.endsWith(QStringLiteral(".csv"))
                                    ? QByteArray("\xEF\xBB\xBFNom;")
                                    : QByteArray("PK\x03\x04")));
}

// Records with no name, no first name and no e-mail are no contacts: the summary's details
// say how many were left out, when there are some; the summary itself stays as it was.
void TestLancement::bilan_fichesVidesDansLesDetails_data() {
    QTest::addColumn<QString>("extraction");
    QTest::addColumn<bool>("garderSansMél");
    QTest::addColumn<QString>("bilan");
    QTest::addColumn<int>("sansMél");   // lines of the list of contacts without e-mail
    QTest::addColumn<QString>("vides"); // the details' last part; empty: none
    QTest::newRow("l'exemple, 5 fiches vides")
        << QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv") << true
        << "Traitement terminé.\n\n55 contacts trouvés : \n48 fiche(s) avec mél importées dans le "
           "carnet d'adresses.\n7 fiche(s) sans mél ont également été ajoutée(s) !"
        << 7 << "5 fiche(s) sans nom, sans prénom et sans mél ignorée(s).";
    QTest::newRow("tous avec un mél, 2 fiches vides")
        << QStringLiteral(ONDE_TEST_DATA "/ui/repartis_blancs.csv") << false
        << "Traitement terminé.\n\n4 contacts trouvés : tous les contacts ont une adresse "
           "électronique."
        << 0 << "2 fiche(s) sans nom, sans prénom et sans mél ignorée(s).";
    QTest::newRow("aucune fiche vide")
        << QStringLiteral(ONDE_TEST_DATA "/ui/repartis.csv") << false
        << "Traitement terminé.\n\n2 contacts trouvés : tous les contacts ont une adresse "
           "électronique."
        << 0 << "";
}

void TestLancement::bilan_fichesVidesDansLesDetails() {
    QFETCH(QString, extraction);
    QFETCH(bool, garderSansMél);
    QFETCH(QString, bilan);
    QFETCH(int, sansMél);
    QFETCH(QString, vides);
    FenetreDeTest t;
    const QString copie = t.chemin(QFileInfo(extraction).fileName());
    QVERIFY(QFile::copy(extraction, copie));
    t.choisirExtraction(copie);
    if (garderSansMél)
        QTest::mouseClick(t.controle("contact_sans_mél"), Qt::LeftButton);
    t.oublierBoites();
    Dialogues::ProchaineReponse(false); // the list, if any, is read, not saved

    t.lancer();

    // the summary with a list to save when there is one, a plain box otherwise
    const auto bilans = t.boites(sansMél > 0 ? Genre::Bilan : Genre::Simple);
    QCOMPARE(bilans.size(), 1);
    QCOMPARE(bilans[0].texte, bilan);
    // the list of contacts without e-mail, then the blank records left out
    const QStringList parties = bilans[0].details.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    QCOMPARE(parties.size(), int(sansMél > 0) + int(!vides.isEmpty()));
    if (sansMél > 0)
        QCOMPARE(parties.first().split(u'\n').size(), sansMél);
    if (!vides.isEmpty())
        QCOMPARE(parties.last(), vides);
}

// The class sheets of distributed pupils, proposed beside the books; other extractions
// have none.
void TestLancement::fichesDeClasse_pdfACoteDesCarnets() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    auto* fiches = t.controle<QPushButton>("BtnFiches");
    QVERIFY(fiches->isEnabled());
    t.oublierBoites();
    const QString chemin = t.chemin(QStringLiteral("fiches.pdf"));
    Dialogues::ProchainChemin(chemin);
    QSignalSpy fin(&t.fenetre(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(fiches, Qt::LeftButton);
    // drawn off the window's thread, which answers meanwhile
    QVERIFY(t.fenetre().traitementEnCours());
    QVERIFY(t.controle("BtnAnnuler")->isVisible());
    QVERIFY(!fiches->isEnabled());
    QVERIFY(fin.wait(60000));
    QVERIFY(!t.controle("BtnAnnuler")->isVisible());

    const auto enregistrer = t.boites(Genre::Enregistrer);
    QCOMPARE(enregistrer.size(), 1);
    QCOMPARE(enregistrer[0].nom, QStringLiteral("fiches_classes.pdf"));
    QCOMPARE(enregistrer[0].dossier, QDir::toNativeSeparators(t.dossier().path()));
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QVERIFY(Contenu(chemin).startsWith("%PDF-"));
    QCOMPARE(t.controle<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Fiches de classe enregistrées : ") + chemin);

    t.choisirExtraction(t.copie("responsables.csv"));
    QVERIFY(!fiches->isEnabled());
}

// The contacts for Outlook, for the Outlook picked among the dialog's file types, from the
// options shown: written off the window's thread, then where, how many and how to import.
void TestLancement::contactsOutlook_laCibleChoisieDansLeDialogue_data() {
    QTest::addColumn<int>("filtre");
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("bilan");
    QTest::newRow("Outlook (français)")
        << 1
        << QStringLiteral(
               "\"Titre\",\"Prénom\",\"Nom\",\"Rue (domicile)\",\"Ville (domicile)\",\"Code "
               "postal (domicile)\",\"Téléphone (bureau)\",\"Téléphone (domicile)\",\"Tél. "
               "mobile\",\"Catégories\",\"Adresse de messagerie\",\"Notes\"\r\n"
               "\"\",\"Marc\",\"PETIT\",\"5 allée des Pins\",\"LYON\",\"69003\",\"\",\"\","
               "\"0611223344\",\"CE1 B\",\"marc.petit@exemple.fr\",\"PETIT Jules (CE1 B)\"\r\n"
               "\"\",\"Anne\",\"DURAND\",\"5 allée des Pins\",\"LYON\",\"69003\",\"\",\"\","
               "\"\",\"CE1 B\",\"anne.durand@exemple.fr\",\"PETIT Jules (CE1 B)\"\r\n")
               .toLatin1()
        << QStringLiteral("Contacts pour Outlook (français) enregistrés : %1 (2 contacts).\n\n"
                          "Dans Outlook : Fichier › Ouvrir et exporter › Importer/Exporter › "
                          "Importer à partir d'un autre programme ou fichier › Valeurs séparées "
                          "par une virgule.");
    QTest::newRow("Outlook.com et nouvel Outlook")
        << 2
        << "\xEF\xBB\xBF" +
               QStringLiteral(
                   "Title,First Name,Last Name,Nickname,Home Street,Home City,Home Postal "
                   "Code,Business Phone,Home Phone,Mobile Phone,Categories,E-mail Address,Notes\r\n"
                   ",Marc,PETIT,PETIT Jules (CE1 B),5 allée des Pins,LYON,69003,,,0611223344,CE1 "
                   "B,marc.petit@exemple.fr,PETIT Jules (CE1 B)\r\n"
                   ",Anne,DURAND,PETIT Jules (CE1 B),5 allée des Pins,LYON,69003,,,,CE1 "
                   "B,anne.durand@exemple.fr,PETIT Jules (CE1 B)\r\n")
                   .toUtf8()
        << QStringLiteral("Contacts pour Outlook.com et nouvel Outlook enregistrés : %1 (2 "
                          "contacts).\n\nDans Outlook.com ou le nouvel Outlook : Contacts › Gérer "
                          "les contacts › Importer des contacts.");
}

void TestLancement::contactsOutlook_laCibleChoisieDansLeDialogue() {
    QFETCH(int, filtre);
    QFETCH(QByteArray, octets);
    QFETCH(QString, bilan);
    FenetreDeTest t;
    auto* outlook = t.controle<QPushButton>("BtnOutlook");
    QVERIFY(!outlook->isEnabled());
    t.choisirExtraction(t.copie("repartis.csv"));
    QVERIFY(outlook->isEnabled());
    QTest::mouseClick(t.controle("Type_Carnet0"), Qt::LeftButton); // complete
    t.oublierBoites();
    const QString chemin = t.chemin(QStringLiteral("pour_outlook.csv"));
    Dialogues::ProchainChemin(chemin);
    Dialogues::ProchainFiltre(filtre);
    QSignalSpy fin(&t.fenetre(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(outlook, Qt::LeftButton);
    QVERIFY(t.fenetre().traitementEnCours());
    QVERIFY(!outlook->isEnabled());
    QVERIFY(fin.wait(60000));
    QVERIFY(outlook->isEnabled());

    const auto enregistrer = t.boites(Genre::Enregistrer);
    QCOMPARE(enregistrer.size(), 1);
    QCOMPARE(enregistrer[0].titre, QStringLiteral("Contacts pour Outlook"));
    QCOMPARE(enregistrer[0].nom, QStringLiteral("contacts_outlook.csv"));
    QCOMPARE(enregistrer[0].dossier, QDir::toNativeSeparators(t.dossier().path()));
    QCOMPARE(enregistrer[0].texte, QStringLiteral("Outlook (français) (*.csv)|*.csv|Outlook.com et "
                                                  "nouvel Outlook (*.csv)|*.csv"));
    QCOMPARE(enregistrer[0].indexFiltre, 1);
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QCOMPARE(Contenu(chemin), octets);
    const auto bilans = t.boites(Genre::Simple);
    QCOMPARE(bilans.size(), 1);
    QCOMPARE(bilans[0].texte, bilan.arg(chemin));
    QCOMPARE(t.controle<QStatusBar>("StatusBar1")->currentMessage(),
             bilan.arg(chemin).section(QStringLiteral(".\n\n"), 0, 0));

    // the Outlook picked is proposed again
    t.oublierBoites();
    Dialogues::ProchainChemin(QString());
    QTest::mouseClick(outlook, Qt::LeftButton);
    QCOMPARE(t.boites(Genre::Enregistrer).value(0).indexFiltre, filtre);
}

// A name that would replace the extraction or a book, or that Outlook would not list: said,
// and the dialog comes back on it until the user cancels; nothing is written.
void TestLancement::contactsOutlook_nomRefuse_leDialogueRevient() {
    FenetreDeTest t;
    const QString extraction = t.copie("responsables.csv");
    t.choisirExtraction(extraction);
    const QString carnet = t.chemin(QFileInfo(t.controle<QLineEdit>("FSortie")->text()).fileName());
    const QMap<QString, QByteArray> avant = Etat(t.dossier().path());
    t.oublierBoites();
    for (const QString& chemin :
         {extraction, carnet, t.chemin(QStringLiteral("contacts.txt")), QString()})
        Dialogues::ProchainChemin(chemin);
    QTest::mouseClick(t.controle("BtnOutlook"), Qt::LeftButton);

    const auto dialogues = t.boites(Genre::Enregistrer);
    QCOMPARE(dialogues.size(), 4);
    QCOMPARE(dialogues[3].nom, QStringLiteral("contacts.txt"));
    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 3);
    const QString remplacement = QStringLiteral(
        "Les contacts pour Outlook ne peuvent remplacer ni l'extraction, ni un carnet : choisissez "
        "un autre nom.");
    QCOMPARE(erreurs[0].texte, remplacement);
    QCOMPARE(erreurs[1].texte, remplacement);
    QCOMPARE(erreurs[2].texte,
             onde::MessageExtensionOutlook(t.chemin(QStringLiteral("contacts.txt"))));
    QVERIFY(!t.fenetre().traitementEnCours());
    QCOMPARE(Etat(t.dossier().path()), avant);
}

// Polish and Vietnamese names in the file for the classic Outlook: the summary warns and
// names whose letters are lost.
void TestLancement::contactsOutlook_lettresPerduesNommees() {
    FenetreDeTest t;
    const QString extraction = t.chemin(QStringLiteral("hors_ansi.csv"));
    QVERIFY(QFile::copy(QStringLiteral(ONDE_TEST_DATA "/conversion/hors_ansi.csv"), extraction));
    t.choisirExtraction(extraction);
    t.oublierBoites();
    const QString chemin = t.chemin(QStringLiteral("contacts_outlook.csv"));
    Dialogues::ProchainChemin(chemin);
    QSignalSpy fin(&t.fenetre(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(t.controle("BtnOutlook"), Qt::LeftButton);
    QVERIFY(fin.wait(60000));
    const auto avertissements = t.boites(Genre::Avertissement);
    QCOMPARE(avertissements.size(), 1);
    QCOMPARE(avertissements[0].texte,
             QStringLiteral("Contacts pour Outlook (français) enregistrés : %1 (3 contacts).\n\n")
                     .arg(chemin) +
                 onde::ImportContactsOutlook(onde::CibleOutlook::Francais) +
                 QStringLiteral("\n\n") +
                 onde::AvertissementContactsOutlook(
                     {QStringLiteral("ŁUKASZEWSKA-WÓJCIK Małgorzata (MME)"),
                      QStringLiteral("TRẦN-NGUYỄN Thị Hương (M.)"),
                      QStringLiteral("ȘTEFĂNESCU Ayşe Gül (MME)")}));
    QVERIFY(t.boites(Genre::Simple).isEmpty());
}

// A long vCard run stopped from the window, by Échap or by its visible control: the book
// and cards there before stay as they were, and the status bar says so.
void TestLancement::annulation_rienNeChange_data() {
    QTest::addColumn<bool>("parEchap");
    QTest::newRow("Échap") << true;
    QTest::newRow("bouton Annuler") << false;
}

void TestLancement::annulation_rienNeChange() {
    QFETCH(bool, parEchap);
    FenetreDeTest t;
    t.choisirExtraction(GrandeExtraction(t, "responsables.csv", 20000));
    QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    const QString carnet = t.chemin(QFileInfo(t.controle<QLineEdit>("FSortie")->text()).fileName());
    QVERIFY(carnet.endsWith(QStringLiteral(".vcf")));
    {
        QFile ancien(carnet);
        QVERIFY(ancien.open(QIODevice::WriteOnly));
        ancien.write("BEGIN:VCARD\r\nFN:Ancien\r\nEND:VCARD\r\n");
    }
    QVERIFY(QDir().mkpath(t.chemin(QStringLiteral("VCards"))));
    {
        QFile carte(t.chemin(QStringLiteral("VCards/ancienne.vcf")));
        QVERIFY(carte.open(QIODevice::WriteOnly));
        carte.write("BEGIN:VCARD\r\nFN:Ancienne\r\nEND:VCARD\r\n");
    }
    const QMap<QString, QByteArray> avant = Etat(t.dossier().path());
    t.oublierBoites();

    const QString legende = t.controle<QPushButton>("Btn_lancer")->text();
    QSignalSpy fin(&t.fenetre(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(t.controle<QPushButton>("Btn_lancer"), Qt::LeftButton);
    QVERIFY(t.fenetre().traitementEnCours());
    auto* annuler = t.controle<QPushButton>("BtnAnnuler");
    QVERIFY(annuler->isVisible());
    QVERIFY(annuler->isEnabled());
    if (parEchap)
        QTest::keyClick(&t.fenetre(), Qt::Key_Escape);
    else
        QTest::mouseClick(annuler, Qt::LeftButton);
    QVERIFY(!annuler->isEnabled());
    QVERIFY(fin.wait(60000));

    QCOMPARE(Etat(t.dossier().path()), avant);
    QCOMPARE(t.controle<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Conversion annulée : aucun carnet n'a été modifié."));
    QVERIFY(t.boites(Genre::Bilan).isEmpty());
    QVERIFY(t.boites(Genre::Erreur).isEmpty());
    QVERIFY(!annuler->isVisible());
    QVERIFY(t.controle("BtnImport")->isEnabled());
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
    QCOMPARE(t.controle<QPushButton>("Btn_lancer")->text(), legende);
}

// Closing while a work runs waits for its end, which Échap can hasten.
void TestLancement::fermeture_pendantLeTravail_attendSaFin() {
    FenetreDeTest t;
    t.choisirExtraction(GrandeExtraction(t, "responsables.csv", 2000));
    QSignalSpy fin(&t.fenetre(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(t.controle<QPushButton>("Btn_lancer"), Qt::LeftButton);
    QVERIFY(!t.fenetre().close());
    QVERIFY(t.fenetre().isVisible());
    QVERIFY(t.controle<QStatusBar>("StatusBar1")
                ->currentMessage()
                .contains(QStringLiteral("la fenêtre se fermera")));
    QVERIFY(fin.wait(60000));
    QVERIFY(!t.fenetre().isVisible());
}

QTEST_MAIN(TestLancement)
#include "test_lancement.moc"
