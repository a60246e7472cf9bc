#pragma once

#include "controles.h"
#include "conversion/hote.h"
#include "platform/encodage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QWidget>
#include <memory>

namespace onde {
class FichierIni;
}

// The one window of the program. Every control is public under its own name (also its
// objectName), so that the settings and the tests reach it as the handlers do.
class TConvertisseur : public QWidget, public onde::HoteRun {
    Q_OBJECT
public:
    explicit TConvertisseur(QWidget* parent = nullptr);
    ~TConvertisseur() override;

    // Controls, in the order of the form.
    QLabel* Label_source;
    onde::DialogueOuvrir* OpenDialog;
    QLineEdit* FSource;
    QPushButton* Btn_lancer;
    QPushButton* Btn_Quitter;
    QLabel* Label_sortie;
    QLineEdit* FSortie;
    QCheckBox* contact_sans_mél;
    onde::DialogueEnregistrer* SaveDialog;
    QComboBox* cbxStyles;
    QLabel* lblStyles;
    QStatusBar* StatusBar1;
    onde::ImageCliquable* imgAide;
    QPushButton* BtnExport;
    QPushButton* BtnImport;
    QCheckBox* chkCopie;
    onde::GroupeRadio* Type_Carnet;
    QLabel* Lbl_info_carnet;
    QLabel* Lbl_info_extraction;
    QLabel* Label1;
    QCheckBox* Chk_carnet_par_classe;
    onde::GroupeRadio* Extensions;
    QCheckBox* Chk_ListeDiff;
    QCheckBox* chkPatronymeEnfant;

    // State shared with the run and the settings.
    onde::Encodage encodage = onde::Encodage::NonDefini;
    QString extension;
    QString séparateur;
    QString inDir;
    QString outDir;
    bool nomManuel = false;

    // Settings file (tconvertisseur_ini.cpp).
    void RestaureIniFile();
    void SauveIniFile();
    std::unique_ptr<onde::FichierIni> OpenIniFileInstance() const;
    // Where the settings live; empty means beside the executable.
    static void DefinirCheminIni(const QString& chemin);
    static QString cheminIni;

    // Start-up steps 4 to 8, once the window exists.
    void Demarrer();

    static QString GetVersion();

    // Choosing source and destination.
    void NameOut();
    void SetBtn_Lancer();
    // Steps of BtnImportClick once a file is chosen; also used by a drop.
    void ChoisirExtraction(const QString& chemin);

    // HoteRun
    void Message(const QString& texte) override;
    QString LegendeBouton() const override;
    void DefinirLegendeBouton(const QString& legende) override;
    void ActiverBouton(bool actif) override;
    void CurseurBouton(onde::Curseur curseur) override;

public slots:
    void Btn_lancerClick();
    void Btn_QuitterClick();
    void cbxStylesChange();
    void cbxStylesClick();
    void imgAideClick();
    void BtnImportClick();
    void BtnExportClick();
    void ExtensionsClick();
    void Chk_carnet_par_classeClick();

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void dragEnterEvent(QDragEnterEvent* evenement) override;
    void dropEvent(QDropEvent* evenement) override;
};
