// Choosing the extraction and the book, the format, the per-class folder and the rule
// that enables the run button.
#include "aide_fenetre.h"
#include "pilotage/identite.h"

#include <QCheckBox>
#include <QMimeData>
#include <QUrl>

using onde::Dialogues;
using Genre = onde::Dialogues::Genre;

namespace {
const QString TexteMemeFichier = QStringLiteral(
    "Le carnet généré ne peut pas avoir le même nom ET le même emplacement que l'extraction "
    "à traiter !\nChangez le nom du carnet ou son dossier d'enregistrement !");

QString DossierCourant() {
    return QDir::toNativeSeparators(QDir::currentPath());
}
} // namespace

class TestSourceDestination : public QObject {
    Q_OBJECT

private slots:
    void extraction_choisie_data();
    void extraction_choisie();
    void extraction_dialogue_filtreEtDossier();
    void format_bascule_nomEncodageEtListe();
    void format_avantToutExtraction_extensionSeule();
    void garde_carnetRemplacantLExtraction_data();
    void garde_carnetRemplacantLExtraction();
    void garde_autreCasseAutreFichier();
    void extraction_inconnueApresUneReconnue();
    void extraction_vide_boiteDErreur();
    void parClasse_seulementPourLesElevesRepartis();
    void parClasse_dossierChoisi();
    void parClasse_dossierACreer_nonPuisOui();
    void parClasse_sansFormat_message();
    void parClasse_decoche_redonneUnNomDeCarnet();
    void carnet_dialogue_data();
    void carnet_dialogue();
    void carnet_nomManuel_survitALExtractionSuivante();
    void annulations_neChangentRien();
    void glisserDeposer_commeLeDialogue();
};

void TestSourceDestination::extraction_choisie_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("etiquette");
    QTest::addColumn<bool>("parClasse");
    QTest::addColumn<int>("taille");
    QTest::newRow("responsables") << "responsables.csv"
                                  << "Extraction des responsables" << false << 0;
    QTest::newRow("élèves répartis") << "repartis.csv"
                                     << "Elèves répartis années N ou N+1" << true << 0;
    QTest::newRow("élèves non répartis") << "non_repartis.csv"
                                         << "Elèves non répartis, année N+1" << false << 1;
}

void TestSourceDestination::extraction_choisie() {
    QFETCH(QString, fixture);
    QFETCH(QString, etiquette);
    QFETCH(bool, parClasse);
    QFETCH(int, taille);
    const QString courantAvant = DossierCourant();
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    // "Complet" picked first: only the not-distributed pupils bring back "Minimal".
    QTest::mouseClick(t.controle("Type_Carnet0"), Qt::LeftButton);
    QCOMPARE(t.controle<onde::GroupeRadio>("Type_Carnet")->ItemIndex(), 0);

    const QString source = t.copie(fixture);
    t.choisirExtraction(source);

    QCOMPARE(t.controle<QLineEdit>("FSource")->text(), source);
    QCOMPARE(t.controle<QLabel>("Lbl_info_extraction")->text(), etiquette);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(),
             QFileInfo(fixture).completeBaseName() + QStringLiteral(".ldif"));
    QCOMPARE(t.controle("Chk_carnet_par_classe")->isEnabled(), parClasse);
    QCOMPARE(t.controle<onde::GroupeRadio>("Type_Carnet")->ItemIndex(), taille);
    QVERIFY(t.controle("Chk_ListeDiff")->isEnabled());
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
    QVERIFY(t.controle("BtnEnLigne")->isEnabled());
    QVERIFY(t.controle("BtnOutlook")->isEnabled());
    QCOMPARE(f.choix().etat().encodage, onde::Encodage::Utf8);
    QCOMPARE(f.choix().etat().extension, QStringLiteral(".ldif"));
    QCOMPARE(f.choix().etat().séparateur, QStringLiteral(";"));
    // the process's current folder is nobody's state: choosing leaves it alone
    QCOMPARE(DossierCourant(), courantAvant);
    QVERIFY(Dialogues::Journal().size() == 1); // the dialog, no message
}

void TestSourceDestination::extraction_dialogue_filtreEtDossier() {
    // the input folder, in which the extraction dialog opens, from the settings
    FenetreDeTest t([](const QString& dossier) {
        return "[Convertisseur]\nDossier entr\xC3\xA9"
               "e=" +
               dossier.toUtf8() + "\n";
    });
    t.choisirExtraction(QString());
    const auto dialogues = t.boites(Genre::Ouvrir);
    QCOMPARE(dialogues.size(), 1);
    QCOMPARE(dialogues[0].texte,
             QStringLiteral("Extraction ONDE (*.csv)|*.csv|Fichier TXT (*.txt)|*.txt"));
    QCOMPARE(dialogues[0].indexFiltre, 1);
    QCOMPARE(dialogues[0].dossier, t.dossier().path());
    QVERIFY(t.controle<QLineEdit>("FSource")->text().isEmpty());
}

void TestSourceDestination::format_bascule_nomEncodageEtListe() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("responsables.csv"));
    auto* liste = t.controle<QCheckBox>("Chk_ListeDiff");
    QTest::mouseClick(liste, Qt::LeftButton);
    QVERIFY(liste->isChecked());

    QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    QCOMPARE(f.choix().etat().extension, QStringLiteral(".vcf"));
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("responsables.vcf"));
    QCOMPARE(t.controle<QLabel>("Lbl_info_carnet")->text(),
             QStringLiteral("Carnet(s) VCF pour toute application"));
    QVERIFY(!liste->isChecked());
    QVERIFY(!liste->isEnabled());
    // vCard books are written in UTF-8 too.
    QCOMPARE(f.choix().etat().encodage, onde::Encodage::Utf8);
    QVERIFY(t.controle("Btn_lancer")->isEnabled());

    QTest::mouseClick(t.controle("Extensions0"), Qt::LeftButton);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("responsables.ldif"));
    QCOMPARE(t.controle<QLabel>("Lbl_info_carnet")->text(),
             QStringLiteral("Carnet(s) LDIF pour Thunderbird ou Convergence"));
    QVERIFY(liste->isEnabled());
    QVERIFY(!liste->isChecked());
    QVERIFY(t.boites(Genre::Simple).isEmpty());
}

void TestSourceDestination::format_avantToutExtraction_extensionSeule() {
    FenetreDeTest t;
    QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral(".vcf"));
    QVERIFY(!t.controle("Btn_lancer")->isEnabled());
    QVERIFY(t.boites(Genre::Simple).isEmpty());
}

void TestSourceDestination::garde_carnetRemplacantLExtraction_data() {
    QTest::addColumn<QString>("nomExtraction");
    QTest::addColumn<QString>("carnet"); // confirmed in the book dialog; empty for none
    QTest::newRow("nom par défaut égal à l'extraction") << "liste.ldif"
                                                        << "";
    // one file on Windows, two where names tell case apart: nothing to guard there
#ifdef Q_OS_WIN
    QTest::newRow("même chemin, autre casse") << "Liste.csv"
                                              << "LISTE.CSV";
#endif
}

// Where names tell case apart, a book named as the extraction in other letters is another
// file: the run may go.
void TestSourceDestination::garde_autreCasseAutreFichier() {
#ifdef Q_OS_WIN
    QSKIP("Windows: the same file");
#else
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv", QStringLiteral("Liste.csv")));
    t.definirCarnet(t.chemin(QStringLiteral("LISTE.CSV")));
    QVERIFY(t.boites(Genre::Simple).isEmpty());
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
#endif
}

void TestSourceDestination::garde_carnetRemplacantLExtraction() {
    QFETCH(QString, nomExtraction);
    QFETCH(QString, carnet);
    FenetreDeTest t;
    const QString source = t.copie("responsables.csv", nomExtraction);
    t.choisirExtraction(source);
    if (!carnet.isEmpty()) {
        QVERIFY(t.boites(Genre::Simple).isEmpty());
        QVERIFY(t.controle("Btn_lancer")->isEnabled());
        t.definirCarnet(t.chemin(carnet));
    }
    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].titre, onde::TitreApplication());
    QCOMPARE(messages[0].texte, TexteMemeFichier);
    QVERIFY(!t.controle("Btn_lancer")->isEnabled());

    if (carnet.isEmpty()) {
        // Another format gives another name: the run button comes back.
        QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
        QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("liste.vcf"));
        QVERIFY(t.controle("Btn_lancer")->isEnabled());
        QCOMPARE(t.boites(Genre::Simple).size(), 1);
    }
}

void TestSourceDestination::extraction_inconnueApresUneReconnue() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    QTest::mouseClick(t.controle("Type_Carnet0"), Qt::LeftButton);
    t.oublierBoites();

    t.choisirExtraction(t.copie("inconnue.csv"));
    QCOMPARE(t.controle<QLabel>("Lbl_info_extraction")->text(),
             QStringLiteral("Extraction de type inconnu !"));
    const auto avertissements = t.boites(Genre::Avertissement);
    QCOMPARE(avertissements.size(), 1);
    QCOMPARE(avertissements[0].titre, QStringLiteral("Avertissement"));
    QCOMPARE(avertissements[0].texte,
             QStringLiteral(
                 "Le fichier indiqué n'est pas une extraction utilisable dans ce programme !\n\n"
                 "Vérifiez vos données. On attend un fichier parmi :\n -- une liste des "
                 "RESPONSABLES de l'année en cours ;\n -- une liste DÉTAILLÉE des élèves RÉPARTIS "
                 "pour l'année N ;\n -- une liste DÉTAILLÉE des élèves RÉPARTIS pour l'année N+1 ;"
                 "\n -- une liste DÉTAILLÉE des élèves NON répartis pour l'ANNÉE N+1 ;\n"));
    QVERIFY(t.controle<QLineEdit>("FSortie")->text().isEmpty());
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
    // the online book and Outlook have no contacts to take from it
    QVERIFY(!t.controle("BtnEnLigne")->isEnabled());
    QVERIFY(!t.controle("BtnOutlook")->isEnabled());
    QCOMPARE(t.controle<onde::GroupeRadio>("Type_Carnet")->ItemIndex(), 0);
    QCOMPARE(t.controle<onde::GroupeRadio>("Extensions")->ItemIndex(), 0);
}

void TestSourceDestination::extraction_vide_boiteDErreur() {
    const QString courantAvant = DossierCourant();
    FenetreDeTest t;
    const QString vide = t.copie("vide.csv", "sous-dossier/vide.csv");
    t.choisirExtraction(vide);

    const auto erreurs = t.boites(Genre::Erreur);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].titre, onde::TitreApplication());
    QCOMPARE(erreurs[0].texte, QStringLiteral("Index de liste hors limites (0)"));
    QCOMPARE(t.controle<QLineEdit>("FSource")->text(), vide);
    QCOMPARE(DossierCourant(), courantAvant);
    QCOMPARE(t.controle<QLabel>("Lbl_info_extraction")->text(), QStringLiteral("Extraction..."));
    QVERIFY(t.controle<QLineEdit>("FSortie")->text().isEmpty());
    QVERIFY(!t.controle("Btn_lancer")->isEnabled());
    QVERIFY(t.fenetre().isVisible());
}

// One book per class means something only for pupils distributed in classes: for any
// other extraction the box is cleared and off, and a book name comes back.
void TestSourceDestination::parClasse_seulementPourLesElevesRepartis() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    QVERIFY(t.controle("Chk_carnet_par_classe")->isEnabled());
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    t.definirCarnet(t.dossier().path());
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), t.dossier().path());
    t.choisirExtraction(t.copie("responsables.csv"));
    QVERIFY(!t.controle<QCheckBox>("Chk_carnet_par_classe")->isChecked());
    QVERIFY(!t.controle("Chk_carnet_par_classe")->isEnabled());
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("responsables.ldif"));
    t.choisirExtraction(t.copie("repartis.csv"));
    QVERIFY(t.controle("Chk_carnet_par_classe")->isEnabled());
    t.choisirExtraction(t.copie("inconnue.csv"));
    QVERIFY(!t.controle("Chk_carnet_par_classe")->isEnabled());
}

void TestSourceDestination::parClasse_dossierChoisi() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    QVERIFY(t.controle<QCheckBox>("Chk_carnet_par_classe")->isChecked());
    // Ticking the box changes nothing else while a format is selected.
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("repartis.ldif"));
    t.controle<QPushButton>("Btn_lancer")
        ->setEnabled(false); // to see that choosing a folder leaves it alone

    const QString carnets = t.chemin(QStringLiteral("carnets"));
    QVERIFY(QDir().mkpath(carnets));
    t.oublierBoites();
    t.definirCarnet(carnets);
    QCOMPARE(t.boites(Genre::Dossier).size(), 1);
    QVERIFY(t.boites(Genre::Enregistrer).isEmpty());
    QVERIFY(t.boites(Genre::Question).isEmpty());
    // FSortie held no folder: the chooser opens on the extraction's folder.
    QCOMPARE(t.boites(Genre::Dossier)[0].dossier, QDir::toNativeSeparators(t.dossier().path()));
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), carnets);
    QCOMPARE(f.choix().etat().outDir, carnets);
    QVERIFY(!t.controle<QPushButton>("Btn_lancer")->isEnabled());
    QVERIFY(!f.choix().etat().nomManuel);

    // Next time the chooser opens on the chosen folder.
    t.definirCarnet(QString());
    QCOMPARE(t.boites(Genre::Dossier).last().dossier, carnets);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), carnets);
}

void TestSourceDestination::parClasse_dossierACreer_nonPuisOui() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    t.oublierBoites();

    const QString refuse = t.chemin(QStringLiteral("refusé/classes"));
    const QString accepte = t.chemin(QStringLiteral("année 2027/école/classes"));
    Dialogues::ProchainChemin(refuse);
    Dialogues::ProchaineReponse(false); // No: back to the chooser
    Dialogues::ProchainChemin(accepte);
    Dialogues::ProchaineReponse(true);
    QTest::mouseClick(t.controle("BtnExport"), Qt::LeftButton);

    const auto questions = t.boites(Genre::Question);
    QCOMPARE(questions.size(), 2);
    for (const auto& question : questions)
        QCOMPARE(question.texte,
                 QStringLiteral("Le répertoire spécifié n'existe pas. Voulez-vous le créer ?"));
    QCOMPARE(t.boites(Genre::Dossier).size(), 2);
    QVERIFY(!QFileInfo::exists(refuse));
    QVERIFY(QFileInfo(accepte).isDir());
    QCOMPARE(f.choix().etat().outDir, accepte);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), accepte);
}

void TestSourceDestination::parClasse_sansFormat_message() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
    t.controle<onde::GroupeRadio>("Extensions")->SetItemIndex(-1);
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    const auto messages = t.boites(Genre::Simple);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(
        messages[0].texte,
        QStringLiteral("Il faut choisir un format de carnet pour continuer :\n- soit LDIF pour "
                       "Thunderbird ou Convergence (Webmail)\n- soit VCF  pour Thunderbird, "
                       "Convergence ou Outlook"));
    QVERIFY(!t.controle<QPushButton>("Btn_lancer")->isEnabled());
}

void TestSourceDestination::parClasse_decoche_redonneUnNomDeCarnet() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    t.definirCarnet(t.dossier().path());
    t.controle<QPushButton>("Btn_lancer")->setEnabled(false);
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("repartis.ldif"));
    QVERIFY(t.controle("Btn_lancer")->isEnabled());
}

void TestSourceDestination::carnet_dialogue_data() {
    QTest::addColumn<int>("format"); // selected before the dialog
    QTest::addColumn<QString>("nom");
    // FSortie after, in the chosen folder; "*" for the whole chosen path
    QTest::addColumn<QString>("sortie");
    QTest::addColumn<int>("formatApres");
    QTest::addColumn<QString>("etiquette");
    QTest::addColumn<QString>("extension");
    QTest::newRow("LDIF confirmé en LDIF")
        << 0 << "école.ldif"
        << "*" << 0 << "Carnet LDIF pour Thunderbird ou Convergence"
        << ".ldif";
    QTest::newRow("VCF confirmé en LDIF") << 0 << "école.vcf"
                                          << "école.vcf" << 1 << "Carnet VCF pour tous"
                                          << ".vcf";
    QTest::newRow("extension en capitales")
        << 1 << "ÉCOLE.LDIF"
        << "ÉCOLE.ldif" << 0 << "Carnet LDIF pour Thunderbird ou Convergence"
        << ".ldif";
    QTest::newRow("autre extension") << 0 << "notes.txt"
                                     << "*" << 0 << "Carnet pour Thunderbird ou Convergence (.LDIF)"
                                     << ".txt";
}

void TestSourceDestination::carnet_dialogue() {
    QFETCH(int, format);
    QFETCH(QString, nom);
    QFETCH(QString, sortie);
    QFETCH(int, formatApres);
    QFETCH(QString, etiquette);
    QFETCH(QString, extension);
    // the output folder, in which the book dialog opens, from the settings
    FenetreDeTest t([](const QString& dossier) {
        return "[Convertisseur]\nDossier sortie=" + dossier.toUtf8() + "\n";
    });
    TConvertisseur& f = t.fenetre();
    t.choisirExtraction(t.copie("responsables.csv"));
    if (format == 1)
        QTest::mouseClick(t.controle("Extensions1"), Qt::LeftButton);
    // Back to the initial label, to see which step set it.
    t.controle<QLabel>("Lbl_info_carnet")
        ->setText(QStringLiteral("Carnet pour Thunderbird ou Convergence (.LDIF)"));
    const bool listePossible = t.controle<QCheckBox>("Chk_ListeDiff")->isEnabled();
    t.oublierBoites();

    const QString choisi = t.chemin(QStringLiteral("carnets/") + nom);
    t.definirCarnet(choisi);

    const auto dialogues = t.boites(Genre::Enregistrer);
    QCOMPARE(dialogues.size(), 1);
    QCOMPARE(dialogues[0].titre, QStringLiteral("Nom et emplacement du carnet"));
    QCOMPARE(dialogues[0].texte, QStringLiteral("Carnet pour Thunderbird ou Convergence "
                                                "(*.ldif)|*.ldif|Carnet pour tous (*.vcf)|*.vcf"));
    QCOMPARE(dialogues[0].indexFiltre, format + 1);
    QCOMPARE(dialogues[0].extensionParDefaut,
             format == 0 ? QStringLiteral("LDIF") : QStringLiteral("VCF"));
    QCOMPARE(dialogues[0].dossier, t.dossier().path());

    QVERIFY(f.choix().etat().nomManuel);
    // the book stays in the folder the user chose, whatever the format does to its name
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(),
             sortie == QStringLiteral("*") ? choisi
                                           : t.chemin(QStringLiteral("carnets/") + sortie));
    QCOMPARE(t.controle<onde::GroupeRadio>("Extensions")->ItemIndex(), formatApres);
    QCOMPARE(t.controle<QLabel>("Lbl_info_carnet")->text(), etiquette);
    QCOMPARE(f.choix().etat().extension, extension);
    if (extension == QStringLiteral(".txt"))
        QCOMPARE(t.controle<QCheckBox>("Chk_ListeDiff")->isEnabled(), listePossible);
    else
        QCOMPARE(t.controle<QCheckBox>("Chk_ListeDiff")->isEnabled(), formatApres == 0);
    QCOMPARE(f.choix().etat().encodage, onde::Encodage::Utf8);
    QVERIFY(t.controle<QPushButton>("Btn_lancer")->isEnabled());
}

void TestSourceDestination::carnet_nomManuel_survitALExtractionSuivante() {
    FenetreDeTest t;
    t.choisirExtraction(t.copie("responsables.csv"));
    t.definirCarnet(t.chemin(QStringLiteral("parents.ldif")));
    t.choisirExtraction(t.copie("repartis.csv"));
    // The name comes from the book, in the folder chosen for it, not from the extraction.
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), t.chemin(QStringLiteral("parents.ldif")));
}

void TestSourceDestination::annulations_neChangentRien() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();
    const QString source = t.copie("responsables.csv");
    t.choisirExtraction(source);
    const auto etat = [&] {
        return QStringList{t.controle<QLineEdit>("FSource")->text(),
                           t.controle<QLineEdit>("FSortie")->text(),
                           t.controle<QLabel>("Lbl_info_extraction")->text(),
                           t.controle<QLabel>("Lbl_info_carnet")->text(),
                           QString::number(t.controle<QPushButton>("Btn_lancer")->isEnabled()),
                           f.choix().etat().extension,
                           QString::number(f.choix().etat().nomManuel)};
    };
    const QStringList avant = etat();
    t.choisirExtraction(QString());
    QCOMPARE(etat(), avant);
    t.definirCarnet(QString());
    QCOMPARE(etat(), avant);
    QCOMPARE(t.boites(Genre::Ouvrir).size(), 2);
    QCOMPARE(t.boites(Genre::Enregistrer).size(), 1);

    t.choisirExtraction(t.copie("repartis.csv"));
    QTest::mouseClick(t.controle("Chk_carnet_par_classe"), Qt::LeftButton);
    const QStringList avantDossier = etat();
    t.definirCarnet(QString());
    QCOMPARE(etat(), avantDossier);
}

void TestSourceDestination::glisserDeposer_commeLeDialogue() {
    FenetreDeTest t;
    const QString source = t.copie("non_repartis.csv");
    QMimeData donnees;
    donnees.setUrls({QUrl::fromLocalFile(source)});
    QDragEnterEvent entree(QPoint(100, 100), Qt::CopyAction, &donnees, Qt::LeftButton,
                           Qt::NoModifier);
    QApplication::sendEvent(&t.fenetre(), &entree);
    QVERIFY(entree.isAccepted());
    QDropEvent depot(QPointF(100, 100), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&t.fenetre(), &depot);

    QCOMPARE(t.controle<QLineEdit>("FSource")->text(), source);
    QCOMPARE(t.controle<QLabel>("Lbl_info_extraction")->text(),
             QStringLiteral("Elèves non répartis, année N+1"));
    QCOMPARE(t.controle<QLineEdit>("FSortie")->text(), QStringLiteral("non_repartis.ldif"));
    QVERIFY(t.controle("Btn_lancer")->isEnabled());

    // Two files at once are not an extraction.
    QMimeData deux;
    deux.setUrls({QUrl::fromLocalFile(source), QUrl::fromLocalFile(t.copie("repartis.csv"))});
    QDragEnterEvent refus(QPoint(100, 100), Qt::CopyAction, &deux, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&t.fenetre(), &refus);
    QVERIFY(!refus.isAccepted());
}

QTEST_MAIN(TestSourceDestination)
#include "test_source_destination.moc"
