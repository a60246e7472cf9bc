#pragma once

#include "controles.h"
#include "conversion/parametres.h"
#include "pilotage/choix.h"
#include "pilotage/lanceur.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace onde {
class Erreur;
} // namespace onde

namespace Ui {
class TConvertisseur;
} // namespace Ui

// The one window of the program: a form over the user's choices (onde::Choix), which hold
// the rules. Its controls come from its form (tconvertisseur.ui): each carries its name as
// its objectName, which is how the tests find them.
class TConvertisseur : public QWidget {
    Q_OBJECT
public:
    // `cheminReglages`: the settings file.
    explicit TConvertisseur(const QString& cheminReglages, QWidget* parent = nullptr);
    ~TConvertisseur() override;

    const onde::Choix& choix() const { return m_choix; }
    // A work is under way off the window's thread: a run, the class sheets, the list of
    // contacts without e-mail, a step of the online book.
    bool traitementEnCours() const { return m_lanceur.occupe(); }

    // From the style to the settings, once the window exists.
    void Demarrer();

    // Settings file.
    void RestaureIniFile();
    void SauveIniFile();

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
    // The window's work has ended (a run and the list saved after it, the class sheets),
    // its messages closed.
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
    // The online book kept in step with the extraction chosen.
    void BtnEnLigneClick();
    // The contacts as Outlook's own CSV, for the Outlook the user picks.
    void BtnOutlookClick();
    void ExtensionsClick();
    void Chk_carnet_par_classeClick();
    // A contact named after a child is no longer one parent's: each box is off while
    // the other is ticked.
    void ExclureNomEnfantEtRegroupement();
    // The controls shown again from the choices.
    void Afficher();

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
    // The form's controls, with what a form cannot say.
    void CreerControles();
    void Connecter();
    // Every control enlarged alike when the desktop font is larger than the window's.
    void AjusterALaPolice();
    // The two coloured captions, legible on the active style's background.
    void AppliquerCouleurs();
    // The caption under the format, after the user chose one.
    void LegendeFormat();

    // The run as the choices ask for it, every path absolute.
    onde::ParametresRun ParametresDuRun() const;
    // The run's end, back on the window's thread.
    void FinDuTraitement(const onde::ResultatRun& resultat);
    // A file written off the window's thread: where it went, or why not.
    void FinDuFichier(const onde::ResultatFichier& resultat, const QString& annonce);
    // Every control off but the cancel control, while a work runs; what the progress says.
    enum class Travail { Conversion, Fiches, Liste, EnLigne, Outlook };
    void DebutDuTravail(Travail travail);
    // The launcher is idle again: the controls as they were, closing if it was asked.
    void TravailFini();
    // Échap, or the cancel control: the work stops and changes nothing.
    void AnnulerTravail();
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
    // The contacts for Outlook written: where, how many, what to do with them.
    void FinOutlook(const onde::ResultatOutlook& resultat);
    // The Outlook last picked in its dialog (the filter's one-based place), for the next.
    int m_filtreOutlook = 1;
    // A file the user chose to save to: true when it is new, or they agree to replace it.
    bool RemplacementAccepte(const QString& chemin);
    // A file written beside the books, as its save dialog asks for it.
    struct Annexe {
        QString titre;
        QString dossier;
        QString nom;
        QString filtres;
        QString extension;
        QString refusRemplacement; // said of a name that `interdit` refuses
        bool (*extensionAcceptee)(const QString& chemin);
        QString (*refusExtension)(const QString& chemin);
    };
    // Its path: the dialog comes back on a name refused (one that `interdit` tells would
    // replace the extraction or a book, or of another extension), until the user gives one
    // that is new or that they agree to replace; empty when cancelled. `filtre` is the file
    // type proposed, then the one kept.
    QString DemanderAnnexe(const Annexe& annexe, int& filtre,
                           const std::function<bool(const QString&)>& interdit);
    // The last run's parameters and books: where the list is proposed, and what it may not
    // replace.
    onde::ParametresRun m_dernierRun;
    QStringList m_carnetsDuRun;
    // The saved position kept on the screen; again once the real frame is known.
    void GarderSurEcran();
    QPoint m_positionLue;
    bool m_aRecadrer = false;

    std::unique_ptr<Ui::TConvertisseur> ui;
    // Controls, in the order of the form: its own, under the names the code knows them by.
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
    QPushButton* BtnEnLigne = nullptr;
    QPushButton* BtnOutlook = nullptr;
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

    onde::Choix m_choix;
    QPushButton* BtnAnnuler = nullptr; // shown while a work runs
    Travail m_travail = Travail::Conversion;
    qint64 m_debutTraitement = 0;
    QString m_legendeLancer;               // the run button's caption before the run
    bool m_fermerApres = false;            // closing was asked while a work was at it
    QList<QPair<QWidget*, bool>> m_saisie; // controls turned off during a work
    // Last: destroyed first, it stops its work before anything that work reports to.
    onde::Lanceur m_lanceur;
};
