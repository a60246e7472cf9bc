#pragma once

#include "controles.h"
#include "conversion/parametres.h"
#include "platform/encodage.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace onde {
class Erreur;
class FichierIni;
struct Reglages;
} // namespace onde

// The one window of the program. Its controls are its own: each carries its name as its
// objectName, which is how the tests find them.
class TConvertisseur : public QWidget {
    Q_OBJECT
public:
    // The window's own state: what the controls were last set from, and what the
    // settings keep.
    struct Etat {
        onde::Encodage encodage = onde::Encodage::NonDefini;
        QString extension;
        QString séparateur;
        QString inDir;
        QString outDir;
        bool nomManuel = false;
    };

    explicit TConvertisseur(QWidget* parent = nullptr);
    ~TConvertisseur() override;

    const Etat& etat() const { return m_etat; }
    // A run is under way, on a thread of its own.
    bool traitementEnCours() const { return m_fil != nullptr; }

    // From the style to the settings, once the window exists.
    void Demarrer();

    // Settings file.
    void RestaureIniFile();
    void SauveIniFile();
    std::unique_ptr<onde::FichierIni> OpenIniFileInstance() const;
    // Where the settings live; empty means the program's own place.
    static void DefinirCheminIni(const QString& chemin);

    static QString GetVersion();

    // Choosing source and destination.
    void NameOut();
    void SetBtn_Lancer();
    // What BtnImportClick does once a file is chosen; also a file dropped on the window.
    void ChoisirExtraction(const QString& chemin);
    // A file dropped on the window: chosen as the extraction, unless a run is at work.
    // False when refused.
    bool DeposerFichier(const QString& chemin);

    // A plain message box.
    void Message(const QString& texte);

signals:
    // A run started by Btn_lancer has ended, its messages closed.
    void TraitementTermine();

public slots:
    void Btn_lancerClick();
    void Btn_QuitterClick();
    void cbxStylesChange();
    void cbxStylesClick();
    void imgAideClick();
    void BtnImportClick();
    void BtnExportClick();
    // The class sheets of the extraction chosen, as a PDF.
    void BtnFichesClick();
    void ExtensionsClick();
    void Chk_carnet_par_classeClick();
    // A contact named after a child is no longer one parent's: each box is off while
    // the other is ticked.
    void ExclureNomEnfantEtRegroupement();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    void dragEnterEvent(QDragEnterEvent* evenement) override;
    void dropEvent(QDropEvent* evenement) override;

private:
    void CreerControles();
    void CreerOptions();
    void OrdonnerTabulation();
    void Connecter();
    // The style list sized for the longest style name and kept at the right edge.
    void PlacerListeStyles();
    // Every control enlarged alike when the desktop font is larger than the window's.
    void AjusterALaPolice();
    qreal m_echelle = 1.0;
    // The two coloured captions, legible on the active style's background.
    void AppliquerCouleurs();
    onde::Reglages ReglagesActuels() const;

    // The run as the controls ask for it, every path absolute.
    onde::ParametresRun ParametresDuRun() const;
    // The run's end, back on the window's thread.
    void FinDuTraitement(const onde::ResultatRun& resultat);
    // The summary offers the list of contacts without e-mail, to read and to save; its
    // details also tell the blank records left out.
    void Bilan(const QString& texte, const onde::ResultatRun& resultat);
    // The controls a run reads or changes: off while it works, then as they were.
    void SaisieActive(bool active);
    void MontrerAvancement(qsizetype lignes, qsizetype total);
    // A message of the status bar until the user's next action.
    void AnnoncerDansLaBarre(const QString& texte);
    void RetablirBarre();
    void EnregistrerListeSansMél(const std::vector<onde::TParent>& sansMél);
    // A file the user chose to save to: true when it is new, or they agree to replace it.
    bool RemplacementAccepte(const QString& chemin);
    // A failure in the default error box, what lay under it in its details.
    void MontrerErreur(const onde::Erreur& erreur);
    // The last run's parameters and books: where the list is proposed, and what it may not
    // replace.
    onde::ParametresRun m_dernierRun;
    QStringList m_carnetsDuRun;
    // The folder of the extraction chosen: the book's bare name lives there.
    QString m_dossierExtraction;
    // The saved position kept on the screen; again once the real frame is known.
    void GarderSurEcran();
    QPoint m_positionLue;
    bool m_aRecadrer = false;

    // Controls, in the order of the form.
    QLabel* Label_source = nullptr;
    onde::DialogueOuvrir OpenDialog;
    QLineEdit* FSource = nullptr;
    QPushButton* Btn_lancer = nullptr;
    QPushButton* Btn_Quitter = nullptr;
    QLabel* Label_sortie = nullptr;
    QLineEdit* FSortie = nullptr;
    QCheckBox* contact_sans_mél = nullptr;
    onde::DialogueEnregistrer SaveDialog;
    QComboBox* cbxStyles = nullptr;
    QLabel* lblStyles = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    onde::ImageCliquable* imgAide = nullptr;
    QPushButton* BtnExport = nullptr;
    QPushButton* BtnImport = nullptr;
    QPushButton* BtnFiches = nullptr;
    QCheckBox* chkCopie = nullptr;
    onde::GroupeRadio* Type_Carnet = nullptr;
    QLabel* Lbl_info_carnet = nullptr;
    QLabel* Lbl_info_extraction = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* Chk_carnet_par_classe = nullptr;
    onde::GroupeRadio* Extensions = nullptr;
    QCheckBox* Chk_ListeDiff = nullptr;
    QCheckBox* chkPatronymeEnfant = nullptr;
    QCheckBox* chkRegrouper = nullptr;

    Etat m_etat;
    // The book last confirmed in the book dialog, its extension following the format.
    QString m_carnetChoisi;
    std::unique_ptr<std::thread> m_fil; // the run at work
    qint64 m_debutTraitement = 0;
    QString m_legendeLancer;               // the run button's caption before the run
    bool m_fermerApres = false;            // closing was asked while a run was at work
    QList<QPair<QWidget*, bool>> m_saisie; // controls turned off during a run
    static QString s_cheminIni;
};
