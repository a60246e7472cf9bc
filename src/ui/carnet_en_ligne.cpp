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
        ui->LblEtat->setText(TexteEnvoi({fait, total, 0}));
    });
    connect(&m_lanceur, &Lanceur::etat, this, [this](const QString& texte) {
        if (m_travail == Travail::Envoi)
            ui->LblEtat->setText(texte);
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

QPushButton* DialogueEnLigne::Suivant() const {
    const bool aEnvoyer = m_apercu && !m_apercu->erreur && m_apercu->plan.aEnvoyer();
    return !m_compte                    ? ui->BtnConnecter
           : aEnvoyer                   ? ui->BtnEnvoyer
           : ui->BtnApercu->isEnabled() ? ui->BtnApercu
                                        : ui->BtnFermer;
}

void DialogueEnLigne::Afficher() {
    const bool libre = m_travail == Travail::Aucun;
    for (QWidget* saisie : std::initializer_list<QWidget*>{
             ui->FAdresse, ui->FUtilisateur, ui->FMotDePasse, ui->ChkMemoriser, ui->BtnConnecter})
        saisie->setEnabled(libre);
    ui->cbxCarnets->setEnabled(libre && !m_carnets.empty());
    ui->BtnNouveauCarnet->setEnabled(libre && m_compte && !m_domicile.isEmpty());
    ui->BtnApercu->setEnabled(libre && CarnetChoisi());
    ui->BtnEnvoyer->setEnabled(libre && m_apercu && !m_apercu->erreur && m_apercu->plan.aEnvoyer());
    ui->BtnAnnulerEnLigne->setVisible(!libre);
    ui->BtnAnnulerEnLigne->setEnabled(!libre);
    ui->Progression->setVisible(m_travail == Travail::Envoi);
    // Enter does the next step, and that step only
    QPushButton* suivant = Suivant();
    for (QPushButton* bouton : findChildren<QPushButton*>())
        if (bouton != suivant)
            bouton->setDefault(false);
    suivant->setDefault(true);
}

void DialogueEnLigne::Debut(Travail travail, const QString& etat) {
    m_travail = travail;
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
    // the stop control is gone: the keyboard goes to where the user goes on, the next
    // step's control or the field the step's end asks for
    QWidget* suivant = m_focusApres ? m_focusApres : Suivant();
    m_focusApres = nullptr;
    suivant->setFocus();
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

void DialogueEnLigne::Erreur(const ErreurDav& erreur) {
    Erreur(erreur.texte, erreur.details);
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
    if (const std::optional<ErreurDav> erreur = VerifierAdresse(compte.adresse, saisie)) {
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
            if (!connexion.carnets.erreur) {
                m_compte = compte;
                m_compte->motDePasse = connexion.motDePasse;
                // kept for the next time; written with the settings
                m_choix.choisirCompteEnLigne(ui->FAdresse->text().trimmed(), compte.utilisateur,
                                             compte.memoriser);
            }
            CarnetsRecus(connexion, compte.adresse);
        });
    if (!lance)
        return;
    const QString serveur = compte->adresse.host(QUrl::PrettyDecoded);
    Debut(Travail::Connexion,
          compte->motDePasse.isEmpty() && compte->memoriser && !compte->utilisateur.isEmpty()
              ? QStringLiteral("Mot de passe du trousseau du système, puis connexion à %1…")
                    .arg(serveur)
              : QStringLiteral("Connexion à %1…").arg(serveur));
}

void DialogueEnLigne::CarnetsRecus(const ConnexionEnLigne& connexion, const QUrl& aChoisir) {
    ui->LblEtat->clear();
    if (const std::optional<ErreurDav>& erreur = connexion.carnets.erreur) {
        using G = ErreurDav::Genre;
        if (erreur->genre == G::Arret) {
            // the books listed before stay as they were
            ui->LblEtat->setText(erreur->texte);
            return;
        }
        Erreur(*erreur);
        // no password to send: the dialog asks for it, here and now
        if (erreur->genre == G::MotDePasse || erreur->genre == G::Trousseau ||
            erreur->genre == G::Authentification) {
            m_focusApres = ui->FMotDePasse;
            ui->FMotDePasse->selectAll();
        }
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
    const bool lance = m_lanceur.lancer<CreationEnLigne>(
        [compte = *m_compte, domicile = m_domicile, nom,
         existants = m_carnets](const Annulation& annulation, const AvancementTravail&) {
            return CreerCarnetEnLigne(compte, domicile, nom, existants, annulation);
        },
        [this](CreationEnLigne creation) {
            CarnetsRecus(creation.connexion, creation.carnet ? creation.carnet->url : QUrl());
        });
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
    if (apercu.erreur) {
        m_apercu.reset();
        ui->LblApercu->clear();
        ui->TxtNoms->clear();
        if (apercu.erreur->genre == ErreurDav::Genre::Arret)
            ui->LblEtat->setText(apercu.erreur->texte);
        else
            Erreur(*apercu.erreur);
        return;
    }
    m_apercu = apercu;
    ui->LblApercu->setText(TexteComptesApercu(apercu.plan));
    ui->TxtNoms->setPlainText(TexteNomsApercu(apercu.plan, apercu.extractionEntiere, apercu.cause));
    if (!apercu.plan.aEnvoyer())
        ui->LblEtat->setText(QStringLiteral("Le carnet en ligne est à jour : rien à envoyer."));
}

void DialogueEnLigne::BtnEnvoyerClick() {
    if (travailEnCours() || !m_compte || !m_apercu || m_apercu->erreur)
        return;
    // the wrong school's extraction would empty the book: asked again, with the numbers, and
    // Enter answers no
    if (m_apercu->plan.retraitsExcessifs() &&
        !Dialogues::Question(this, TexteGardeRetraits(m_apercu->plan), Dialogues::Defaut::Non)) {
        ui->LblEtat->setText(QStringLiteral("Envoi abandonné : le carnet en ligne n'a pas été "
                                            "modifié."));
        return;
    }
    Lanceur* lanceur = &m_lanceur;
    const bool lance = m_lanceur.lancer<Bilan>(
        [compte = *m_compte, apercu = *m_apercu, lanceur](const Annulation& annulation,
                                                          const AvancementTravail& avancement) {
            return EnvoyerEnLigne(compte, apercu, annulation, [&](const AvancementEnvoi& a) {
                if (a.attente > 0)
                    lanceur->direEtat(TexteEnvoi(a));
                else if (avancement)
                    avancement(a.fait, a.total);
            });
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
    for (const QString& partie : {TexteConflits(bilan), TexteProblemes(bilan)})
        if (!partie.isEmpty())
            details << partie;
    ui->TxtNoms->setPlainText(details.join(QStringLiteral("\n\n")));
    // stopped when asked: told in the dialog, not as a failure
    const bool arrete = bilan.erreur && bilan.erreur->genre == ErreurDav::Genre::Arret;
    if (!bilan.reussi() && !arrete)
        Erreur(comptes + QStringLiteral("\n\n") + TexteProblemes(bilan));
}
