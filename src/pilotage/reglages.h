#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace onde {

class FichierIni;

// What the settings file keeps from one use of the window to the next, as plain values:
// the window copies them from its controls and back, this reads and writes the file.
struct Reglages {
    int haut = 100;
    int gauche = 300;
    QString style;
    QString dossierEntree;
    QString dossierSortie;
    bool contactSansMél = false;
    bool backup = false;
    bool patronymesInverses = false;
    bool unContactParParent = false;
    int typeCarnet = 1; // 0 "Complet", 1 "Minimal", -1 none
    QString extension;
    // The online book: its address and who logs in, and whether the system's keyring keeps
    // the password (the password itself is never here).
    QString carnetEnLigne;
    QString utilisateurEnLigne;
    bool memoriserMotDePasse = false;

    // Reads every key over the values held, which stay where a key is missing or
    // unreadable. "Type de carnet" is brought within -1 to 1, and an output folder that
    // does not exist is forgotten.
    void lire(const FichierIni& ini);
    // Writes every key in the file's order, then the credit notice.
    void ecrire(FichierIni& ini) const;
};

// The section of the window's keys.
QString SectionReglages();

// Where the program keeps its settings: beside its executable when it runs from a folder
// it may write, otherwise in the user's configuration folder.
QString CheminReglagesDuProgramme();

// A window position read from the settings, kept on the screen: a negative top becomes
// 80 and a negative left 300; a window (its frame, title bar included) that would cross
// the screen's bottom or right edge is put 10 pixels inside that edge.
QPoint PositionSurEcran(QPoint lue, QSize cadre, QRect ecran);

} // namespace onde
