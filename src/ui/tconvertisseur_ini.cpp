#include "identite.h"
#include "platform/erreur.h"
#include "platform/fichier_ini.h"
#include "styles.h"
#include "tconvertisseur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <algorithm>
#include <climits>

using onde::FichierIni;

namespace {

// The section is named after the window.
const QString Section = QStringLiteral("Convertisseur");

bool DossierExiste(const QString& dossier) {
    return !dossier.isEmpty() && QFileInfo(dossier).isDir();
}

} // namespace

QString TConvertisseur::cheminIni;

void TConvertisseur::DefinirCheminIni(const QString& chemin) {
    cheminIni = chemin;
}

std::unique_ptr<FichierIni> TConvertisseur::OpenIniFileInstance() const {
    if (!cheminIni.isEmpty())
        return std::make_unique<FichierIni>(cheminIni);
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

void TConvertisseur::RestaureIniFile() {
    const std::unique_ptr<FichierIni> ini = OpenIniFileInstance();
    const QScreen* primaire = QGuiApplication::primaryScreen();
    // without any screen there is no edge to keep the window from
    const QRect ecran = primaire ? primaire->geometry() : QRect(0, 0, INT_MAX, INT_MAX);

    // The window stays on the primary screen.
    int haut = ini->lireEntier(Section, u"Haut", pos().y());
    if (haut < 0)
        haut = 80;
    else if (haut >= ecran.height())
        haut = ecran.height() - frameGeometry().height() - 10;
    move(pos().x(), haut);
    int gauche = ini->lireEntier(Section, u"Gauche", pos().x());
    if (gauche < 0)
        gauche = 300;
    else if (gauche >= ecran.width())
        gauche = ecran.width() - frameGeometry().width() - 10;
    move(gauche, pos().y());

    // A vanished output folder is forgotten; the input folder is kept as the user left
    // it, and used only while it exists.
    inDir = ini->lireTexte(Section, u"Dossier entrée", inDir);
    outDir = ini->lireTexte(Section, u"Dossier sortie", outDir);
    if (!DossierExiste(outDir))
        outDir.clear();
    if (DossierExiste(inDir)) {
        OpenDialog->InitialDir = inDir;
        // a folder that cannot be made current leaves the current one as it was
        QDir::setCurrent(inDir);
    }
    if (DossierExiste(outDir))
        SaveDialog->InitialDir = outDir;

    // An unknown name leaves the active style, after the style service's own box.
    onde::AppliquerStyle(ini->lireTexte(Section, u"Style", onde::StyleActif()));
    {
        const QSignalBlocker bloque(cbxStyles);
        cbxStyles->setCurrentIndex(cbxStyles->findText(onde::StyleActif()));
    }

    // The style list is wide enough for the longest name and kept at the right.
    qsizetype longueur = 0;
    for (const QString& nom : onde::NomsDesStyles())
        longueur = std::max(longueur, nom.size());
    if (longueur > 0)
        cbxStyles->resize(int(12 * longueur), cbxStyles->height());
    constexpr int margeInterieure = 3;
    cbxStyles->move(width() - cbxStyles->width() - 5 * margeInterieure, cbxStyles->y());
    lblStyles->move(cbxStyles->x() - lblStyles->width() - 3, lblStyles->y());

    chkCopie->setChecked(ini->lireBooleen(Section, u"Backup", chkCopie->isChecked()));
    contact_sans_mél->setChecked(
        ini->lireBooleen(Section, u"Contact sans mél", contact_sans_mél->isChecked()));
    chkPatronymeEnfant->setChecked(
        ini->lireBooleen(Section, u"Patronymes inversés", chkPatronymeEnfant->isChecked()));

    // Anything beyond the two sizes means none selected, or the last one.
    const int taille = ini->lireEntier(Section, u"Type de carnet", Type_Carnet->ItemIndex());
    Type_Carnet->SetItemIndex(std::clamp(taille, -1, 1));

    // The value is kept as read unless the format shown changes, in which case the
    // format handling runs as for the user's own choice.
    extension = ini->lireTexte(Section, u"Extension du carnet", extension);
    const int format = extension.compare(QStringLiteral(".vcf"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (Extensions->ItemIndex() != format)
        Extensions->SetItemIndex(format);
}

void TConvertisseur::SauveIniFile() {
    const std::unique_ptr<FichierIni> ini = OpenIniFileInstance();
    ini->ecrireEntier(Section, u"Haut", pos().y());
    ini->ecrireEntier(Section, u"Gauche", pos().x());
    ini->ecrireTexte(Section, u"Style", onde::StyleActif());
    ini->ecrireTexte(Section, u"Dossier entrée", inDir);
    ini->ecrireTexte(Section, u"Dossier sortie", outDir);
    ini->ecrireBooleen(Section, u"Contact sans mél", contact_sans_mél->isChecked());
    ini->ecrireBooleen(Section, u"Backup", chkCopie->isChecked());
    ini->ecrireBooleen(Section, u"Patronymes inversés", chkPatronymeEnfant->isChecked());
    ini->ecrireEntier(Section, u"Type de carnet", Type_Carnet->ItemIndex());
    ini->ecrireTexte(Section, u"Extension du carnet", extension);
    ini->ecrireTexte(u"Licence", u"Notice", onde::NoticeCredit());
    // the user's configuration folder may not exist yet
    QDir().mkpath(QFileInfo(ini->chemin()).absolutePath());
    ini->enregistrer();
}
