#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace onde {

// Every dialog and message box of the window goes through here. The real ones are
// Qt's; a test switches to queued answers ("next answer") and reads back what was
// shown, so that nothing modal ever blocks it.
class Dialogues {
public:
    enum class Genre {
        Simple,        // plain message, titled with the application's title
        Avertissement, // warning
        Information,   // information
        Erreur,        // the application's default error box
        ErreurStyle,   // the style service's box, titled "Erreur", Close button
        Question,      // a Yes/No question
        Ouvrir,        // the extraction dialog
        Enregistrer,   // the book dialog
        Dossier,       // the folder chooser
        Bilan,         // a run's summary with a list in its details and a button to save it
        Saisie,        // a line of text to type
    };

    // What was shown, in order.
    struct Trace {
        Genre genre;
        QString titre;
        QString texte;       // the message, or for a file dialog its filter
        QString dossier;     // the folder a file dialog opened in
        int indexFiltre = 0; // one-based
        QString extensionParDefaut;
        QString details;           // a summary's list
        QString nom;               // the name a save dialog proposed
        bool nonParDefaut = false; // a question that Enter answers « Non »
    };

    // Message boxes and questions, modal and centred on the screen.
    static void Boite(QWidget* parent, Genre genre, const QString& texte);
    // The same with `details` in the box's details part: what lies under a failure.
    static void Boite(QWidget* parent, Genre genre, const QString& texte, const QString& details);
    // Which answer Enter gives to a question: « Non » where « Oui » would lose data.
    enum class Defaut { Oui, Non };
    static bool Question(QWidget* parent, const QString& texte, Defaut defaut = Defaut::Oui);
    // The help: an information box whose objectName is NomAide. A test reads it as an
    // Information box.
    static void Aide(QWidget* parent, const QString& texte);
    static const QString NomAide;
    // The summary `texte`, `details` in its details part, and « Enregistrer la liste… »
    // beside OK: true when the user chose to save the list. A test answers it with
    // ProchaineReponse.
    static bool BilanAvecListe(QWidget* parent, const QString& texte, const QString& details);

    // A line of text typed after `invite`, `texte` proposed; empty when cancelled. The box
    // is wide enough for its title and the proposed text.
    static QString Saisie(QWidget* parent, const QString& titre, const QString& invite,
                          const QString& texte);

    // File dialogs: the full path chosen, empty when cancelled.
    static QString OuvrirFichier(QWidget* parent, const QString& titre, const QString& dossier,
                                 const QString& filtre, int indexFiltre);
    // `indexFiltre` is one-based and is set to the entry the user kept.
    static QString EnregistrerFichier(QWidget* parent, const QString& titre, const QString& dossier,
                                      const QString& nom, const QString& filtre, int& indexFiltre,
                                      const QString& extensionParDefaut);
    // A folder, possibly typed and not existing yet: the user is asked whether to
    // create it, and "No" returns to the chooser. The folder is not created here.
    static QString ChoisirDossier(QWidget* parent, const QString& dossier);

    // Test side.
    static void ModeTest(bool actif);
    static bool EnModeTest();
    // Next file or folder answer; an empty text stands for Cancel.
    static void ProchainChemin(const QString& chemin);
    // The file type (one-based) that the next save dialog answered keeps, as a user picks
    // it from the list; otherwise it keeps the one proposed.
    static void ProchainFiltre(int indexFiltre);
    // Next answer to a question.
    static void ProchaineReponse(bool oui);
    // Next text typed; an empty text stands for Cancel.
    static void ProchaineSaisie(const QString& texte);
    // Called as each box or dialog is shown, while its caller waits for it.
    static void PendantAffichage(std::function<void(const Trace&)> action);
    static const QList<Trace>& Journal();
    // Out of test mode: called with each real box or dialog once it is shown, so that a
    // test can read it and close it.
    static void QuandAffiche(std::function<void(QDialog*)> action);
    static void ViderJournal();

    static QString Titre(Genre genre);
};

// Turns "Description|*.ext|..." into the filter list of a Qt file dialog.
QStringList FiltresQt(const QString& filtre);

} // namespace onde
