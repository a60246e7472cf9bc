#include "pilotage/reglages.h"

#include "pilotage/identite.h"
#include "platform/fichier_ini.h"
#include "platform/texte.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace onde {

QString SectionReglages() {
    // named after the window
    return QStringLiteral("Convertisseur");
}

QString CheminReglagesDuProgramme() {
    // An installed program cannot write beside its executable: its settings then go to
    // the user's configuration folder, while a copy run from a writable folder keeps
    // them beside itself.
    const QString executable = QCoreApplication::applicationFilePath();
    const QString utilisateur = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString dossier = QFileInfo(executable).path();
    const bool aCote =
        utilisateur.isEmpty() || (!DossierSysteme(dossier) && DossierInscriptible(dossier));
    return CheminFichierIni(executable, aCote, utilisateur);
}

void Reglages::lire(const FichierIni& ini) {
    const QString section = SectionReglages();
    haut = ini.lireEntier(section, u"Haut", haut);
    gauche = ini.lireEntier(section, u"Gauche", gauche);
    dossierEntree = ini.lireTexte(section, u"Dossier entrée", dossierEntree);
    dossierSortie = ini.lireTexte(section, u"Dossier sortie", dossierSortie);
    if (dossierSortie.isEmpty() || !QFileInfo(dossierSortie).isDir())
        dossierSortie.clear();
    style = ini.lireTexte(section, u"Style", style);
    backup = ini.lireBooleen(section, u"Backup", backup);
    contactSansMél = ini.lireBooleen(section, u"Contact sans mél", contactSansMél);
    patronymesInverses = ini.lireBooleen(section, u"Patronymes inversés", patronymesInverses);
    typeCarnet = std::clamp(ini.lireEntier(section, u"Type de carnet", typeCarnet), -1, 1);
    extension = ini.lireTexte(section, u"Extension du carnet", extension);
    unContactParParent =
        ini.lireBooleen(section, u"Un seul contact par parent", unContactParParent);
    carnetEnLigne = ini.lireTexte(section, u"Carnet en ligne", carnetEnLigne);
    utilisateurEnLigne =
        ini.lireTexte(section, u"Utilisateur du carnet en ligne", utilisateurEnLigne);
    memoriserMotDePasse =
        ini.lireBooleen(section, u"Mémoriser le mot de passe", memoriserMotDePasse);
}

void Reglages::ecrire(FichierIni& ini) const {
    const QString section = SectionReglages();
    ini.ecrireEntier(section, u"Haut", haut);
    ini.ecrireEntier(section, u"Gauche", gauche);
    ini.ecrireTexte(section, u"Style", style);
    ini.ecrireTexte(section, u"Dossier entrée", dossierEntree);
    ini.ecrireTexte(section, u"Dossier sortie", dossierSortie);
    ini.ecrireBooleen(section, u"Contact sans mél", contactSansMél);
    ini.ecrireBooleen(section, u"Backup", backup);
    ini.ecrireBooleen(section, u"Patronymes inversés", patronymesInverses);
    ini.ecrireEntier(section, u"Type de carnet", typeCarnet);
    ini.ecrireTexte(section, u"Extension du carnet", extension);
    // a file that never had the option stays as it was
    if (unContactParParent || ini.contientCle(section, u"Un seul contact par parent"))
        ini.ecrireBooleen(section, u"Un seul contact par parent", unContactParParent);
    if (!carnetEnLigne.isEmpty() || ini.contientCle(section, u"Carnet en ligne"))
        ini.ecrireTexte(section, u"Carnet en ligne", carnetEnLigne);
    if (!utilisateurEnLigne.isEmpty() ||
        ini.contientCle(section, u"Utilisateur du carnet en ligne"))
        ini.ecrireTexte(section, u"Utilisateur du carnet en ligne", utilisateurEnLigne);
    if (memoriserMotDePasse || ini.contientCle(section, u"Mémoriser le mot de passe"))
        ini.ecrireBooleen(section, u"Mémoriser le mot de passe", memoriserMotDePasse);
    ini.ecrireTexte(u"Licence", u"Notice", NoticeCredit());
}

QPoint PositionSurEcran(QPoint lue, QSize cadre, QRect ecran) {
    // Beyond an edge means a part of the frame, status bar or buttons, out of reach.
    auto dansLEcran = [](int valeur, int siNegative, int taille, int debut, int etendue) {
        if (valeur < 0)
            return siNegative;
        const qint64 fin = qint64(debut) + etendue;
        if (qint64(valeur) + taille > fin)
            return int(std::max<qint64>(debut, fin - taille - 10));
        return valeur;
    };
    return {dansLEcran(lue.x(), 300, cadre.width(), ecran.left(), ecran.width()),
            dansLEcran(lue.y(), 80, cadre.height(), ecran.top(), ecran.height())};
}

} // namespace onde
