#include "platform/erreur.h"
#include "platform/fichier_ini.h"
#include "platform/texte.h"
#include "reglages.h"
#include "styles.h"
#include "tconvertisseur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QWindow>
#include <algorithm>
#include <climits>

using onde::FichierIni;
using onde::Reglages;

QString TConvertisseur::s_cheminIni;

void TConvertisseur::DefinirCheminIni(const QString& chemin) {
    s_cheminIni = chemin;
}

std::unique_ptr<FichierIni> TConvertisseur::OpenIniFileInstance() const {
    if (!s_cheminIni.isEmpty())
        return std::make_unique<FichierIni>(s_cheminIni);
    // An installed program cannot write beside its executable: its settings then go to
    // the user's configuration folder, while a copy run from a writable folder keeps
    // them beside itself.
    const QString executable = QCoreApplication::applicationFilePath();
    const QString utilisateur = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString dossier = QFileInfo(executable).path();
    const bool aCote = utilisateur.isEmpty() ||
                       (!onde::DossierSysteme(dossier) && onde::DossierInscriptible(dossier));
    return std::make_unique<FichierIni>(onde::CheminFichierIni(executable, aCote, utilisateur));
}

Reglages TConvertisseur::ReglagesActuels() const {
    Reglages r;
    r.haut = pos().y();
    r.gauche = pos().x();
    r.style = onde::StyleActif();
    r.dossierEntree = m_etat.inDir;
    r.dossierSortie = m_etat.outDir;
    r.contactSansMél = contact_sans_mél->isChecked();
    r.backup = chkCopie->isChecked();
    r.patronymesInverses = chkPatronymeEnfant->isChecked();
    r.unContactParParent = chkRegrouper->isChecked();
    r.typeCarnet = Type_Carnet->ItemIndex();
    r.extension = m_etat.extension;
    return r;
}

void TConvertisseur::RestaureIniFile() {
    Reglages r = ReglagesActuels();
    r.lire(*OpenIniFileInstance());

    m_positionLue = QPoint(r.gauche, r.haut);
    m_aRecadrer = true;
    GarderSurEcran();

    // The input folder is kept as the user left it, and used only while it exists.
    m_etat.inDir = r.dossierEntree;
    m_etat.outDir = r.dossierSortie;
    if (!m_etat.inDir.isEmpty() && QFileInfo(m_etat.inDir).isDir())
        OpenDialog.InitialDir = m_etat.inDir;
    if (!m_etat.outDir.isEmpty())
        SaveDialog.InitialDir = m_etat.outDir;

    // An unknown name leaves the active style, after the style service's own box.
    onde::AppliquerStyle(r.style);
    {
        const QSignalBlocker bloque(cbxStyles);
        cbxStyles->setCurrentIndex(cbxStyles->findText(onde::StyleActif()));
    }
    PlacerListeStyles();

    chkCopie->setChecked(r.backup);
    contact_sans_mél->setChecked(r.contactSansMél);
    // the two exclude each other: a file that holds both keeps the older one
    chkPatronymeEnfant->setChecked(r.patronymesInverses);
    chkRegrouper->setChecked(r.unContactParParent && !r.patronymesInverses);
    ExclureNomEnfantEtRegroupement();
    Type_Carnet->SetItemIndex(r.typeCarnet);

    // The value is kept as read unless the format shown changes, in which case the
    // format handling runs as for the user's own choice.
    m_etat.extension = r.extension;
    const int format = onde::MemeTexteSansCasse(r.extension, u".vcf") ? 1 : 0;
    if (Extensions->ItemIndex() != format)
        Extensions->SetItemIndex(format);
}

void TConvertisseur::PlacerListeStyles() {
    qsizetype longueur = 0;
    for (const QString& nom : onde::NomsDesStyles())
        longueur = std::max(longueur, nom.size());
    if (longueur > 0)
        cbxStyles->resize(qRound(12 * longueur * m_echelle), cbxStyles->height());
    const int margeInterieure = qRound(3 * m_echelle);
    cbxStyles->move(width() - cbxStyles->width() - 5 * margeInterieure, cbxStyles->y());
    lblStyles->move(cbxStyles->x() - lblStyles->width() - margeInterieure, lblStyles->y());
}

void TConvertisseur::SauveIniFile() {
    const std::unique_ptr<FichierIni> ini = OpenIniFileInstance();
    ReglagesActuels().ecrire(*ini);
    // the user's configuration folder may not exist yet
    QDir().mkpath(QFileInfo(ini->chemin()).absolutePath());
    ini->enregistrer();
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
    move(onde::PositionSurEcran(m_positionLue, cadre, ecran));
}
