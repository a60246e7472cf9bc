#pragma once

#include "conversion/parametres.h"
#include "extraction/entetes.h"
#include "pilotage/reglages.h"
#include "platform/encodage.h"

#include <QObject>
#include <QString>

namespace onde {

// What the user chose in the window, and the rules that tie the choices together: the
// book's default name, what may be asked for, what a run is given. The window only shows
// it and hands it the user's actions; a test drives it without any window.
class Choix : public QObject {
    Q_OBJECT
public:
    // What the choices keep beside the options, and what the settings keep.
    struct Etat {
        Encodage encodage = Encodage::NonDefini;
        QString extension;
        // the separator of the extraction last recognised
        QString séparateur;
        QString inDir;
        QString outDir;
        // the user named the book in the book dialog: its name no longer follows the
        // extraction's
        bool nomManuel = false;
    };

    explicit Choix(QString cheminReglages, QObject* parent = nullptr);

    const Etat& etat() const { return m_etat; }
    const QString& cheminReglages() const { return m_cheminReglages; }

    // The extraction as chosen, and the book (in per-class mode, the books' folder).
    const QString& source() const { return m_source; }
    const QString& carnet() const { return m_carnet; }
    // The folder of the extraction chosen: a bare name lives there.
    const QString& dossierExtraction() const { return m_dossierExtraction; }
    TypeExtraction typeExtraction() const { return m_type; }
    // The format shown: 0 LDIF, 1 vCard, -1 none; and the books' size: 0 complete,
    // 1 minimal, -1 none.
    int format() const { return m_format; }
    int taille() const { return m_taille; }

    bool garderSansMél() const { return m_garderSansMél; }
    bool copie() const { return m_copie; }
    bool parClasse() const { return m_parClasse; }
    bool listeDiffusion() const { return m_listeDiffusion; }
    bool nomEnfant() const { return m_nomEnfant; }
    bool regrouper() const { return m_regrouper; }

    // The online book: the address as last connected to, the user, and whether the
    // system's keyring keeps the password.
    const QString& adresseEnLigne() const { return m_adresseEnLigne; }
    const QString& utilisateurEnLigne() const { return m_utilisateurEnLigne; }
    bool memoriserMotDePasse() const { return m_memoriserMotDePasse; }

    // What may be asked for now.
    bool lancerPossible() const { return m_lancerPossible; }
    // Class books and class sheets: for pupils distributed in classes only.
    bool classesPossibles() const { return m_classesPossibles; }
    // A distribution list heads LDIF books only.
    bool listeDiffusionPossible() const { return m_listePossible; }
    // A contact named after a child is no longer one parent's: each option is out of
    // reach while the other is chosen.
    bool nomEnfantPossible() const { return !m_regrouper; }
    bool regrouperPossible() const { return !m_nomEnfant; }
    // The online book takes the contacts of a recognised extraction, without any book.
    bool enLignePossible() const { return m_type != TypeExtraction::ExtractionInconnue; }

    // The user's actions. An extraction whose folder does not exist raises ErreurFichier,
    // the choice of it kept; so does an extraction that cannot be read.
    TypeExtraction choisirExtraction(const QString& chemin);
    // A book confirmed in the book dialog: its extension chooses the format.
    void choisirCarnet(const QString& chemin);
    // The folder the per-class book dialog opens in; it becomes the output folder when
    // none was chosen yet.
    QString dossierPourLesClasses();
    // The per-class books' folder, created when missing (ErreurFichier when it cannot be).
    void choisirDossierDesClasses(const QString& dossier);
    void choisirFormat(int format);
    void choisirParClasse(bool parClasse);
    void choisirTaille(int taille);
    void choisirGarderSansMél(bool garder);
    void choisirCopie(bool copie);
    void choisirListeDiffusion(bool liste);
    void choisirNomEnfant(bool nomEnfant);
    void choisirRegrouper(bool regrouper);
    // The account that connected to the online book.
    void choisirCompteEnLigne(const QString& adresse, const QString& utilisateur,
                              bool memoriserMotDePasse);

    // The book's default name (NameOut): a name the user gave keeps its folder and takes
    // the format's extension, any other is the extraction's own name beside it.
    void nommerCarnet();
    // Whether the run may be asked for (SetBtn_Lancer), told through `lancement`; the book
    // over the extraction is told through `aDire`.
    void autoriserLancer();

    // The run as the choices ask for it: every path absolute, the output folder one that
    // exists (the extraction's when none is chosen or it vanished).
    ParametresRun parametresDuRun() const;
    // What a run leaves to the next: the books' extension, the output folder it was given.
    void apresLeRun(const ParametresRun& p, const ResultatRun& resultat);

    // The settings: read over the choices (`actuels` gives the window's own values and is
    // returned with what the file holds), and written from them.
    Reglages lireReglages(Reglages actuels);
    Reglages reglagesActuels() const;
    // Raises Erreur when the file cannot be written; the old one then stays whole.
    void enregistrerReglages(const Reglages& reglages) const;

signals:
    // Any choice changed: the window shows them again.
    void change();
    // A message the user must read, in the order the rules meet it.
    void aDire(const QString& texte);
    // The rule on the run was asked again: the run button follows it then, and only then.
    void lancement(bool possible);

private:
    QString m_cheminReglages;
    Etat m_etat;
    QString m_source;
    QString m_carnet;
    // the book last confirmed in the book dialog, its extension following the format
    QString m_carnetChoisi;
    QString m_dossierExtraction;
    TypeExtraction m_type = TypeExtraction::ExtractionInconnue;
    int m_format = 0;
    int m_taille = 1;
    bool m_garderSansMél = false;
    bool m_copie = false;
    bool m_parClasse = false;
    bool m_listeDiffusion = false;
    bool m_nomEnfant = false;
    bool m_regrouper = false;
    QString m_adresseEnLigne;
    QString m_utilisateurEnLigne;
    bool m_memoriserMotDePasse = false;
    bool m_lancerPossible = false;
    bool m_classesPossibles = false;
    bool m_listePossible = false;

    void decider(bool lancerPossible);
};

// What the user is told when per-class books are asked for without a format.
QString TexteSansFormat();

} // namespace onde
