#pragma once

#include "enligne/envoi.h"

#include <QDialog>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class QCloseEvent;
class QKeyEvent;
class QPushButton;

namespace onde {
class Choix;
class Lanceur;
} // namespace onde

namespace Ui {
class DialogueEnLigne;
} // namespace Ui

// The online book: the account, its books, what a send would change, then the send. Each
// step goes through the window's launcher, off the window's thread; the dialog is modal,
// so the window waits for it. Its controls come from its form (carnet_en_ligne.ui), each
// carrying its name as its objectName.
class DialogueEnLigne : public QDialog {
    Q_OBJECT
public:
    // The account comes from, and goes back to, `choix`; the work goes through `lanceur`.
    DialogueEnLigne(onde::Choix& choix, onde::Lanceur& lanceur, QWidget* parent);
    ~DialogueEnLigne() override;

    // The last send's outcome, nothing before any send.
    const std::optional<onde::Bilan>& dernierBilan() const { return m_bilan; }
    // A step of the dialog's is at work.
    bool travailEnCours() const { return m_travail != Travail::Aucun; }

public slots:
    void BtnConnecterClick();
    void BtnNouveauCarnetClick();
    void BtnApercuClick();
    void BtnEnvoyerClick();
    // Stops the step at work; the cards already sent stay sent.
    void Arreter();

protected:
    // Échap stops the step at work rather than closing.
    void keyPressEvent(QKeyEvent* evenement) override;
    // Closed while a step works: it is stopped, and the dialog closes at its end.
    void closeEvent(QCloseEvent* evenement) override;
    void reject() override;

private:
    enum class Travail { Aucun, Connexion, Creation, Apercu, Envoi };
    void Debut(Travail travail, const QString& etat);
    void Fin();
    void Afficher();
    // The account typed, checked: nothing, after saying what is wrong.
    std::optional<onde::CompteEnLigne> CompteSaisi();
    // The account changed: its books and the preview no longer hold.
    void Oublier();
    void CarnetsRecus(const onde::ConnexionEnLigne& connexion, const QUrl& aChoisir);
    // The control a keyboard user goes on with: the default one, which takes the keyboard.
    QPushButton* Suivant() const;
    void ApercuRecu(const onde::ApercuEnLigne& apercu);
    void BilanRecu(const onde::Bilan& bilan);
    const onde::CarnetTrouve* CarnetChoisi() const;
    void Erreur(const QString& texte, const QString& details = {});
    void Erreur(const onde::ErreurDav& erreur);

    std::unique_ptr<Ui::DialogueEnLigne> ui;
    onde::Choix& m_choix;
    onde::Lanceur& m_lanceur;
    Travail m_travail = Travail::Aucun;
    // The account that connected, with the password the server took.
    std::optional<onde::CompteEnLigne> m_compte;
    std::vector<onde::CarnetTrouve> m_carnets;
    QUrl m_domicile;
    std::optional<onde::ApercuEnLigne> m_apercu;
    std::optional<onde::Bilan> m_bilan;
    bool m_fermerApres = false;
    // Where the keyboard goes once the step at work ends, when not the next step's control.
    QWidget* m_focusApres = nullptr;
};
