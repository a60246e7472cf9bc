#include "pilotage/reglages.h"
#include "styles.h"
#include "tconvertisseur.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>
#include <climits>

using onde::Reglages;

void TConvertisseur::RestaureIniFile() {
    Reglages actuels;
    actuels.haut = pos().y();
    actuels.gauche = pos().x();
    actuels.style = onde::StyleActif();
    const int format = m_choix.format();
    const Reglages r = m_choix.lireReglages(actuels);

    m_positionLue = QPoint(r.gauche, r.haut);
    m_aRecadrer = true;
    GarderSurEcran();

    // An unknown name leaves the active style, after the style service's own box.
    onde::AppliquerStyle(r.style);
    {
        const QSignalBlocker bloque(cbxStyles);
        cbxStyles->setCurrentIndex(cbxStyles->findText(onde::StyleActif()));
    }
    // a format read that differs from the one shown is told as the user's own choice
    if (m_choix.format() != format)
        LegendeFormat();
}

void TConvertisseur::SauveIniFile() {
    Reglages r = m_choix.reglagesActuels();
    r.haut = pos().y();
    r.gauche = pos().x();
    r.style = onde::StyleActif();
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
    move(onde::PositionSurEcran(m_positionLue, cadre, ecran));
}
