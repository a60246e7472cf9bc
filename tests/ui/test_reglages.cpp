#include "dialogues.h"
#include "disques.h"
#include "fichiers.h"
#include "platform/encodage.h"
#include "platform/fichier_ini.h"
#include "platform/fichier_texte.h"
#include "styles.h"
#include "tconvertisseur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using onde::Dialogues;
using onde::essai::Immuable;
using onde::essai::LireOctets;

namespace {

const QString Donnees = QStringLiteral(ONDE_TEST_DATA "/platform/ini/");

// An expected file is written with LF; a new settings file on Windows gets CR LF.
QByteArray Attendu(const QString& nom) {
    QByteArray octets = LireOctets(Donnees + nom);
#ifdef Q_OS_WIN
    octets.replace("\n", "\r\n");
#endif
    return octets;
}

template <typename T> T* Controle(const TConvertisseur& fenetre, const char* nom) {
    T* trouve = fenetre.findChild<T*>(QString::fromUtf8(nom));
    if (!trouve)
        qFatal("contrôle introuvable : %s", nom);
    return trouve;
}

QList<Dialogues::Trace> Boites(Dialogues::Genre genre);

// The folder in which the dialog of `bouton` opens; the dialog is cancelled.
QString DossierDuDialogue(const TConvertisseur& fenetre, const char* bouton,
                          Dialogues::Genre genre) {
    Dialogues::ProchainChemin(QString());
    QTest::mouseClick(Controle<QPushButton>(fenetre, bouton), Qt::LeftButton);
    const QList<Dialogues::Trace> traces = Boites(genre);
    return traces.isEmpty() ? QStringLiteral("<aucun dialogue>") : traces.last().dossier;
}

QList<Dialogues::Trace> Boites(Dialogues::Genre genre) {
    QList<Dialogues::Trace> trouvees;
    for (const Dialogues::Trace& trace : Dialogues::Journal())
        if (trace.genre == genre)
            trouvees.append(trace);
    return trouvees;
}

} // namespace

class TestReglages : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dossier;
    QString ini;
    QString repertoireInitial;

    // The settings file holding `texte`, in section Convertisseur.
    void ecrireReglages(const QByteArray& lignes) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Convertisseur]\n" + lignes);
    }

    // The window as start-up builds it, settings read from `ini`.
    std::unique_ptr<TConvertisseur> demarrer() const {
        auto fenetre = std::make_unique<TConvertisseur>(ini);
        fenetre->Demarrer();
        return fenetre;
    }

    static QString nomDuStyle(const QString& nom) {
        for (const QString& style : onde::NomsDesStyles())
            if (style.compare(nom, Qt::CaseInsensitive) == 0)
                return style;
        return {};
    }

private slots:
    void initTestCase() {
        Dialogues::ModeTest(true);
        repertoireInitial = QDir::currentPath();
    }

    void init() {
        dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(dossier->isValid());
        ini = dossier->filePath(QStringLiteral("convertisseur.ini"));
        Dialogues::ViderJournal();
    }

    void cleanup() {
        QDir::setCurrent(repertoireInitial);
        dossier.reset();
    }

    void sansFichier_lesDefautsPuisLesDixCles() {
        const auto w = demarrer();
        QCOMPARE(w->pos(), QPoint(300, 100));
        QCOMPARE(onde::StyleActif(), QStringLiteral("Glossy"));
        QCOMPARE(Controle<QComboBox>(*w, "cbxStyles")->currentText(), QStringLiteral("Glossy"));
        QVERIFY(!Controle<QCheckBox>(*w, "chkCopie")->isChecked());
        QVERIFY(!Controle<QCheckBox>(*w, "contact_sans_mél")->isChecked());
        QVERIFY(!Controle<QCheckBox>(*w, "chkPatronymeEnfant")->isChecked());
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Type_Carnet")->ItemIndex(), 1);
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Extensions")->ItemIndex(), 0);
        QCOMPARE(w->choix().etat().inDir, QString());
        QCOMPARE(w->choix().etat().outDir, QString());
        QCOMPARE(w->choix().etat().extension, QString());
        QCOMPARE(Controle<QLineEdit>(*w, "FSortie")->text(), QString());
        QVERIFY(Dialogues::Journal().isEmpty());

        // the style list fits its longest name, "Windows10 Dark", at the right edge
        const auto* liste = w->findChild<QComboBox*>(QStringLiteral("cbxStyles"));
        const auto* etiquette = w->findChild<QLabel*>(QStringLiteral("lblStyles"));
        QCOMPARE(liste->width(), 12 * 14);
        QCOMPARE(liste->x(), 555 - 12 * 14 - 5 * 3);
        QCOMPARE(etiquette->x(), liste->x() - etiquette->width() - 3);

        w->show();
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QCOMPARE(LireOctets(ini), Attendu(QStringLiteral("fenetre_defaut_attendu.ini")));
        QVERIFY(!w->isVisible());
    }

    void autresSectionsEtCommentairesSurvivent() {
        QVERIFY(QFile::copy(Donnees + QStringLiteral("fenetre_autres_sections.ini"), ini));
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        const auto w = demarrer();
        QCOMPARE(w->pos(), QPoint(0x40, 120));
        QCOMPARE(onde::StyleActif(), QStringLiteral("Ruby Graphite"));
        QCOMPARE(Controle<QComboBox>(*w, "cbxStyles")->currentText(),
                 QStringLiteral("Ruby Graphite"));
        QVERIFY(Controle<QCheckBox>(*w, "chkCopie")->isChecked());
        QVERIFY(!Controle<QCheckBox>(*w, "contact_sans_mél")->isChecked());
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Type_Carnet")->ItemIndex(), 0);
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Extensions")->ItemIndex(), 1);
        // the vanished output folder is forgotten, the input folder kept
        QCOMPARE(w->choix().etat().inDir, QStringLiteral("/dossier/effacé/élèves"));
        QCOMPARE(w->choix().etat().outDir, QString());
        // the dialog is still asked for the input folder, and makes its own way from there
        QCOMPARE(DossierDuDialogue(*w, "BtnImport", Dialogues::Genre::Ouvrir),
                 QStringLiteral("/dossier/effacé/élèves"));
        QCOMPARE(QDir::currentPath(), repertoireInitial);

        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QVERIFY(Boites(Dialogues::Genre::Erreur).isEmpty());
        QCOMPARE(LireOctets(ini),
                 LireOctets(Donnees + QStringLiteral("fenetre_autres_sections_attendu.ini")));
    }

    void positionDeLaFenetre_data() {
        QTest::addColumn<QByteArray>("lignes");
        QTest::addColumn<QPoint>("attendu");
        // the window's outer size, measured once shown; the primary screen's size
        QSize fenetre;
        {
            TConvertisseur mesure(ini);
            mesure.show();
            QVERIFY(QTest::qWaitForWindowExposed(&mesure));
            fenetre = mesure.frameGeometry().size();
        }
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        const QByteArray h = QByteArray::number(ecran.height());
        const QByteArray l = QByteArray::number(ecran.width());
        const int bas = ecran.height() - fenetre.height() - 10;
        const int droite = ecran.width() - fenetre.width() - 10;

        QTest::newRow("haut négatif") << QByteArray("Haut=-5\n") << QPoint(300, 80);
        QTest::newRow("gauche négative") << QByteArray("Haut=50\nGauche=-1\n") << QPoint(300, 50);
        QTest::newRow("gauche négative, loin") << QByteArray("Gauche=-4000\n") << QPoint(300, 100);
        QTest::newRow("haut à la hauteur de l'écran") << "Haut=" + h + "\n" << QPoint(300, bas);
        QTest::newRow("bas au bord de l'écran") << "Haut=" + QByteArray::number(bas + 10) + "\n"
                                                << QPoint(300, bas + 10);
        QTest::newRow("bas un pixel au-delà") << "Haut=" + QByteArray::number(bas + 11) + "\n"
                                              << QPoint(300, bas);
        QTest::newRow("haut un pixel plus haut que l'écran")
            << "Haut=" + QByteArray::number(ecran.height() - 1) + "\n"
            << QPoint(300, bas);
        QTest::newRow("gauche à la largeur de l'écran") << "Gauche=" + l + "\n"
                                                        << QPoint(droite, 100);
        QTest::newRow("tout au-delà") << "Haut=9999\nGauche=" + l + "0\n" << QPoint(droite, bas);
        QTest::newRow("hexadécimal") << QByteArray("Haut=0x20\nGauche=$30\n") << QPoint(48, 32);
        QTest::newRow("pas un entier")
            << QByteArray("Haut=haut\nGauche=12.5\n") << QPoint(300, 100);
        QTest::newRow("zéro") << QByteArray("Haut=0\nGauche=0\n") << QPoint(0, 0);
    }

    void positionDeLaFenetre() {
        QFETCH(QByteArray, lignes);
        QFETCH(QPoint, attendu);
        ecrireReglages(lignes);
        const auto w = demarrer();
        // placed once from the settings, again when the real frame is known
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->pos(), attendu);
    }

    void typeDeCarnet_data() {
        QTest::addColumn<QByteArray>("valeur");
        QTest::addColumn<int>("attendu");
        QTest::newRow("7") << QByteArray("7") << 1;
        QTest::newRow("-3") << QByteArray("-3") << -1;
        QTest::newRow("-1") << QByteArray("-1") << -1;
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("1") << QByteArray("1") << 1;
        QTest::newRow("$0") << QByteArray("$0") << 0;
        QTest::newRow("un mot") << QByteArray("complet") << 1;
    }

    void typeDeCarnet() {
        QFETCH(QByteArray, valeur);
        QFETCH(int, attendu);
        ecrireReglages("Type de carnet=" + valeur + "\n");
        const auto w = demarrer();
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Type_Carnet")->ItemIndex(), attendu);
        // what the user sees: the matching button, or none
        for (int i = 0; i < 2; ++i) {
            const auto* bouton =
                w->findChild<QRadioButton*>(QStringLiteral("Type_Carnet%1").arg(i));
            QVERIFY(bouton);
            QCOMPARE(bouton->isChecked(), i == attendu);
        }
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QCOMPARE(onde::FichierIni(ini).lireEntier(u"Convertisseur", u"Type de carnet", 99),
                 attendu);
    }

    void casesACocher_data() {
        QTest::addColumn<QByteArray>("ligne");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("Backup 2") << QByteArray("Backup=2") << "chkCopie" << true;
        QTest::newRow("Backup mot") << QByteArray("Backup=oui") << "chkCopie" << false;
        QTest::newRow("Backup 0") << QByteArray("Backup=0") << "chkCopie" << false;
        QTest::newRow("Backup -1") << QByteArray("Backup=-1") << "chkCopie" << true;
        QTest::newRow("Backup vide") << QByteArray("Backup=") << "chkCopie" << false;
        QTest::newRow("Contact sans mél 1")
            << QByteArray("Contact sans m\xC3\xA9l=1") << "contact_sans_mél" << true;
        QTest::newRow("Patronymes inversés $1")
            << QByteArray("Patronymes invers\xC3\xA9s=$1") << "chkPatronymeEnfant" << true;
        // names compare without regard to case, accents included
        QTest::newRow("PATRONYMES INVERSÉS")
            << QByteArray("PATRONYMES INVERS\xC3\x89S=1") << "chkPatronymeEnfant" << true;
        QTest::newRow("Un seul contact par parent 1")
            << QByteArray("Un seul contact par parent=1") << "chkRegrouper" << true;
        // the two exclude each other: the older option wins
        QTest::newRow("les deux") << QByteArray("Patronymes invers\xC3\xA9s=1\nUn seul contact par "
                                                "parent=1")
                                  << "chkPatronymeEnfant" << true;
    }

    void casesACocher() {
        QFETCH(QByteArray, ligne);
        QFETCH(QString, controle);
        QFETCH(bool, attendu);
        ecrireReglages(ligne + "\n");
        const auto w = demarrer();
        for (const char* nom :
             {"chkCopie", "contact_sans_mél", "chkPatronymeEnfant", "chkRegrouper"}) {
            const auto* boite = w->findChild<QCheckBox*>(QString::fromUtf8(nom));
            QVERIFY(boite);
            QCOMPARE(boite->isChecked(), QString::fromUtf8(nom) == controle && attendu);
        }
        // a ticked one turns the other off
        QCOMPARE(Controle<QCheckBox>(*w, "chkRegrouper")->isEnabled(),
                 !Controle<QCheckBox>(*w, "chkPatronymeEnfant")->isChecked());
        QCOMPARE(Controle<QCheckBox>(*w, "chkPatronymeEnfant")->isEnabled(),
                 !Controle<QCheckBox>(*w, "chkRegrouper")->isChecked());
    }

    void unSeulContactParParent_cleApresLesAutres() {
        const auto w = demarrer();
        w->show();
        QTest::mouseClick(Controle<QCheckBox>(*w, "chkRegrouper"), Qt::LeftButton);
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QByteArray attendu = Attendu(QStringLiteral("fenetre_defaut_attendu.ini"));
        const QByteArray fin = QByteArrayLiteral("Extension du carnet=");
        const qsizetype apres = attendu.indexOf(fin) + fin.size();
#ifdef Q_OS_WIN
        attendu.insert(apres + 2, "Un seul contact par parent=1\r\n");
#else
        attendu.insert(apres + 1, "Un seul contact par parent=1\n");
#endif
        QCOMPARE(LireOctets(ini), attendu);

        // once in the file, the key stays, off as on
        const auto w2 = demarrer();
        QVERIFY(Controle<QCheckBox>(*w2, "chkRegrouper")->isChecked());
        w2->show();
        QTest::mouseClick(Controle<QCheckBox>(*w2, "chkRegrouper"), Qt::LeftButton);
        QTest::mouseClick(Controle<QPushButton>(*w2, "Btn_Quitter"), Qt::LeftButton);
        QVERIFY(LireOctets(ini).contains("Un seul contact par parent=0"));
    }

    void extensionDuCarnet_data() {
        QTest::addColumn<QByteArray>("valeur");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("sortie");
        // VCF goes through the format handling, which makes the book name
        QTest::newRow(".VCF") << QByteArray(".VCF") << 1 << ".vcf"
                              << ".vcf";
        QTest::newRow(".Vcf") << QByteArray(".Vcf") << 1 << ".vcf"
                              << ".vcf";
        // LDIF is already shown: the value stays as read
        QTest::newRow(".txt") << QByteArray(".txt") << 0 << ".txt"
                              << "";
        QTest::newRow(".ldif") << QByteArray(".ldif") << 0 << ".ldif"
                               << "";
        QTest::newRow(".LDIF") << QByteArray(".LDIF") << 0 << ".LDIF"
                               << "";
        QTest::newRow("vide") << QByteArray() << 0 << ""
                              << "";
        QTest::newRow("vcf sans point") << QByteArray("vcf") << 0 << "vcf"
                                        << "";
    }

    void extensionDuCarnet() {
        QFETCH(QByteArray, valeur);
        QFETCH(int, format);
        QFETCH(QString, extension);
        QFETCH(QString, sortie);
        ecrireReglages("Extension du carnet=" + valeur + "\n");
        const auto w = demarrer();
        QCOMPARE(Controle<onde::GroupeRadio>(*w, "Extensions")->ItemIndex(), format);
        QCOMPARE(w->choix().etat().extension, extension);
        QCOMPARE(Controle<QLineEdit>(*w, "FSortie")->text(), sortie);
        // only the format handling sets the encoding (UTF-8 for both formats)
        QCOMPARE(w->choix().etat().encodage,
                 format == 1 ? onde::Encodage::Utf8 : onde::Encodage::NonDefini);
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QCOMPARE(onde::FichierIni(ini).lireTexte(u"Convertisseur", u"Extension du carnet", {}),
                 extension);
    }

    void style_data() {
        QTest::addColumn<QByteArray>("ligne");
        QTest::addColumn<QString>("actif");
        QTest::addColumn<QString>("erreur");
        QTest::newRow("autre casse") << QByteArray("Style=windows10 DARK") << "Windows10 Dark"
                                     << "";
        QTest::newRow("système") << QByteArray("Style=Windows") << "Windows"
                                 << "";
        QTest::newRow("inconnu") << QByteArray("Style=Inconnu") << "Glossy"
                                 << "Style 'Inconnu' non trouvé";
        QTest::newRow("vide") << QByteArray("Style=") << "Glossy"
                              << "Style '' non trouvé";
        QTest::newRow("absent") << QByteArray() << "Glossy"
                                << "";
    }

    void style() {
        QFETCH(QByteArray, ligne);
        QFETCH(QString, actif);
        QFETCH(QString, erreur);
        ecrireReglages(ligne + "\n");
        const auto w = demarrer();
        QCOMPARE(onde::StyleActif(), nomDuStyle(actif));
        QCOMPARE(Controle<QComboBox>(*w, "cbxStyles")->currentText(), actif);
        const auto erreurs = Boites(Dialogues::Genre::ErreurStyle);
        if (erreur.isEmpty()) {
            QVERIFY(erreurs.isEmpty());
        } else {
            QCOMPARE(erreurs.size(), 1);
            QCOMPARE(erreurs.first().texte, erreur);
        }
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        QCOMPARE(onde::FichierIni(ini).lireTexte(u"Convertisseur", u"Style", {}), actif);
    }

    void dossiersExistants() {
        const QString entree = dossier->filePath(QStringLiteral("élèves"));
        const QString sortie = dossier->filePath(QStringLiteral("carnets"));
        QVERIFY(QDir().mkpath(entree));
        QVERIFY(QDir().mkpath(sortie));
        ecrireReglages("Dossier entr\xC3\xA9"
                       "e=" +
                       entree.toUtf8() + "\nDossier sortie=" + sortie.toUtf8() + "\n");
        const auto w = demarrer();
        QCOMPARE(w->choix().etat().inDir, entree);
        QCOMPARE(w->choix().etat().outDir, sortie);
        QCOMPARE(DossierDuDialogue(*w, "BtnImport", Dialogues::Genre::Ouvrir), entree);
        QCOMPARE(DossierDuDialogue(*w, "BtnExport", Dialogues::Genre::Enregistrer), sortie);
        // the folders are the dialogs', not the process's
        QCOMPARE(QDir::currentPath(), repertoireInitial);
    }

    void dossiersEffaces() {
        const QString entree = dossier->filePath(QStringLiteral("élèves"));
        const QString sortie = dossier->filePath(QStringLiteral("carnets"));
        ecrireReglages("Dossier entr\xC3\xA9"
                       "e=" +
                       entree.toUtf8() + "\nDossier sortie=" + sortie.toUtf8() + "\n");
        const auto w = demarrer();
        QCOMPARE(w->choix().etat().inDir, entree);
        QCOMPARE(w->choix().etat().outDir, QString());
        QCOMPARE(DossierDuDialogue(*w, "BtnImport", Dialogues::Genre::Ouvrir), entree);
        QCOMPARE(DossierDuDialogue(*w, "BtnExport", Dialogues::Genre::Enregistrer), QString());
        QCOMPARE(QDir::currentPath(), repertoireInitial);
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        const onde::FichierIni relu(ini);
        QCOMPARE(relu.lireTexte(u"Convertisseur", u"Dossier entrée", QStringLiteral("?")), entree);
        QCOMPARE(relu.lireTexte(u"Convertisseur", u"Dossier sortie", QStringLiteral("?")),
                 QString());
    }

    // The old file stays whole, with its comments and other sections, the error is shown
    // and the window stays open.
    void quitterSansPouvoirEcrire_montreLErreur_data() {
        QTest::addColumn<bool>("disquePlein");
        QTest::newRow("dossier non modifiable") << false;
        QTest::newRow("disque plein") << true;
    }

    void quitterSansPouvoirEcrire_montreLErreur() {
        QFETCH(bool, disquePlein);
        const QString reglages = dossier->filePath(QStringLiteral("verrou"));
        QVERIFY(QDir().mkpath(reglages));
        ini = reglages + QStringLiteral("/convertisseur.ini");
        QVERIFY(onde::essai::EcrireOctets(
            ini, "; mes r\xC3\xA9glages\n[Autre]\nCl\xC3\xA9=1\n[Convertisseur]\nHaut=150\n"));
        const QByteArray avant = LireOctets(ini);

        std::optional<Immuable> verrou;
        if (!disquePlein) {
            verrou.emplace(reglages);
            if (!verrou->ok())
                QSKIP("chattr +i refusé ici : impossible de rendre un dossier non modifiable");
        }
        const auto w = demarrer();
        QCOMPARE(w->y(), 150); // reading works
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        std::optional<onde::PanneEcriture> panne;
        if (disquePlein)
            panne.emplace(0);
        QTest::mouseClick(Controle<QPushButton>(*w, "Btn_Quitter"), Qt::LeftButton);
        panne.reset();

        const auto erreurs = Boites(Dialogues::Genre::Erreur);
        QCOMPARE(erreurs.size(), 1);
        QCOMPARE(erreurs.first().texte,
                 QStringLiteral("Impossible d'écrire dans %1.").arg(QDir::toNativeSeparators(ini)));
        QVERIFY(w->isVisible());
        verrou.reset();
        QCOMPARE(LireOctets(ini), avant);
        QCOMPARE(QDir(reglages).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("convertisseur.ini")});
    }

    void sansChemin_aCoteDeLExecutable() {
        // the test's own folder can be written, as a portable copy's would be
        QCOMPARE(onde::CheminReglagesDuProgramme(),
                 QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
    }
};

QTEST_MAIN(TestReglages)
#include "test_reglages.moc"
