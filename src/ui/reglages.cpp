#include "reglages.h"

#include "identite.h"
#include "platform/fichier_ini.h"
#include "platform/texte.h"

#include <QFileInfo>
#include <algorithm>

namespace onde {

QString SectionReglages() {
    // named after the window
    return QStringLiteral("Convertisseur");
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
    contactSansMel = ini.lireBooleen(section, u"Contact sans mél", contactSansMel);
    patronymesInverses = ini.lireBooleen(section, u"Patronymes inversés", patronymesInverses);
    typeCarnet = std::clamp(ini.lireEntier(section, u"Type de carnet", typeCarnet), -1, 1);
    extension = ini.lireTexte(section, u"Extension du carnet", extension);
}

void Reglages::ecrire(FichierIni& ini) const {
    const QString section = SectionReglages();
    ini.ecrireEntier(section, u"Haut", haut);
    ini.ecrireEntier(section, u"Gauche", gauche);
    ini.ecrireTexte(section, u"Style", style);
    ini.ecrireTexte(section, u"Dossier entrée", dossierEntree);
    ini.ecrireTexte(section, u"Dossier sortie", dossierSortie);
    ini.ecrireBooleen(section, u"Contact sans mél", contactSansMel);
    ini.ecrireBooleen(section, u"Backup", backup);
    ini.ecrireBooleen(section, u"Patronymes inversés", patronymesInverses);
    ini.ecrireEntier(section, u"Type de carnet", typeCarnet);
    ini.ecrireTexte(section, u"Extension du carnet", extension);
    ini.ecrireTexte(u"Licence", u"Notice", NoticeCredit());
}

QPoint PositionSurEcran(QPoint lue, QSize fenetre, QRect ecran) {
    int haut = lue.y();
    if (haut < 0)
        haut = 80;
    else if (haut >= ecran.height())
        haut = ecran.height() - fenetre.height() - 10;
    int gauche = lue.x();
    if (gauche < 0)
        gauche = 300;
    else if (gauche >= ecran.width())
        gauche = ecran.width() - fenetre.width() - 10;
    return {gauche, haut};
}

} // namespace onde
