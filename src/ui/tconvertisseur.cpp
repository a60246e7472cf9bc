#include "tconvertisseur.h"

#include "aide.h"
#include "books/liste_sans_mel.h"
#include "books/outlook.h"
#include "carnet_en_ligne.h"
#include "conversion/conversion.h"
#include "conversion/extraction_lue.h"
#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "conversion/verification.h"
#include "dialogues.h"
#include "extraction/entetes.h"
#include "fiches/fiches_classes.h"
#include "pilotage/identite.h"
#include "pilotage/reglages.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/texte.h"
#include "styles.h"
#include "ui_tconvertisseur.h"
#include "version.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include <climits>
#include <optional>

using namespace onde;

namespace {

const QString TexteInconnue = QStringLiteral(
    "Le fichier indiqué n'est pas une extraction utilisable dans ce programme !\n\nVérifiez "
    "vos données. On attend un fichier parmi :\n -- une liste des RESPONSABLES de l'année en "
    "cours ;\n -- une liste DÉTAILLÉE des élèves RÉPARTIS pour l'année N ;\n -- une liste "
    "DÉTAILLÉE des élèves RÉPARTIS pour l'année N+1 ;\n -- une liste DÉTAILLÉE des élèves NON "
    "répartis pour l'ANNÉE N+1 ;\n");

// An error must not cross Qt's event loop: every handler runs through here, and what
// escapes it goes to the default error box while the program carries on.
template <typename Action> void Proteger(QWidget* fenetre, Action&& action) {
    try {
        action();
    } catch (const Erreur& erreur) {
        Dialogues::Boite(fenetre, Dialogues::Genre::Erreur, TexteBoiteErreur(erreur.message()));
    } catch (const std::exception& erreur) {
        Dialogues::Boite(fenetre, Dialogues::Genre::Erreur,
                         TexteBoiteErreur(QString::fromLocal8Bit(erreur.what())));
    }
}

// A font of the desktop's, larger by `points`: a form's sizes are absolute.
void Agrandir(QWidget* controle, int points) {
    QFont police = controle->font();
    police.setPointSize(police.pointSize() + points);
    controle->setFont(police);
}

void Couleur(QLabel* label, const QColor& couleur) {
    // A style sheet of the label's own outranks the application's, and the palette
    // covers the system style.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, couleur);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(couleur.name()));
}

} // namespace

TConvertisseur::TConvertisseur(const QString& cheminReglages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TConvertisseur>()), m_choix(cheminReglages) {
    Q_INIT_RESOURCE(ressources);
    CreerControles();
    setWindowTitle(TitreFenetre());
    // where a settings file that says nothing puts it
    const Reglages parDefaut;
    move(parDefaut.gauche, parDefaut.haut);

    Connecter();
    AjusterALaPolice();

    // The creation event.
    Proteger(this, [this] { cbxStylesClick(); });
}

// A work still at it is stopped by the launcher, which goes first: it changes nothing.
TConvertisseur::~TConvertisseur() = default;

void TConvertisseur::CreerControles() {
    // The form holds the controls as the user meets them: the paths read-only, to read,
    // select and copy, never typed; a label's Alt+letter for each box (the style list too,
    // which a screen reader names by its label: ListeNommee); Enter for a focused push
    // button (autoDefault), for Btn_Quitter elsewhere; the style list at the right edge,
    // wide enough for every style's name.
    ui->setupUi(this);
    Label_source = ui->Label_source;
    FSource = ui->FSource;
    Btn_lancer = ui->Btn_lancer;
    Btn_Quitter = ui->Btn_Quitter;
    Label_sortie = ui->Label_sortie;
    FSortie = ui->FSortie;
    contact_sans_mél = ui->contact_sans_mél;
    cbxStyles = ui->cbxStyles;
    lblStyles = ui->lblStyles;
    StatusBar1 = ui->StatusBar1;
    imgAide = ui->imgAide;
    BtnExport = ui->BtnExport;
    BtnImport = ui->BtnImport;
    BtnFiches = ui->BtnFiches;
    BtnEnLigne = ui->BtnEnLigne;
    BtnOutlook = ui->BtnOutlook;
    chkCopie = ui->chkCopie;
    Type_Carnet = ui->Type_Carnet;
    Lbl_info_carnet = ui->Lbl_info_carnet;
    Lbl_info_extraction = ui->Lbl_info_extraction;
    Label1 = ui->Label1;
    Chk_carnet_par_classe = ui->Chk_carnet_par_classe;
    Extensions = ui->Extensions;
    Chk_ListeDiff = ui->Chk_ListeDiff;
    chkPatronymeEnfant = ui->chkPatronymeEnfant;
    chkRegrouper = ui->chkRegrouper;

    SaveDialog.Title = QStringLiteral("Nom et emplacement du carnet");
    // the credit and version on the whole width of the bar
    StatusBar1->addWidget(ui->StatusBar1_texte, 1);
    // The stop of a long work, at hand only while one runs: beside the bar's messages,
    // which hide its other widgets.
    BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), StatusBar1);
    BtnAnnuler->setObjectName(QStringLiteral("BtnAnnuler"));
    BtnAnnuler->setAccessibleName(QStringLiteral("Annuler le travail en cours"));
    BtnAnnuler->setToolTip(QStringLiteral("Arrête le travail en cours sans rien modifier (Échap)"));
    BtnAnnuler->setAutoDefault(false);
    BtnAnnuler->hide();
    StatusBar1->addPermanentWidget(BtnAnnuler);
    Type_Carnet->Regrouper();
    Extensions->Regrouper();

    // Large captions on the two big buttons, wrapped by the button's own layout; a larger
    // arrow between the two captions.
    Agrandir(Btn_lancer, 3);
    Agrandir(Btn_Quitter, 3);
    Agrandir(Label1, 6);
    AppliquerCouleurs();
}

void TConvertisseur::Connecter() {
    const auto relier = [this](auto* emetteur, auto signal,
                               void (TConvertisseur::*gestionnaire)()) {
        connect(emetteur, signal, this,
                [this, gestionnaire] { Proteger(this, [&] { (this->*gestionnaire)(); }); });
    };
    relier(Btn_lancer, &QPushButton::clicked, &TConvertisseur::Btn_lancerClick);
    relier(Btn_Quitter, &QPushButton::clicked, &TConvertisseur::Btn_QuitterClick);
    relier(cbxStyles, &QComboBox::activated, &TConvertisseur::cbxStylesChange);
    relier(imgAide, &ImageCliquable::Click, &TConvertisseur::imgAideClick);
    relier(BtnExport, &QPushButton::clicked, &TConvertisseur::BtnExportClick);
    relier(BtnImport, &QPushButton::clicked, &TConvertisseur::BtnImportClick);
    relier(BtnFiches, &QPushButton::clicked, &TConvertisseur::BtnFichesClick);
    relier(BtnEnLigne, &QPushButton::clicked, &TConvertisseur::BtnEnLigneClick);
    relier(BtnOutlook, &QPushButton::clicked, &TConvertisseur::BtnOutlookClick);
    relier(Extensions, &GroupeRadio::Click, &TConvertisseur::ExtensionsClick);
    relier(Chk_carnet_par_classe, &QCheckBox::clicked, &TConvertisseur::Chk_carnet_par_classeClick);
    for (QCheckBox* exclusive : {chkPatronymeEnfant, chkRegrouper})
        relier(exclusive, &QCheckBox::toggled, &TConvertisseur::ExclureNomEnfantEtRegroupement);
    // the options without a rule of their own go straight to the choices
    connect(contact_sans_mél, &QCheckBox::toggled, &m_choix, &Choix::choisirGarderSansMél);
    connect(chkCopie, &QCheckBox::toggled, &m_choix, &Choix::choisirCopie);
    connect(Chk_ListeDiff, &QCheckBox::toggled, &m_choix, &Choix::choisirListeDiffusion);
    connect(Type_Carnet, &GroupeRadio::Click, this,
            [this] { m_choix.choisirTaille(Type_Carnet->ItemIndex()); });
    connect(&m_choix, &Choix::change, this, &TConvertisseur::Afficher);
    connect(&m_choix, &Choix::aDire, this, &TConvertisseur::Message);
    connect(BtnAnnuler, &QPushButton::clicked, this, &TConvertisseur::AnnulerTravail);
    connect(&m_lanceur, &Lanceur::avancement, this, &TConvertisseur::MontrerAvancement);
    connect(&m_lanceur, &Lanceur::conversionTerminee, this, [this](const ResultatRun& resultat) {
        Proteger(this, [&] { FinDuTraitement(resultat); });
    });
    connect(&m_lanceur, &Lanceur::fichesTerminees, this, [this](const ResultatFichier& resultat) {
        FinDuFichier(resultat, QStringLiteral("Fiches de classe enregistrées : "));
    });
    connect(&m_lanceur, &Lanceur::listeTerminee, this, [this](const ResultatFichier& resultat) {
        FinDuFichier(resultat, QStringLiteral("Liste des contacts sans mél enregistrée : "));
    });
    connect(&m_lanceur, &Lanceur::outlookTermine, this, [this](const ResultatOutlook& resultat) {
        Proteger(this, [&] { FinOutlook(resultat); });
    });
    connect(&m_lanceur, &Lanceur::echec, this, [this](const QString& message) {
        Dialogues::Boite(this, Dialogues::Genre::Erreur, TexteBoiteErreur(message));
    });
    connect(&m_lanceur, &Lanceur::termine, this, &TConvertisseur::TravailFini);
    connect(&m_choix, &Choix::lancement, this, [this](bool possible) {
        if (!m_lanceur.occupe() && m_saisie.isEmpty())
            Btn_lancer->setEnabled(possible);
    });
}

void TConvertisseur::Afficher() {
    const auto montrer = [](QLineEdit* zone, const QString& texte) {
        // the same text again would lose the user's selection
        if (zone->text() != texte)
            zone->setText(texte);
    };
    montrer(FSource, m_choix.source());
    montrer(FSortie, m_choix.carnet());
    const std::pair<QCheckBox*, bool> cases[] = {
        {contact_sans_mél, m_choix.garderSansMél()},  {chkCopie, m_choix.copie()},
        {Chk_carnet_par_classe, m_choix.parClasse()}, {Chk_ListeDiff, m_choix.listeDiffusion()},
        {chkPatronymeEnfant, m_choix.nomEnfant()},    {chkRegrouper, m_choix.regrouper()}};
    for (const auto& [boite, cochee] : cases) {
        const QSignalBlocker bloque(boite);
        boite->setChecked(cochee);
    }
    for (const auto& [groupe, index] :
         {std::pair{Type_Carnet, m_choix.taille()}, std::pair{Extensions, m_choix.format()}}) {
        const QSignalBlocker bloque(groupe);
        groupe->SetItemIndex(index);
    }
    // while a run works, every option is off and stays so
    if (m_lanceur.occupe() || !m_saisie.isEmpty())
        return;
    Chk_carnet_par_classe->setEnabled(m_choix.classesPossibles());
    BtnFiches->setEnabled(m_choix.classesPossibles());
    BtnEnLigne->setEnabled(m_choix.enLignePossible());
    // the contacts of any recognised extraction, as the online book takes them
    BtnOutlook->setEnabled(m_choix.typeExtraction() != TypeExtraction::ExtractionInconnue);
    Chk_ListeDiff->setEnabled(m_choix.listeDiffusionPossible());
    chkPatronymeEnfant->setEnabled(m_choix.nomEnfantPossible());
    chkRegrouper->setEnabled(m_choix.regrouperPossible());
}

void TConvertisseur::Demarrer() {
    AppliquerStyle(QStringLiteral("Glossy"));
    ui->StatusBar1_texte->setText(NoticeCredit() + QStringLiteral(" | Version ") + GetVersion());
    Proteger(this, [this] { RestaureIniFile(); });
    {
        const QSignalBlocker bloque(cbxStyles);
        cbxStyles->setCurrentIndex(cbxStyles->findText(StyleActif()));
    }
}

QString TConvertisseur::GetVersion() {
    return VersionDuProgramme();
}

void TConvertisseur::cbxStylesClick() {
    QStringList noms = NomsDesStyles();
    std::sort(noms.begin(), noms.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
    const QSignalBlocker bloque(cbxStyles);
    cbxStyles->clear();
    cbxStyles->addItems(noms);
    cbxStyles->setCurrentIndex(cbxStyles->findText(StyleActif()));
    AppliquerStyle(cbxStyles->currentText());
}

void TConvertisseur::cbxStylesChange() {
    AppliquerStyle(cbxStyles->currentText());
}

void TConvertisseur::imgAideClick() {
    Dialogues::Aide(this, TexteAide());
}

void TConvertisseur::Btn_QuitterClick() {
    SauveIniFile();
    close();
    QCoreApplication::quit();
}

void TConvertisseur::keyPressEvent(QKeyEvent* evenement) {
    // Échap stops the work at hand; no control takes it before the window
    if (evenement->key() == Qt::Key_Escape && m_lanceur.occupe()) {
        evenement->accept();
        AnnulerTravail();
        return;
    }
    if (evenement->key() == Qt::Key_F1) {
        evenement->accept();
        Proteger(this, [this] { imgAideClick(); });
        return;
    }
    // A focused push button takes Enter for itself (autoDefault); any other Enter
    // reaches the window and goes to the default button.
    if ((evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) &&
        Btn_Quitter->isEnabled()) {
        evenement->accept();
        Btn_Quitter->click();
        return;
    }
    QWidget::keyPressEvent(evenement);
}

void TConvertisseur::showEvent(QShowEvent* evenement) {
    // The window manager gives the frame its title bar by the time the window is exposed.
    if (m_aRecadrer && windowHandle())
        windowHandle()->installEventFilter(this);
    QWidget::showEvent(evenement);
}

void TConvertisseur::changeEvent(QEvent* evenement) {
    // A new style brings a new background; the two coloured captions follow it.
    if (evenement->type() == QEvent::PaletteChange || evenement->type() == QEvent::StyleChange)
        AppliquerCouleurs();
    QWidget::changeEvent(evenement);
}

void TConvertisseur::AjusterALaPolice() {
    // The window is drawn for a 9-point font at 96 dpi (12 pixels); a larger desktop
    // font enlarges the whole window so that no caption is cut.
    const qreal echelle = std::max(1.0, QFontInfo(font()).pixelSize() / 12.0);
    if (echelle != 1.0) {
        auto fois = [echelle](int valeur) { return qRound(valeur * echelle); };
        for (QWidget* controle : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect g = controle->geometry();
            controle->setGeometry(fois(g.x()), fois(g.y()), fois(g.x() + g.width()) - fois(g.x()),
                                  fois(g.y() + g.height()) - fois(g.y()));
        }
        setFixedSize(fois(width()), fois(height()));
    }
    // As many pixels as the screen has for the picture, so it stays sharp when scaled.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap aide =
        QPixmap(QStringLiteral(":/ressources/aide.png"))
            .scaled(imgAide->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    aide.setDevicePixelRatio(ratio);
    imgAide->setPixmap(aide);
}

void TConvertisseur::AppliquerCouleurs() {
    const CouleursEtiquettes couleurs = CouleursDuStyle();
    Couleur(Lbl_info_carnet, couleurs.suivi);
    Couleur(Lbl_info_extraction, couleurs.extraction);
}

void TConvertisseur::closeEvent(QCloseEvent* evenement) {
    // A work is at it: the window closes once it is over, whole or cancelled.
    if (m_lanceur.occupe()) {
        evenement->ignore();
        m_fermerApres = true;
        AnnoncerDansLaBarre(
            QStringLiteral("Un traitement est en cours : la fenêtre se fermera une fois les "
                           "carnets écrits (Échap l'arrête sans rien modifier)."));
        return;
    }
    // Closing any other way than Btn_Quitter leaves the settings as they were.
    evenement->accept();
}

// The settings: the choices read and write them; the window adds its place and style.

void TConvertisseur::RestaureIniFile() {
    Reglages actuels;
    actuels.haut = pos().y();
    actuels.gauche = pos().x();
    actuels.style = StyleActif();
    const int format = m_choix.format();
    const Reglages r = m_choix.lireReglages(actuels);

    m_positionLue = QPoint(r.gauche, r.haut);
    m_aRecadrer = true;
    GarderSurEcran();

    // An unknown name leaves the active style, after the style service's own box.
    AppliquerStyle(r.style);
    {
        const QSignalBlocker bloque(cbxStyles);
        cbxStyles->setCurrentIndex(cbxStyles->findText(StyleActif()));
    }
    // a format read that differs from the one shown is told as the user's own choice
    if (m_choix.format() != format)
        LegendeFormat();
}

void TConvertisseur::SauveIniFile() {
    Reglages r = m_choix.reglagesActuels();
    r.haut = pos().y();
    r.gauche = pos().x();
    r.style = StyleActif();
    m_choix.enregistrerReglages(r);
}

void TConvertisseur::GarderSurEcran() {
    const QScreen* primaire = QGuiApplication::primaryScreen();
    // without any screen there is no edge to keep the window from
    const QRect ecran = primaire ? primaire->availableGeometry() : QRect(0, 0, INT_MAX, INT_MAX);
    // Until the window is on screen the title bar is not known: a guess stands for it.
    const QWindow* fenetre = windowHandle();
    const QSize cadre = fenetre && fenetre->isExposed()
                            ? frameGeometry().size()
                            : frameGeometry().size().expandedTo(size() + QSize(0, 30));
    move(PositionSurEcran(m_positionLue, cadre, ecran));
}

// Choosing the extraction

void TConvertisseur::BtnImportClick() {
    OpenDialog.Title = QStringLiteral("Ouvrir");
    OpenDialog.InitialDir = m_choix.etat().inDir;
    OpenDialog.Filter = QStringLiteral("Extraction ONDE (*.csv)|*.csv|Fichier TXT (*.txt)|*.txt");
    OpenDialog.FilterIndex = 1;
    if (!OpenDialog.Execute(this))
        return;
    ChoisirExtraction(OpenDialog.FileName);
}

void TConvertisseur::ChoisirExtraction(const QString& chemin) {
    switch (m_choix.choisirExtraction(chemin)) {
    case TypeExtraction::ExtractionInconnue:
        Lbl_info_extraction->setText(QStringLiteral("Extraction de type inconnu !"));
        Dialogues::Boite(this, Dialogues::Genre::Avertissement, TexteInconnue);
        break;
    case TypeExtraction::ExtractionResponsables:
        Lbl_info_extraction->setText(QStringLiteral("Extraction des responsables"));
        break;
    case TypeExtraction::ElevesRepartis:
        Lbl_info_extraction->setText(QStringLiteral("Elèves répartis années N ou N+1"));
        break;
    case TypeExtraction::ElevesNonRepartis:
        Lbl_info_extraction->setText(QStringLiteral("Elèves non répartis, année N+1"));
        break;
    }
}

// Choosing the destination

void TConvertisseur::BtnExportClick() {
    if (m_choix.parClasse()) {
        const QString dossier = Dialogues::ChoisirDossier(this, m_choix.dossierPourLesClasses());
        if (!dossier.isEmpty())
            m_choix.choisirDossierDesClasses(dossier);
        return;
    }

    SaveDialog.Title = QStringLiteral("Nom et emplacement du carnet");
    SaveDialog.InitialDir = m_choix.etat().outDir;
    SaveDialog.Filter = QStringLiteral(
        "Carnet pour Thunderbird ou Convergence (*.ldif)|*.ldif|Carnet pour tous (*.vcf)|*.vcf");
    SaveDialog.FilterIndex = m_choix.format() + 1;
    SaveDialog.DefaultExt = Extensions->ItemText(m_choix.format());
    if (!SaveDialog.Execute(this))
        return;
    m_choix.choisirCarnet(SaveDialog.FileName);
    if (m_choix.etat().extension == QStringLiteral(".ldif"))
        Lbl_info_carnet->setText(QStringLiteral("Carnet LDIF pour Thunderbird ou Convergence"));
    else if (m_choix.etat().extension == QStringLiteral(".vcf"))
        Lbl_info_carnet->setText(QStringLiteral("Carnet VCF pour tous"));
}

void TConvertisseur::ExtensionsClick() {
    m_choix.choisirFormat(Extensions->ItemIndex());
    LegendeFormat();
}

void TConvertisseur::LegendeFormat() {
    if (m_choix.format() == 0)
        Lbl_info_carnet->setText(QStringLiteral("Carnet(s) LDIF pour Thunderbird ou Convergence"));
    else if (m_choix.format() == 1)
        Lbl_info_carnet->setText(QStringLiteral("Carnet(s) VCF pour toute application"));
}

void TConvertisseur::Chk_carnet_par_classeClick() {
    m_choix.choisirParClasse(Chk_carnet_par_classe->isChecked());
}

void TConvertisseur::NameOut() {
    m_choix.nommerCarnet();
}

void TConvertisseur::SetBtn_Lancer() {
    m_choix.autoriserLancer();
}

// The run

ParametresRun TConvertisseur::ParametresDuRun() const {
    return m_choix.parametresDuRun();
}

void TConvertisseur::Btn_lancerClick() {
    if (m_lanceur.occupe())
        return;
    // The controls keep the choices within the rules (Choix, on the usage check both front
    // ends share): the run tells what is wrong with the extraction itself.
    const ParametresRun p = ParametresDuRun();
    m_dernierRun = p;
    m_carnetsDuRun.clear();

    // The run works off the window's thread, so that the window stays alive; nothing the
    // user does meanwhile reaches it but a stop, and it asks nothing of the window.
    if (!m_lanceur.lancerConversion(p)) {
        Dialogues::Boite(this, Dialogues::Genre::Erreur,
                         TexteBoiteErreur(QStringLiteral("Le traitement n'a pas pu démarrer.")));
        return;
    }
    m_legendeLancer = Btn_lancer->text();
    Btn_lancer->setText(QStringLiteral("Traitement en cours..."));
    Btn_lancer->setCursor(Qt::WaitCursor);
    DebutDuTravail(Travail::Conversion);
}

void TConvertisseur::DebutDuTravail(Travail travail) {
    m_travail = travail;
    // the list after its run: the controls are off already, as they were before the run
    if (m_saisie.isEmpty())
        SaisieActive(false);
    m_debutTraitement = QDateTime::currentMSecsSinceEpoch();
    BtnAnnuler->setEnabled(true);
    BtnAnnuler->show();
}

void TConvertisseur::AnnulerTravail() {
    if (!m_lanceur.occupe())
        return;
    m_lanceur.annuler();
    BtnAnnuler->setEnabled(false);
    StatusBar1->showMessage(QStringLiteral("Annulation en cours…"));
}

void TConvertisseur::TravailFini() {
    // a work started by the one that ended (the list after its run) keeps the controls off
    if (m_lanceur.occupe())
        return;
    BtnAnnuler->hide();
    if (!m_legendeLancer.isEmpty()) {
        Btn_lancer->setText(m_legendeLancer);
        Btn_lancer->unsetCursor();
        m_legendeLancer.clear();
    }
    SaisieActive(true);
    emit TraitementTermine();
    if (m_fermerApres)
        close();
}

void TConvertisseur::FinDuFichier(const ResultatFichier& resultat, const QString& annonce) {
    StatusBar1->clearMessage();
    switch (resultat.issue) {
    case IssueFichier::Enregistre:
        AnnoncerDansLaBarre(annonce + QDir::toNativeSeparators(resultat.chemin));
        break;
    case IssueFichier::Annule:
        AnnoncerDansLaBarre(MessageFichierAnnule());
        break;
    case IssueFichier::Echec:
        Dialogues::Boite(this, Dialogues::Genre::Erreur, TexteBoiteErreur(resultat.erreur),
                         resultat.cause == resultat.erreur ? QString() : resultat.cause);
        break;
    }
}

void TConvertisseur::FinDuTraitement(const ResultatRun& resultat) {
    m_choix.apresLeRun(m_dernierRun, resultat);
    m_carnetsDuRun = resultat.carnets;
    Btn_lancer->setText(m_legendeLancer);
    Btn_lancer->unsetCursor();
    m_legendeLancer.clear();
    StatusBar1->clearMessage();

    // the controls come back once every message is read (TravailFini)
    switch (resultat.issue) {
    case IssueRun::Annulee:
        AnnoncerDansLaBarre(resultat.messages.value(0));
        break;
    case IssueRun::EchecReconnaissance:
    case IssueRun::Echec:
        Dialogues::Boite(this, Dialogues::Genre::Erreur, TexteBoiteErreur(resultat.erreur),
                         resultat.cause == resultat.erreur ? QString() : resultat.cause);
        break;
    case IssueRun::NonReconnue:
        for (const QString& message : resultat.messages)
            Message(message);
        break;
    case IssueRun::SourceDisparue:
    case IssueRun::AucunContact:
    case IssueRun::Terminee:
        if (resultat.issue == IssueRun::Terminee) {
            // Where the books went, until the next action.
            const QString cartes = resultat.dossierCartes.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" ; fiches dans ") +
                                             QDir::toNativeSeparators(resultat.dossierCartes);
            if (m_dernierRun.parClasse)
                AnnoncerDansLaBarre(QStringLiteral("Carnets enregistrés dans ") +
                                    DossierDesCarnets(m_dernierRun) + cartes);
            else
                AnnoncerDansLaBarre(QStringLiteral("Carnet enregistré : ") +
                                    QDir::toNativeSeparators(m_dernierRun.destination) + cartes);
        }
        for (qsizetype i = 0; i < resultat.messages.size(); ++i) {
            if (i == resultat.bilan)
                Bilan(resultat.messages[i], resultat);
            else if (resultat.issue == IssueRun::AucunContact)
                // its details tell what was left as it was
                Dialogues::Boite(this, Dialogues::Genre::Simple, resultat.messages[i],
                                 resultat.carnetsLaissés);
            else
                Message(resultat.messages[i]);
        }
        break;
    }
}

void TConvertisseur::SaisieActive(bool active) {
    if (!active) {
        m_saisie.clear();
        for (QWidget* controle : std::initializer_list<QWidget*>{
                 Btn_lancer, BtnImport, BtnExport, BtnFiches, BtnEnLigne, BtnOutlook,
                 contact_sans_mél, chkCopie, Type_Carnet, Chk_carnet_par_classe, Extensions,
                 Chk_ListeDiff, chkPatronymeEnfant, chkRegrouper, cbxStyles, Btn_Quitter}) {
            m_saisie.append({controle, controle->isEnabled()});
            controle->setEnabled(false);
        }
        return;
    }
    for (const auto& [controle, etaitActif] : std::as_const(m_saisie))
        controle->setEnabled(etaitActif);
    m_saisie.clear();
}

void TConvertisseur::MontrerAvancement(qsizetype lignes, qsizetype total) {
    // a short run shows nothing: it is over before it could be read
    if (!m_lanceur.occupe() || !BtnAnnuler->isEnabled() ||
        QDateTime::currentMSecsSinceEpoch() - m_debutTraitement < 500)
        return;
    switch (m_travail) {
    case Travail::Conversion:
        StatusBar1->showMessage(TexteAvancement(lignes, total));
        break;
    case Travail::Fiches:
        StatusBar1->showMessage(
            QStringLiteral("Fiches de classe en cours : %1 classes sur %2").arg(lignes).arg(total));
        break;
    case Travail::Liste:
    case Travail::Outlook:
    case Travail::EnLigne: // the online book's dialog shows its own
        break;
    }
}

void TConvertisseur::AnnoncerDansLaBarre(const QString& texte) {
    StatusBar1->showMessage(texte);
    // the next click or key press in the window takes it away
    qApp->installEventFilter(this);
}

void TConvertisseur::RetablirBarre() {
    if (m_lanceur.occupe())
        return;
    StatusBar1->clearMessage();
    qApp->removeEventFilter(this);
}

bool TConvertisseur::eventFilter(QObject* objet, QEvent* evenement) {
    const QEvent::Type type = evenement->type();
    if (type == QEvent::Expose && objet == windowHandle() && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        if (m_aRecadrer) {
            m_aRecadrer = false;
            GarderSurEcran();
        }
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(objet);
        if (widget && (widget == this || isAncestorOf(widget)))
            RetablirBarre();
    }
    return QWidget::eventFilter(objet, evenement);
}

void TConvertisseur::Message(const QString& texte) {
    Dialogues::Boite(this, Dialogues::Genre::Simple, texte);
}

void TConvertisseur::Bilan(const QString& texte, const ResultatRun& resultat) {
    QStringList details;
    if (!resultat.sansMél.empty())
        details << TexteListeSansMél(resultat.sansMél);
    // records that made no contact at all: said below the list, never in the summary itself
    if (resultat.fichesVides > 0)
        details << QString::number(resultat.fichesVides) +
                       QStringLiteral(" fiche(s) sans nom, sans prénom et sans mél ignorée(s).");
    if (resultat.sansMél.empty()) {
        Dialogues::Boite(this, Dialogues::Genre::Simple, texte,
                         details.join(QStringLiteral("\n\n")));
        return;
    }
    if (Dialogues::BilanAvecListe(this, texte, details.join(QStringLiteral("\n\n"))))
        EnregistrerListeSansMél(resultat.sansMél);
}

void TConvertisseur::EnregistrerListeSansMél(const std::vector<TParent>& sansMél) {
    int filtre = 1;
    // the summary, once closed, is not shown again: the dialog comes back until the list is
    // saved or the dialog cancelled
    const QString chemin = DemanderAnnexe(
        {QStringLiteral("Liste des contacts sans mél"), DossierDesCarnets(m_dernierRun),
         QString::fromUtf16(NomListeSansMél),
         QStringLiteral("Classeur (*.xlsx)|*.xlsx|Liste pour tableur (*.csv)|*.csv|Tous les "
                        "fichiers (*.*)|*.*"),
         QStringLiteral("xlsx"),
         QStringLiteral("La liste des contacts sans mél ne peut remplacer ni l'extraction, ni le "
                        "carnet : choisissez un autre nom."),
         ExtensionListeSansMélAcceptee, MessageExtensionListeSansMél},
        filtre,
        [this](const QString& c) { return AnnexeInterdite(c, m_dernierRun, m_carnetsDuRun); });
    if (chemin.isEmpty())
        return;
    // written off the window's thread: a district's list takes its time
    if (m_lanceur.lancerListeSansMél(sansMél, chemin))
        DebutDuTravail(Travail::Liste);
}

QString TConvertisseur::DemanderAnnexe(const Annexe& annexe, int& filtre,
                                       const std::function<bool(const QString&)>& interdit) {
    QString dossier = annexe.dossier;
    QString nom = annexe.nom;
    for (;;) {
        const QString chemin = Dialogues::EnregistrerFichier(
            this, annexe.titre, dossier, nom, annexe.filtres, filtre, annexe.extension);
        if (chemin.isEmpty())
            return {};
        dossier = QDir::toNativeSeparators(QFileInfo(chemin).absolutePath());
        nom = QFileInfo(chemin).fileName();
        // neither the extraction nor a book may be lost to it
        if (interdit(chemin)) {
            Dialogues::Boite(this, Dialogues::Genre::Erreur, annexe.refusRemplacement);
            continue;
        }
        if (!annexe.extensionAcceptee(chemin)) {
            Dialogues::Boite(this, Dialogues::Genre::Erreur, annexe.refusExtension(chemin));
            continue;
        }
        if (RemplacementAccepte(chemin))
            return chemin;
    }
}

bool TConvertisseur::RemplacementAccepte(const QString& chemin) {
    return !QFileInfo::exists(chemin) ||
           Dialogues::Question(this, QStringLiteral("Le fichier « %1 » existe déjà.\nVoulez-vous "
                                                    "le remplacer ?")
                                         .arg(QDir::toNativeSeparators(chemin)));
}

void TConvertisseur::BtnFichesClick() {
    const ParametresRun p = ParametresDuRun();
    if (const std::optional<QString> erreur = VerifierFiches(p)) {
        Dialogues::Boite(this, Dialogues::Genre::Erreur, TexteBoiteErreur(*erreur));
        return;
    }
    int filtre = 1;
    const QString chemin = Dialogues::EnregistrerFichier(
        this, QStringLiteral("Fiches de classe"), DossierDesCarnets(p),
        QStringLiteral("fiches_classes.pdf"), QStringLiteral("Document PDF (*.pdf)|*.pdf"), filtre,
        QStringLiteral("pdf"));
    if (chemin.isEmpty())
        return;
    // read once for the books it would replace and for the sheets themselves
    ExtractionLue extraction;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        extraction = LireExtraction(p.source);
    }
    // neither the extraction nor a book may be lost to them
    if (AnnexeInterdite(chemin, p, CarnetsPrevus(p, extraction))) {
        Dialogues::Boite(this, Dialogues::Genre::Erreur,
                         QStringLiteral("Les fiches de classe ne peuvent remplacer ni "
                                        "l'extraction, ni un carnet : choisissez un autre nom."));
        return;
    }
    if (!RemplacementAccepte(chemin))
        return;
    // drawn off the window's thread: a district's sheets take their time
    if (m_lanceur.lancerFiches(p, std::move(extraction), QDate::currentDate(), chemin))
        DebutDuTravail(Travail::Fiches);
}

void TConvertisseur::BtnEnLigneClick() {
    if (m_lanceur.occupe() || findChild<DialogueEnLigne*>())
        return;
    // its steps go through the launcher; the window waits for it, being modal to it
    m_travail = Travail::EnLigne;
    auto* dialogue = new DialogueEnLigne(m_choix, m_lanceur, this);
    connect(dialogue, &QDialog::finished, this, [this, dialogue] {
        // what was sent, until the next action
        // the counts, as the command line prints them
        if (const std::optional<onde::Bilan>& envoi = dialogue->dernierBilan())
            AnnoncerDansLaBarre(TexteBilan(*envoi));
        dialogue->deleteLater();
    });
    dialogue->open();
}

void TConvertisseur::BtnOutlookClick() {
    if (m_lanceur.occupe())
        return;
    const ParametresRun p = ParametresDuRun();
    // read once, after the first answer, for the books it may not replace and the contacts
    std::optional<ExtractionLue> extraction;
    QStringList carnets;
    int filtre = m_filtreOutlook;
    const QString chemin = DemanderAnnexe(
        {QStringLiteral("Contacts pour Outlook"), DossierDesCarnets(p),
         QString::fromUtf16(NomContactsOutlook),
         QStringLiteral("Outlook (français) (*.csv)|*.csv|Outlook.com et nouvel Outlook "
                        "(*.csv)|*.csv"),
         QStringLiteral("csv"),
         QStringLiteral("Les contacts pour Outlook ne peuvent remplacer ni l'extraction, ni un "
                        "carnet : choisissez un autre nom."),
         ExtensionOutlookAcceptee, MessageExtensionOutlook},
        filtre, [&](const QString& c) {
            if (!extraction) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                extraction = LireExtraction(p.source);
                carnets = CarnetsPrevus(p, *extraction);
            }
            return AnnexeInterdite(c, p, carnets);
        });
    if (chemin.isEmpty())
        return;
    // the Outlook picked is proposed again
    m_filtreOutlook = filtre == 2 ? 2 : 1;
    const CibleOutlook cible = m_filtreOutlook == 2 ? CibleOutlook::Web : CibleOutlook::Francais;
    // the rows walked and the file written off the window's thread
    if (m_lanceur.lancerOutlook(p, std::move(*extraction), cible, chemin))
        DebutDuTravail(Travail::Outlook);
}

void TConvertisseur::FinOutlook(const ResultatOutlook& resultat) {
    if (resultat.fichier.issue != IssueFichier::Enregistre) {
        FinDuFichier(resultat.fichier, QString());
        return;
    }
    StatusBar1->clearMessage();
    const QString bilan =
        MessageContactsOutlook(resultat.cible, resultat.fichier.chemin, resultat.contacts);
    AnnoncerDansLaBarre(bilan);
    QString texte = bilan + QStringLiteral(".\n\n") + ImportContactsOutlook(resultat.cible);
    if (!resultat.abimes.isEmpty())
        texte += QStringLiteral("\n\n") + AvertissementContactsOutlook(resultat.abimes);
    Dialogues::Boite(this,
                     resultat.abimes.isEmpty() ? Dialogues::Genre::Simple
                                               : Dialogues::Genre::Avertissement,
                     texte);
}

void TConvertisseur::ExclureNomEnfantEtRegroupement() {
    // both read first: the choices show themselves again at each change
    const bool nomEnfant = chkPatronymeEnfant->isChecked();
    const bool regrouper = chkRegrouper->isChecked();
    m_choix.choisirNomEnfant(nomEnfant);
    m_choix.choisirRegrouper(regrouper);
}

// Drag and drop: one file dropped is an extraction chosen.

namespace {
QString FichierDepose(const QMimeData* donnees) {
    if (!donnees || !donnees->hasUrls() || donnees->urls().size() != 1)
        return {};
    const QUrl url = donnees->urls().first();
    if (!url.isLocalFile())
        return {};
    const QString chemin = url.toLocalFile();
    return QFileInfo(chemin).isFile() ? QDir::toNativeSeparators(chemin) : QString();
}
} // namespace

void TConvertisseur::dragEnterEvent(QDragEnterEvent* evenement) {
    if (!FichierDepose(evenement->mimeData()).isEmpty())
        evenement->acceptProposedAction();
}

void TConvertisseur::dropEvent(QDropEvent* evenement) {
    const QString chemin = FichierDepose(evenement->mimeData());
    if (chemin.isEmpty())
        return;
    if (DeposerFichier(chemin))
        evenement->acceptProposedAction();
    else
        evenement->ignore();
}

bool TConvertisseur::DeposerFichier(const QString& chemin) {
    // the run took its extraction and its books when it started: nothing moves them now
    if (m_lanceur.occupe()) {
        AnnoncerDansLaBarre(QStringLiteral("Un traitement est en cours : attendez sa fin pour "
                                           "choisir une autre extraction."));
        return false;
    }
    Proteger(this, [this, chemin] { ChoisirExtraction(chemin); });
    return true;
}
