// The window as it starts, its styles, its help, the version text and quitting.
#include "aide_fenetre.h"
#include "pilotage/identite.h"
#include "styles.h"
#include "version.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMap>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtEndian>

using onde::Dialogues;

class TestFenetre : public QObject {
    Q_OBJECT

private slots:
    void premierDemarrage_etatsInitiaux();
    void controles_textesEtBulles_data();
    void controles_textesEtBulles();
    void controles_positions_data();
    void controles_positions();
    void tabulation_suitLOrdreDuFormulaire();
    void styles_quatreDansLOrdre();
    void styles_choisis_gardentLesCouleursDesEtiquettes_data();
    void styles_choisis_gardentLesCouleursDesEtiquettes();
    void style_parNomSansCasse_ouBoiteDErreur();
    void version_duBloc_data();
    void version_duBloc();
    void aide_montreLeTexteEntier();
    void aide_unePartieParAjout();
    void entree_horsBouton_quitte_data();
    void entree_horsBouton_quitte();
    void entree_surUnBouton_estPourLui();
    void fermeture_neQuittePasParLeBouton();
    void clavier_uneLettreParControle();
    void clavier_f1OuvreLAide();
    void lecteurDEcran_listeDesStylesNommeeParSonEtiquette();
    void lecteurDEcran_imageDAideNommee();
};

void TestFenetre::premierDemarrage_etatsInitiaux() {
    FenetreDeTest t;
    TConvertisseur& f = t.fenetre();

    QCOMPARE(f.objectName(), QStringLiteral("Convertisseur"));
    QCOMPARE(f.windowTitle(), onde::TitreFenetre());
    QCOMPARE(f.size(), QSize(555, 507));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QCOMPARE(f.pos(), QPoint(300, 100));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!f.windowIcon().isNull());

    QCOMPARE(onde::StyleActif(), QStringLiteral("Glossy"));
    QCOMPARE(t.controle<QComboBox>("cbxStyles")->currentText(), QStringLiteral("Glossy"));

    auto* statut = t.controle<QLabel>("StatusBar1_texte");
    QCOMPARE(statut->text(), onde::NoticeCredit() + QStringLiteral(" | Version ") + ONDE_VERSION);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                .match(TConvertisseur::GetVersion())
                .hasMatch());
    QCOMPARE(t.controle<QStatusBar>("StatusBar1")->font().pointSize(), 7);

    for (const char* nom :
         {"Btn_lancer", "Chk_carnet_par_classe", "Chk_ListeDiff", "BtnEnLigne", "BtnOutlook"})
        QVERIFY2(!t.controle(nom)->isEnabled(), nom);
    for (const char* nom : {"Btn_Quitter", "BtnImport", "BtnExport", "contact_sans_mél", "chkCopie",
                            "chkPatronymeEnfant", "chkRegrouper", "cbxStyles"})
        QVERIFY2(t.controle(nom)->isEnabled(), nom);
    // the paths can be read, selected and copied, never typed
    for (const char* nom : {"FSource", "FSortie"}) {
        QVERIFY2(t.controle(nom)->isEnabled(), nom);
        QVERIFY2(t.controle<QLineEdit>(nom)->isReadOnly(), nom);
    }
    for (QCheckBox* boite : f.findChildren<QCheckBox*>())
        QVERIFY2(!boite->isChecked(), qPrintable(boite->objectName()));
    QCOMPARE(t.controle<onde::GroupeRadio>("Extensions")->ItemIndex(), 0);
    QCOMPARE(t.controle<onde::GroupeRadio>("Type_Carnet")->ItemIndex(), 1);
    QVERIFY(t.controle<QPushButton>("Btn_Quitter")->isDefault());

    QCOMPARE(f.choix().etat().encodage, onde::Encodage::NonDefini);
    QVERIFY(f.choix().etat().extension.isEmpty());
    QVERIFY(f.choix().etat().séparateur.isEmpty());
    QVERIFY(f.choix().etat().outDir.isEmpty());
    QVERIFY(!f.choix().etat().nomManuel);
    QVERIFY(t.boites(Dialogues::Genre::ErreurStyle).isEmpty());
}

void TestFenetre::controles_textesEtBulles_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("bulle");
    const auto ligne = [](const char* nom, const char* texte, const char* bulle) {
        QTest::newRow(nom) << QString::fromUtf8(nom) << QString::fromUtf8(texte)
                           << QString::fromUtf8(bulle);
    };
    ligne("Label_source", "Extraction (.CSV)", "");
    ligne("FSource", "", "Définir le nom et l'emplacement de l'extraction...");
    ligne("Btn_lancer", "Lancer le traitement",
          "Par défaut, le carnet est enregistré dans le même emplacement que l'extraction.");
    ligne("Btn_Quitter", "Quitter", "Quitter en sauvegardant les paramètres.");
    ligne("Label_sortie", "Carnet (.LDIF ou .VCF)", "");
    ligne("FSortie", "", "Carnet LDIF pour Thunderbird ou Convergence ; VCF pour tous");
    ligne("contact_sans_mél", "Garder les contacts sans courriel", "");
    ligne("cbxStyles", "Glossy", "Choisissez l'apparence de cette fenêtre");
    ligne("lblStyles", "Style :", "");
    ligne("imgAide", "", "Informations et conseils");
    ligne("BtnExport", "Définir...", "Définir le nom, le type et l'emplacement du carnet.");
    ligne("BtnImport", "Ouvrir...", "Choisir l'extraction...");
    ligne("chkCopie", "Copie de secours des carnets (.bak)",
          "Sauvegarde un ancien carnet de même nom.");
    ligne("Type_Carnet", "Taille des carnets", "Minimal : sans téléphones ni adresse postale.");
    ligne("Lbl_info_carnet", "Carnet pour Thunderbird ou Convergence (.LDIF)", "");
    ligne("Lbl_info_extraction", "Extraction...", "");
    ligne("Label1", "→", "");
    ligne("Chk_carnet_par_classe", "Un carnet par classe (liste d'élèves répartis)",
          "Pour les répartions des années N ou N+1");
    ligne("Extensions", "Format des carnets", "LDIF : Thunderbird / VCF : Outlook");
    ligne("Chk_ListeDiff", "Ajouter une liste de diffusion par carnet LDIF",
          "A partir d'une listes des élèves réparties et pour un carnet LDIF seulement.");
    ligne("chkPatronymeEnfant", "Nom l'enfant au lieu du parent",
          "Enregistrer le contact au nom de l'enfant à la place de celui du parent.");
    ligne("BtnOutlook", "Contacts pour Outlook…",
          "Tous les contacts dans un seul fichier qu'Outlook importe d'un coup, chaque classe en "
          "catégorie : pour Outlook en français, ou pour Outlook.com et le nouvel Outlook.");
    ligne("chkRegrouper", "Un seul contact par parent (frères et sœurs regroupés)",
          "Les contacts d'un même parent (même nom et même mél, ou sans mél même adresse) "
          "n'en font qu'un, avec tous ses enfants.");
}

void TestFenetre::controles_textesEtBulles() {
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    QFETCH(QString, bulle);
    FenetreDeTest t;
    QWidget* controle = t.controle(nom.toUtf8().constData());
    QString lu;
    if (auto* label = qobject_cast<QLabel*>(controle))
        lu = label->text();
    else if (auto* bouton = qobject_cast<QAbstractButton*>(controle))
        lu = bouton->text();
    else if (auto* groupe = qobject_cast<QGroupBox*>(controle))
        lu = groupe->title();
    else if (auto* liste = qobject_cast<QComboBox*>(controle))
        lu = liste->currentText();
    else if (auto* champ = qobject_cast<QLineEdit*>(controle))
        lu = champ->text();
    // the caption as given, its Alt+letter mark aside
    QCOMPARE(lu.remove(QLatin1Char('&')), texte);
    QCOMPARE(controle->toolTip(), bulle);
}

void TestFenetre::controles_positions_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("place");
    QTest::newRow("imgAide") << "imgAide" << QRect(11, 6, 75, 75);
    QTest::newRow("FSource") << "FSource" << QRect(11, 124, 451, 24);
    QTest::newRow("BtnImport") << "BtnImport" << QRect(468, 124, 75, 24);
    QTest::newRow("FSortie") << "FSortie" << QRect(11, 200, 451, 24);
    QTest::newRow("BtnExport") << "BtnExport" << QRect(468, 200, 75, 24);
    QTest::newRow("Extensions") << "Extensions" << QRect(11, 236, 180, 45);
    QTest::newRow("Type_Carnet") << "Type_Carnet" << QRect(11, 300, 180, 45);
    QTest::newRow("Btn_lancer") << "Btn_lancer" << QRect(11, 409, 345, 69);
    QTest::newRow("Btn_Quitter") << "Btn_Quitter" << QRect(389, 409, 160, 69);
    // beside the style list, above the other two of the top band
    QTest::newRow("BtnOutlook") << "BtnOutlook" << QRect(103, 7, 206, 28);
}

void TestFenetre::controles_positions() {
    QFETCH(QString, nom);
    QFETCH(QRect, place);
    FenetreDeTest t;
    QCOMPARE(t.controle(nom.toUtf8().constData())->geometry(), place);
}

void TestFenetre::tabulation_suitLOrdreDuFormulaire() {
    FenetreDeTest t;
    const QStringList attendu = {"FSource",
                                 "BtnImport",
                                 "FSortie",
                                 "BtnExport",
                                 "contact_sans_mél",
                                 "chkCopie",
                                 "Btn_lancer",
                                 "Btn_Quitter",
                                 "Type_Carnet0",
                                 "Type_Carnet1",
                                 "Chk_carnet_par_classe",
                                 "Extensions0",
                                 "Extensions1",
                                 "Chk_ListeDiff",
                                 "chkPatronymeEnfant",
                                 "chkRegrouper"};
    QStringList chaine;
    QWidget* w = t.controle("FSource");
    do {
        if (attendu.contains(w->objectName()))
            chaine << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != t.controle("FSource"));
    QCOMPARE(chaine, attendu);
    QVERIFY(!(t.controle("cbxStyles")->focusPolicy() & Qt::TabFocus));
}

void TestFenetre::styles_quatreDansLOrdre() {
    FenetreDeTest t;
    auto* liste = t.controle<QComboBox>("cbxStyles");
    QStringList noms;
    for (int i = 0; i < liste->count(); ++i)
        noms << liste->itemText(i);
    QCOMPARE(noms, QStringList({"Glossy", "Ruby Graphite", "Windows", "Windows10 Dark"}));
}

namespace {
// How many pixels of the label are drawn near the expected colour.
int PixelsDeCouleur(QWidget* label, const QColor& couleur) {
    const QImage image = label->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - couleur.red()) < 40 && qAbs(c.green() - couleur.green()) < 40 &&
                qAbs(c.blue() - couleur.blue()) < 40)
                ++n;
        }
    return n;
}
} // namespace

void TestFenetre::styles_choisis_gardentLesCouleursDesEtiquettes_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("systeme");
    QTest::addColumn<QColor>("suiviAttendu");
    QTest::addColumn<QColor>("extractionAttendue");
    const QColor bleu(0x00, 0x66, 0xcc), magenta(0xff, 0x00, 0xff);
    // The grey of Qt's own style reads too light under the blue as well.
    QTest::newRow("Glossy") << "Glossy" << false << bleu << QColor(0xbf, 0x00, 0xbf);
    QTest::newRow("Ruby Graphite")
        << "Ruby Graphite" << false << QColor(0x57, 0xab, 0xff) << QColor(0xff, 0x66, 0xff);
    QTest::newRow("Windows") << "Windows" << true << QColor(0x00, 0x58, 0xaf)
                             << QColor(0xa1, 0x00, 0xa1);
    QTest::newRow("Windows10 Dark")
        << "Windows10 Dark" << false << QColor(0x29, 0x94, 0xff) << magenta;
}

void TestFenetre::styles_choisis_gardentLesCouleursDesEtiquettes() {
    QFETCH(QString, style);
    QFETCH(bool, systeme);
    FenetreDeTest t;
    // The longest texts the window shows.
    t.choisirExtraction(t.copie(QStringLiteral("repartis.csv")));
    auto* liste = t.controle<QComboBox>("cbxStyles");
    // The user's pick: keyboard moves through the list until the style is reached.
    QTest::keyClick(liste, Qt::Key_Home);
    while (liste->currentText() != style && liste->currentIndex() + 1 < liste->count())
        QTest::keyClick(liste, Qt::Key_Down);
    QCOMPARE(onde::StyleActif(), style);
    QCoreApplication::processEvents(); // palette changes reach the widgets as events
    // The system style is Qt's own, bare; ours carry a style sheet.
    QCOMPARE(qApp->styleSheet().isEmpty(), systeme);
    if (systeme)
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));

    // The captions keep their colours where they read well (4.5:1), a legible shade of
    // the same hue elsewhere, and are drawn with them.
    const QColor fond = QApplication::palette().color(QPalette::Window);
    const onde::CouleursEtiquettes couleurs = onde::CouleursDuStyle();
    QFETCH(QColor, suiviAttendu);
    QFETCH(QColor, extractionAttendue);
    QCOMPARE(couleurs.suivi.name(), suiviAttendu.name());
    QCOMPARE(couleurs.extraction.name(), extractionAttendue.name());
    for (const QColor& c : {couleurs.suivi, couleurs.extraction})
        QVERIFY2(onde::Contraste(c, fond) >= 4.5, qPrintable(c.name() + " sur " + fond.name()));
    const int extraction = PixelsDeCouleur(t.controle("Lbl_info_extraction"), couleurs.extraction);
    const int suivi = PixelsDeCouleur(t.controle("Lbl_info_carnet"), couleurs.suivi);
    QVERIFY2(extraction > 20, qPrintable(QString::number(extraction)));
    QVERIFY2(suivi > 20, qPrintable(QString::number(suivi)));

    // On a dark window the check-box squares stand out (light styles frame them dark).
    auto* caseACocher = t.controle<QCheckBox>("chkCopie");
    if (onde::Contraste(fond, Qt::white) > onde::Contraste(fond, Qt::black))
        QVERIFY(onde::Contraste(caseACocher->palette().color(QPalette::Base), fond) >= 3.0);

    // The help picture fills its place with a pixel for each of the screen's.
    auto* image = t.controle<QLabel>("imgAide");
    const QPixmap aide = image->pixmap();
    QCOMPARE(aide.devicePixelRatio(), t.fenetre().devicePixelRatio());
    QVERIFY(qAbs(aide.width() / aide.devicePixelRatio() - image->width()) <= 1);

    // Nothing cut: every caption fits its control, the style list its longest name (a push
    // button's size hint holds the style's minimum sizes, so only its text is measured).
    for (QWidget* controle : t.fenetre().findChildren<QWidget*>()) {
        const QByteArray nom = controle->objectName().toUtf8();
        if (auto* bouton = qobject_cast<QPushButton*>(controle))
            QVERIFY2(bouton->fontMetrics().horizontalAdvance(bouton->text()) + 8 <= bouton->width(),
                     nom.constData());
        else if (qobject_cast<QLabel*>(controle) || qobject_cast<QAbstractButton*>(controle) ||
                 qobject_cast<QComboBox*>(controle))
            QVERIFY2(controle->sizeHint().width() <= controle->width() &&
                         controle->sizeHint().height() <= controle->height(),
                     nom.constData());
    }

    const QString captures = qEnvironmentVariable("ONDE_CAPTURES");
    if (!captures.isEmpty())
        t.fenetre().grab().save(captures + QLatin1Char('/') + style + QStringLiteral(".png"));
}

void TestFenetre::style_parNomSansCasse_ouBoiteDErreur() {
    FenetreDeTest t;
    QVERIFY(onde::AppliquerStyle(QStringLiteral("rUBY graphite")));
    QCOMPARE(onde::StyleActif(), QStringLiteral("Ruby Graphite"));
    QVERIFY(t.boites(Dialogues::Genre::ErreurStyle).isEmpty());

    QVERIFY(!onde::AppliquerStyle(QStringLiteral("Aqua")));
    QCOMPARE(onde::StyleActif(), QStringLiteral("Ruby Graphite"));
    const auto erreurs = t.boites(Dialogues::Genre::ErreurStyle);
    QCOMPARE(erreurs.size(), 1);
    QCOMPARE(erreurs[0].titre, QStringLiteral("Erreur"));
    QCOMPARE(erreurs[0].texte, QStringLiteral("Style 'Aqua' non trouvé"));
}

namespace {
// The head of a version block: VS_VERSIONINFO's lengths, then the fixed file
// information whose file version words sit at bytes 48 and 52.
QByteArray Bloc(quint16 longueurValeur, quint16 majeur, quint16 mineur, quint16 edition,
                quint16 construction) {
    QByteArray bloc(92, '\0');
    auto* octets = reinterpret_cast<uchar*>(bloc.data());
    qToLittleEndian<quint16>(92, octets);
    qToLittleEndian<quint16>(longueurValeur, octets + 2);
    qToLittleEndian<quint32>(0xFEEF04BD, octets + 40);
    qToLittleEndian<quint32>((quint32(majeur) << 16) | mineur, octets + 48);
    qToLittleEndian<quint32>((quint32(edition) << 16) | construction, octets + 52);
    // The product version, different, to catch a read at the wrong place.
    qToLittleEndian<quint32>(0x00090008, octets + 56);
    qToLittleEndian<quint32>(0x00070006, octets + 60);
    return bloc;
}
} // namespace

void TestFenetre::version_duBloc_data() {
    QTest::addColumn<QByteArray>("bloc");
    QTest::addColumn<QString>("version");
    QTest::newRow("10.0.12.7") << Bloc(52, 10, 0, 12, 7) << "10.0.12";
    QTest::newRow("2.5.0.0") << Bloc(52, 2, 5, 0, 0) << "2.5.0";
    QTest::newRow("grands nombres") << Bloc(52, 65535, 1, 40000, 3) << "65535.1.40000";
    QTest::newRow("valeur de 0 octet") << Bloc(0, 1, 2, 3, 4) << "";
    QTest::newRow("valeur de 56 octets") << Bloc(56, 1, 2, 3, 4) << "";
    QTest::newRow("bloc tronqué") << Bloc(52, 1, 2, 3, 4).left(40) << "";
}

void TestFenetre::version_duBloc() {
    QFETCH(QByteArray, bloc);
    QFETCH(QString, version);
    QCOMPARE(onde::VersionDuBloc(bloc), version);
}

void TestFenetre::aide_montreLeTexteEntier() {
    FenetreDeTest t;
    QTest::mouseClick(t.controle("imgAide"), Qt::LeftButton);
    const auto infos = t.boites(Dialogues::Genre::Information);
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos[0].titre, QStringLiteral("Informations"));
    const QString& texte = infos[0].texte;
    QVERIFY(!texte.contains(QLatin1Char('\r')));
    // the first help, whole, comes first
    const QString finOrigine =
        QStringLiteral("il faut choisir un carnet existant ou en créer un au préalable.");
    QVERIFY(texte.contains(finOrigine));
    const QString origine = texte.left(texte.indexOf(finOrigine) + finOrigine.size());
    QVERIFY(
        origine.startsWith(QStringLiteral("A partir d'extractions issues de ONDE, ce programme")));
    QCOMPARE(origine.count(QStringLiteral("\n\n")), 5);
    for (const char* cite :
         {"\"Carnet complet\"", "\"Carnet minimal\"", "\"Nom à afficher\"",
          "\"NOM Prénom (civilité)\"", "\"Informations complémentaires\"", "\"Surnom\""})
        QVERIFY2(origine.contains(QString::fromUtf8(cite)), cite);
    QVERIFY(
        origine.contains(QStringLiteral("\n -- une liste DÉTAILLÉE des élèves NON répartis pour "
                                        "l'ANNÉE N+1 ;\nDans ONDE")));
}

// The help shown for real, found by its name: after the first help, a part for each thing
// added since, each naming its control as the window or the summary shows it.
void TestFenetre::aide_unePartieParAjout() {
    FenetreDeTest t;
    Dialogues::ModeTest(false);
    QString nom, titre, texte;
    bool tientALEcran = false;
    Dialogues::QuandAffiche([&](QDialog* dialogue) {
        nom = dialogue->objectName();
        titre = dialogue->windowTitle();
        if (auto* lignes =
                dialogue->findChild<QLabel*>(Dialogues::NomAide + QStringLiteral("_texte")))
            texte = lignes->text();
        // the whole box on the screen; a long text scrolls inside it
        tientALEcran = dialogue->screen()->availableGeometry().contains(dialogue->frameGeometry());
        QMetaObject::invokeMethod(dialogue, &QDialog::reject, Qt::QueuedConnection);
    });
    QTest::keyClick(&t.fenetre(), Qt::Key_F1);
    Dialogues::QuandAffiche(nullptr);

    QCOMPARE(nom, Dialogues::NomAide);
    QCOMPARE(titre, QStringLiteral("Informations"));
    QVERIFY(tientALEcran);
    const QString finOrigine = QStringLiteral("en créer un au préalable.\n\n");
    QVERIFY(texte.contains(finOrigine));
    const QStringList parties =
        texte.mid(texte.indexOf(finOrigine) + finOrigine.size()).split(QStringLiteral("\n\n"));
    QCOMPARE(parties.size(), 5);
    const auto legende = [&t](const char* controle) {
        return QLatin1Char('"') + t.controle<QAbstractButton>(controle)->text().remove(u'&') +
               QLatin1Char('"');
    };
    const QStringList attendus[] = {
        {QStringLiteral("\"Enregistrer la liste…\""), QStringLiteral("sans_mel.xlsx"),
         QStringLiteral(".csv")},
        {legende("chkRegrouper")},
        {legende("BtnFiches"), QStringLiteral("fiches_classes.pdf")},
        {legende("BtnEnLigne"), QStringLiteral("aperçu"), QStringLiteral("trousseau")},
        {legende("BtnOutlook"), QStringLiteral("contacts_outlook.csv"),
         QStringLiteral("\"Outlook (français)\""),
         QStringLiteral("\"Outlook.com et nouvel Outlook\""), QStringLiteral("catégorie")},
    };
    for (qsizetype i = 0; i < parties.size(); ++i)
        for (const QString& attendu : attendus[i])
            QVERIFY2(parties[i].contains(attendu), qPrintable(attendu + " : " + parties[i]));
}

void TestFenetre::entree_horsBouton_quitte_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("touche");
    QTest::newRow("case à cocher, Entrée") << "chkCopie" << int(Qt::Key_Return);
    QTest::newRow("case à cocher, pavé") << "contact_sans_mél" << int(Qt::Key_Enter);
    QTest::newRow("bouton radio") << "Extensions1" << int(Qt::Key_Return);
    QTest::newRow("liste des styles") << "cbxStyles" << int(Qt::Key_Return);
    QTest::newRow("le bouton Quitter") << "Btn_Quitter" << int(Qt::Key_Return);
}

void TestFenetre::entree_horsBouton_quitte() {
    QFETCH(QString, nom);
    QFETCH(int, touche);
    FenetreDeTest t;
    QSignalSpy quitter(t.controle<QPushButton>("Btn_Quitter"), &QPushButton::clicked);
    QWidget* controle = t.controle(nom.toUtf8().constData());
    controle->setFocus();
    QTest::keyClick(controle, Qt::Key(touche));
    QCOMPARE(quitter.count(), 1);
    QVERIFY(!t.fenetre().isVisible());
    QVERIFY(QFile::exists(t.chemin(QStringLiteral("convertisseur.ini"))));
}

void TestFenetre::entree_surUnBouton_estPourLui() {
    FenetreDeTest t;
    QSignalSpy quitter(t.controle<QPushButton>("Btn_Quitter"), &QPushButton::clicked);
    auto* ouvrir = t.controle<QPushButton>("BtnImport");
    ouvrir->setFocus();
    Dialogues::ProchainChemin(QString()); // the extraction dialog is cancelled
    QTest::keyClick(ouvrir, Qt::Key_Return);
    QCOMPARE(t.boites(Dialogues::Genre::Ouvrir).size(), 1);
    QCOMPARE(quitter.count(), 0);
    QVERIFY(t.fenetre().isVisible());
}

void TestFenetre::fermeture_neQuittePasParLeBouton() {
    FenetreDeTest t;
    QSignalSpy quitter(t.controle<QPushButton>("Btn_Quitter"), &QPushButton::clicked);
    QVERIFY(t.fenetre().close());
    QCOMPARE(quitter.count(), 0);
    QVERIFY(!QFile::exists(t.chemin(QStringLiteral("convertisseur.ini"))));
}

QTEST_MAIN(TestFenetre)
#include "test_fenetre.moc"

// Each main control has its own Alt+letter; a label gives its letter to the box it names.
void TestFenetre::clavier_uneLettreParControle() {
    FenetreDeTest t;
    QMap<QChar, QString> lettres;
    for (QWidget* controle : t.fenetre().findChildren<QWidget*>()) {
        QString texte;
        if (auto* bouton = qobject_cast<QAbstractButton*>(controle))
            texte = bouton->text();
        else if (auto* etiquette = qobject_cast<QLabel*>(controle))
            texte = etiquette->text();
        const qsizetype marque = texte.indexOf(QLatin1Char('&'));
        if (marque < 0 || marque + 1 >= texte.size())
            continue;
        const QChar lettre = texte[marque + 1].toLower();
        QVERIFY2(!lettres.contains(lettre),
                 qPrintable(QStringLiteral("%1 : %2 et %3")
                                .arg(lettre, lettres.value(lettre), controle->objectName())));
        lettres.insert(lettre, controle->objectName());
    }
    for (const char* nom :
         {"BtnImport", "BtnExport", "Btn_lancer", "Btn_Quitter", "contact_sans_mél", "chkCopie",
          "Chk_ListeDiff", "Chk_carnet_par_classe", "chkPatronymeEnfant", "chkRegrouper",
          "Type_Carnet0", "Type_Carnet1", "Extensions0", "Extensions1", "Label_source",
          "Label_sortie", "lblStyles", "BtnOutlook"})
        QVERIFY2(lettres.values().contains(QString::fromUtf8(nom)), nom);
    QCOMPARE(t.controle<QLabel>("Label_source")->buddy(), t.controle("FSource"));
    QCOMPARE(t.controle<QLabel>("Label_sortie")->buddy(), t.controle("FSortie"));
    QCOMPARE(t.controle<QLabel>("lblStyles")->buddy(), t.controle("cbxStyles"));

    // Alt+G ticks the box of contacts without e-mail; Alt+X goes to the extraction's path
    QVERIFY(QTest::qWaitForWindowActive(&t.fenetre()));
    QTest::keyClick(t.fenetre().windowHandle(), Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(t.controle<QCheckBox>("contact_sans_mél")->isChecked()); // an animated click
    QTest::keyClick(t.fenetre().windowHandle(), Qt::Key_X, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), t.controle("FSource"));
}

void TestFenetre::clavier_f1OuvreLAide() {
    FenetreDeTest t;
    QTest::keyClick(&t.fenetre(), Qt::Key_F1);
    const auto aides = t.boites(Dialogues::Genre::Information);
    QCOMPARE(aides.size(), 1);
    QVERIFY(aides[0].texte.startsWith(QStringLiteral("A partir d'extractions issues de ONDE")));
}

// A screen reader names the style list by its label, not by the style it shows, and can
// still read its value and open it.
void TestFenetre::lecteurDEcran_listeDesStylesNommeeParSonEtiquette() {
    FenetreDeTest t;
    auto* liste = t.controle<QComboBox>("cbxStyles");
    QAccessibleInterface* acces = QAccessible::queryAccessibleInterface(liste);
    QVERIFY(acces);
    QCOMPARE(acces->role(), QAccessible::ComboBox);
    QCOMPARE(acces->text(QAccessible::Name), QStringLiteral("Style"));
    QCOMPARE(acces->text(QAccessible::Value), QStringLiteral("Glossy"));
    const auto etiquettes = acces->relations(QAccessible::Label);
    QCOMPARE(etiquettes.size(), 1);
    QCOMPARE(etiquettes[0].first->object(), t.controle("lblStyles"));
    liste->setCurrentIndex(liste->findText(QStringLiteral("Windows")));
    QCOMPARE(acces->text(QAccessible::Name), QStringLiteral("Style"));
    QCOMPARE(acces->text(QAccessible::Value), QStringLiteral("Windows"));

    QCOMPARE(acces->childCount(), 1);
    QCOMPARE(acces->child(0)->object(), liste->view());
    QAccessibleActionInterface* actions = acces->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(liste->view()->isVisible());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(!liste->view()->isVisible());
    // still reached by its label's letter only
    QVERIFY(!(liste->focusPolicy() & Qt::TabFocus));
}

// The help picture has no text of its own: a screen reader has only its name and the key
// that opens it too.
void TestFenetre::lecteurDEcran_imageDAideNommee() {
    FenetreDeTest t;
    QAccessibleInterface* acces = QAccessible::queryAccessibleInterface(t.controle("imgAide"));
    QVERIFY(acces);
    QCOMPARE(acces->text(QAccessible::Name), QStringLiteral("Informations et conseils"));
    QCOMPARE(acces->text(QAccessible::Description), QStringLiteral("Touche F1"));
}
