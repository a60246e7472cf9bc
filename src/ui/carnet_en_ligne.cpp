#include "carnet_en_ligne.h"

#include "dialogues.h"
#include "pilotage/choix.h"
#include "pilotage/lanceur.h"
#include "ui_carnet_en_ligne.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

using namespace onde;

DialogueEnLigne::DialogueEnLigne(Choix& choix, Lanceur& lanceur, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DialogueEnLigne>()), m_choix(choix),
      m_lanceur(lanceur) {
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    QFont gras = ui->LblApercu->font();
    gras.setBold(true);
    ui->LblApercu->setFont(gras);
    ui->FAdresse->setText(choix.adresseEnLigne());
    ui->FUtilisateur->setText(choix.utilisateurEnLigne());
    ui->ChkMemoriser->setChecked(choix.memoriserMotDePasse());
    if (choix.memoriserMotDePasse())
        ui->FMotDePasse->setPlaceholderText(QStringLiteral("celui du trousseau du système"));
    // Enter connects while the account is typed, then asks for the preview, then sends;
    // no button takes it for itself.
    for (QPushButton* bouton : findChildren<QPushButton*>())
        bouton->setAutoDefault(false);

    connect(ui->BtnConnecter, &QPushButton::clicked, this, &DialogueEnLigne::BtnConnecterClick);
    connect(ui->BtnNouveauCarnet, &QPushButton::clicked, this,
            &DialogueEnLigne::BtnNouveauCarnetClick);
    connect(ui->BtnApercu, &QPushButton::clicked, this, &DialogueEnLigne::BtnApercuClick);
    connect(ui->BtnEnvoyer, &QPushButton::clicked, this, &DialogueEnLigne::BtnEnvoyerClick);
    connect(ui->BtnAnnulerEnLigne, &QPushButton::clicked, this, &DialogueEnLigne::Arreter);
    connect(ui->BtnFermer, &QPushButton::clicked, this, &QDialog::close);
    for (QLineEdit* zone : {ui->FAdresse, ui->FUtilisateur, ui->FMotDePasse})
        connect(zone, &QLineEdit::textEdited, this, &DialogueEnLigne::Oublier);
    // another book chosen: what it holds is read at once, changing nothing
    connect(ui->cbxCarnets, &QComboBox::activated, this, [this] {
        m_apercu.reset();
        ui->LblApercu->clear();
        ui->TxtNoms->clear();
        BtnApercuClick();
    });
    connect(&m_lanceur, &Lanceur::avancement, this, [this](qsizetype fait, qsizetype total) {
        if (m_travail != Travail::Envoi)
            return;
        ui->Progression->setMaximum(int(total));
        ui->Progression->setValue(int(fait));
        ui->LblEtat->setText(TexteEnvoi(fait, total));
    });
    connect(&m_lanceur, &Lanceur::termine, this, [this] {
        // a step started by the one that ended goes on
        if (m_travail != Travail::Aucun && !m_lanceur.occupe())
            Fin();
    });

    if (ui->FAdresse->text().isEmpty())
        ui->FAdresse->setFocus();
    else if (ui->FUtilisateur->text().isEmpty())
        ui->FUtilisateur->setFocus();
    else
        ui->FMotDePasse->setFocus();
    Afficher();
}

DialogueEnLigne::~DialogueEnLigne() = default;

void DialogueEnLigne::Afficher() {
    const bool libre = m_travail == Travail::Aucun;
    for (QWidget* saisie : std::initializer_list<QWidget*>{
             ui->FAdresse, ui->FUtilisateur, ui->FMotDePasse, ui->ChkMemoriser, ui->BtnConnecter})
        saisie->setEnabled(libre);
    ui->cbxCarnets->setEnabled(libre && !m_carnets.empty());
    ui->BtnNouveauCarnet->setEnabled(libre && m_compte && !m_domicile.isEmpty());
    ui->BtnApercu->setEnabled(libre && CarnetChoisi());
    const bool aEnvoyer =
        m_apercu && m_apercu->erreur.isEmpty() &&
        m_apercu->plan.ajouts + m_apercu->plan.modifications + m_apercu->plan.retraits > 0;
    ui->BtnEnvoyer->setEnabled(libre && aEnvoyer);
    ui->BtnAnnulerEnLigne->setVisible(!libre);
    ui->BtnAnnulerEnLigne->setEnabled(!libre);
    ui->Progression->setVisible(m_travail == Travail::Envoi);
    // Enter does the next step
    QPushButton* suivant = !m_compte                    ? ui->BtnConnecter
                           : aEnvoyer                   ? ui->BtnEnvoyer
                           : ui->BtnApercu->isEnabled() ? ui->BtnApercu
                                                        : ui->BtnFermer;
    suivant->setDefault(true);
}

void DialogueEnLigne::Debut(Travail travail, const QString& etat) {
    m_travail = travail;
    m_arretDemande = false;
    ui->LblEtat->setText(etat);
    ui->Progression->setValue(0);
    ui->Progression->setMaximum(0);
    Afficher();
    ui->BtnAnnulerEnLigne->setFocus();
}

void DialogueEnLigne::Fin() {
    const Travail fini = m_travail;
    m_travail = Travail::Aucun;
    Afficher();
    // the stop control is gone: the next step's control takes the keyboard
    if (QWidget* ici = focusWidget(); !ici || !ici->isVisible() || !ici->isEnabled()) {
        for (QPushButton* bouton : findChildren<QPushButton*>())
            if (bouton->isDefault())
                bouton->setFocus();
    }
    if (m_fermerApres) {
        close();
        return;
    }
    // the connection found the one book to keep in step: what it holds, at once
    if ((fini == Travail::Connexion || fini == Travail::Creation) && m_carnets.size() == 1)
        BtnApercuClick();
    else if (fini == Travail::Creation && CarnetChoisi())
        BtnApercuClick();
}

void DialogueEnLigne::Arreter() {
    if (m_travail == Travail::Aucun)
        return;
    m_lanceur.annuler();
    m_arretDemande = true;
    ui->BtnAnnulerEnLigne->setEnabled(false);
    ui->LblEtat->setText(m_travail == Travail::Envoi
                             ? QStringLiteral("Arrêt de l'envoi : les cartes en route "
                                              "arrivent, les autres ne partent pas…")
                             : QStringLiteral("Arrêt en cours…"));
}

void DialogueEnLigne::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Escape && travailEnCours()) {
        evenement->accept();
        Arreter();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

void DialogueEnLigne::closeEvent(QCloseEvent* evenement) {
    if (travailEnCours()) {
        evenement->ignore();
        m_fermerApres = true;
        Arreter();
        return;
    }
    QDialog::closeEvent(evenement);
}

void DialogueEnLigne::reject() {
    if (travailEnCours()) {
        m_fermerApres = true;
        Arreter();
        return;
    }
    QDialog::reject();
}

void DialogueEnLigne::Erreur(const QString& texte, const QString& details) {
    Dialogues::Boite(this, Dialogues::Genre::Erreur, texte, details);
}

void DialogueEnLigne::Oublier() {
    if (!m_compte && m_carnets.empty())
        return;
    m_compte.reset();
    m_carnets.clear();
    m_domicile.clear();
    m_apercu.reset();
    ui->cbxCarnets->clear();
    ui->LblApercu->clear();
    ui->TxtNoms->clear();
    ui->LblEtat->clear();
    Afficher();
}

std::optional<CompteEnLigne> DialogueEnLigne::CompteSaisi() {
    const QString saisie = ui->FAdresse->text().trimmed();
    if (saisie.isEmpty()) {
        Erreur(QStringLiteral("Saisissez l'adresse du carnet d'adresses en ligne, ou celle de "
                              "son serveur (https://…)."));
        ui->FAdresse->setFocus();
        return std::nullopt;
    }
    CompteEnLigne compte;
    compte.adresse = AdresseSaisie(saisie);
    if (const std::optional<QString> erreur = VerifierAdresseCarnet(compte.adresse, saisie)) {
        Erreur(*erreur);
        ui->FAdresse->setFocus();
        return std::nullopt;
    }
    compte.utilisateur = ui->FUtilisateur->text().trimmed();
    compte.motDePasse = ui->FMotDePasse->text();
    compte.memoriser = ui->ChkMemoriser->isChecked();
    compte.oublier = !compte.memoriser && m_choix.memoriserMotDePasse();
    return compte;
}

void DialogueEnLigne::BtnConnecterClick() {
    if (travailEnCours())
        return;
    const std::optional<CompteEnLigne> compte = CompteSaisi();
    if (!compte)
        return;
    Oublier();
    const bool lance = m_lanceur.lancer<ConnexionEnLigne>(
        [compte = *compte](const Annulation& annulation, const AvancementTravail&) {
            return ConnecterEnLigne(compte, annulation);
        },
        [this, compte = *compte](ConnexionEnLigne connexion) {
            if (connexion.carnets.erreur.isEmpty()) {
                m_compte = compte;
                m_compte->motDePasse = connexion.motDePasse;
                // kept for the next time; written with the settings
                m_choix.choisirCompteEnLigne(ui->FAdresse->text().trimmed(), compte.utilisateur,
                                             compte.memoriser);
            }
            CarnetsRecus(connexion, compte.adresse);
        });
    if (lance)
        Debut(Travail::Connexion,
              QStringLiteral("Connexion à %1…").arg(compte->adresse.host(QUrl::PrettyDecoded)));
}

void DialogueEnLigne::CarnetsRecus(const ConnexionEnLigne& connexion, const QUrl& aChoisir) {
    ui->LblEtat->clear();
    if (m_arretDemande && !m_compte) {
        ui->LblEtat->setText(QStringLiteral("Connexion arrêtée."));
        return;
    }
    if (!connexion.carnets.erreur.isEmpty()) {
        Erreur(connexion.carnets.erreur);
        if (!m_compte)
            return;
    }
    if (!connexion.trousseau.isEmpty())
        Dialogues::Boite(this, Dialogues::Genre::Avertissement, connexion.trousseau);
    if (!m_compte)
        return;
    m_carnets = connexion.carnets.carnets;
    m_domicile = connexion.carnets.domicile;
    ui->cbxCarnets->clear();
    int choisi = 0;
    for (const CarnetTrouve& carnet : m_carnets) {
        if (carnet.url.path(QUrl::FullyDecoded) == aChoisir.path(QUrl::FullyDecoded))
            choisi = ui->cbxCarnets->count();
        ui->cbxCarnets->addItem(NomDuCarnet(carnet));
        ui->cbxCarnets->setItemData(ui->cbxCarnets->count() - 1,
                                    carnet.url.toDisplayString(QUrl::RemoveUserInfo),
                                    Qt::ToolTipRole);
    }
    ui->cbxCarnets->setCurrentIndex(m_carnets.empty() ? -1 : choisi);
    if (m_carnets.empty())
        ui->LblEtat->setText(QStringLiteral("Ce compte n'a pas encore de carnet d'adresses : "
                                            "créez-en un (Nouveau carnet…)."));
    else if (m_carnets.size() > 1)
        ui->LblEtat->setText(
            QStringLiteral("Ce compte a %1 carnets d'adresses : choisissez celui à tenir à jour.")
                .arg(m_carnets.size()));
}

void DialogueEnLigne::BtnNouveauCarnetClick() {
    if (travailEnCours() || !m_compte || m_domicile.isEmpty())
        return;
    const QString nom = Dialogues::Saisie(this, QStringLiteral("Nouveau carnet d'adresses"),
                                          QStringLiteral("Nom du carnet d'adresses à créer :"),
                                          NomCarnetDuProgramme());
    if (nom.isEmpty())
        return;
    const auto lieu = std::make_shared<QUrl>();
    const bool lance = m_lanceur.lancer<ConnexionEnLigne>(
        [compte = *m_compte, domicile = m_domicile, nom, existants = m_carnets,
         lieu](const Annulation& annulation, const AvancementTravail&) {
            return CreerCarnetEnLigne(compte, domicile, nom, existants, annulation, *lieu);
        },
        [this, lieu](ConnexionEnLigne connexion) { CarnetsRecus(connexion, *lieu); });
    if (lance)
        Debut(Travail::Creation, QStringLiteral("Création du carnet « %1 »…").arg(nom));
}

const CarnetTrouve* DialogueEnLigne::CarnetChoisi() const {
    const int i = ui->cbxCarnets->currentIndex();
    return i >= 0 && size_t(i) < m_carnets.size() ? &m_carnets[size_t(i)] : nullptr;
}

void DialogueEnLigne::BtnApercuClick() {
    const CarnetTrouve* carnet = CarnetChoisi();
    if (travailEnCours() || !m_compte || !carnet)
        return;
    // the contacts as the window's options make them now
    const ParametresRun parametres = m_choix.parametresDuRun();
    const bool lance = m_lanceur.lancer<ApercuEnLigne>(
        [compte = *m_compte, carnet = *carnet, parametres](const Annulation& annulation,
                                                           const AvancementTravail&) {
            return ApercevoirEnLigne(compte, carnet, parametres, annulation);
        },
        [this](ApercuEnLigne apercu) { ApercuRecu(apercu); });
    if (lance)
        Debut(Travail::Apercu,
              QStringLiteral("Lecture du carnet « %1 »…").arg(NomDuCarnet(*carnet)));
}

void DialogueEnLigne::ApercuRecu(const ApercuEnLigne& apercu) {
    ui->LblEtat->clear();
    if (!apercu.erreur.isEmpty() || m_arretDemande) {
        m_apercu.reset();
        ui->LblApercu->clear();
        ui->TxtNoms->clear();
        if (m_arretDemande)
            ui->LblEtat->setText(QStringLiteral("Lecture du carnet arrêtée : rien n'a été "
                                                "modifié."));
        else
            Erreur(apercu.erreur, apercu.cause == apercu.erreur ? QString() : apercu.cause);
        return;
    }
    m_apercu = apercu;
    ui->LblApercu->setText(TexteComptesApercu(apercu.plan));
    ui->TxtNoms->setPlainText(TexteNomsApercu(apercu));
    const Plan& plan = apercu.plan;
    if (plan.ajouts + plan.modifications + plan.retraits == 0)
        ui->LblEtat->setText(QStringLiteral("Le carnet en ligne est à jour : rien à envoyer."));
}

void DialogueEnLigne::BtnEnvoyerClick() {
    if (travailEnCours() || !m_compte || !m_apercu || !m_apercu->erreur.isEmpty())
        return;
    // the wrong school's extraction would empty the book: asked again, with the numbers
    if (m_apercu->plan.retraitsExcessifs() &&
        !Dialogues::Question(this, TexteGardeRetraits(m_apercu->plan))) {
        ui->LblEtat->setText(QStringLiteral("Envoi abandonné : le carnet en ligne n'a pas été "
                                            "modifié."));
        return;
    }
    const bool lance = m_lanceur.lancer<Bilan>(
        [compte = *m_compte, apercu = *m_apercu](const Annulation& annulation,
                                                 const AvancementTravail& avancement) {
            return EnvoyerEnLigne(compte, apercu, annulation, avancement);
        },
        [this](Bilan bilan) { BilanRecu(bilan); });
    if (lance)
        Debut(Travail::Envoi, QStringLiteral("Envoi en cours…"));
}

void DialogueEnLigne::BilanRecu(const Bilan& bilan) {
    // what the server holds now is no longer what the preview read
    m_apercu.reset();
    ui->LblApercu->clear();
    m_bilan = bilan;
    const QString comptes = TexteBilan(bilan);
    ui->LblEtat->setText(comptes);
    QStringList details;
    // stopped when asked: said, not as a failure
    const bool arrete =
        m_arretDemande && bilan.interrompu && bilan.erreur == MessageEnvoiInterrompu();
    if (arrete)
        details << QStringLiteral("Envoi arrêté : les cartes restantes n'ont pas été envoyées. "
                                  "Un nouvel envoi terminera le travail, sans doublon.");
    if (!bilan.enConflit.isEmpty())
        details << QStringLiteral("Modifiées sur le serveur depuis l'aperçu, laissées telles "
                                  "quelles (%1) :\n  %2")
                       .arg(bilan.enConflit.size())
                       .arg(bilan.enConflit.join(QStringLiteral("\n  ")));
    ui->TxtNoms->setPlainText(details.join(QStringLiteral("\n\n")));
    if (!bilan.erreur.isEmpty() && !arrete)
        Erreur(comptes + QStringLiteral("\n\n") + bilan.erreur +
               QStringLiteral("\n\nUn nouvel envoi terminera le travail, sans doublon."));
}
