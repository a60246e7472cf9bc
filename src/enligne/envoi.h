#pragma once

#include "conversion/annulation.h"
#include "conversion/extraction_lue.h"
#include "conversion/parametres.h"
#include "enligne/carnets.h"
#include "enligne/erreur_dav.h"
#include "enligne/synchro.h"
#include "enligne/textes.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace onde {

// The online book's one sequence, below both front ends: the command line calls its steps
// one after the other, the window one per button, each on a work's thread. Every step
// makes a client of its own and returns plain values: nothing of the network outlives it.

// Who connects, and where.
struct CompteEnLigne {
    QUrl adresse;
    QString utilisateur;
    QString motDePasse;
    // The system's keyring: when no password is given, the one it keeps for the server and
    // the user is taken; after a connection the server took, the password given is kept
    // there (`memoriser`), or the one kept is forgotten (`oublier`).
    bool memoriser = false;
    bool oublier = false;
};

// The address as typed: https:// when no scheme is given.
QUrl AdresseSaisie(const QString& saisie);
// What is wrong with the address of an online book, as the user typed it (`saisie`): not
// an http(s) address, or plain http:// to another computer. Before any connection.
std::optional<ErreurDav> VerifierAdresse(const QUrl& adresse, const QString& saisie);

// The password the keyring keeps for the user on the server of `adresse`: nothing, with
// no error, when it keeps none; the keyring's failure otherwise.
struct MotDePasseGarde {
    std::optional<QString> motDePasse;
    std::optional<ErreurDav> erreur;
};
MotDePasseGarde MotDePasseDuTrousseau(const QUrl& adresse, const QString& utilisateur);

struct ConnexionEnLigne {
    CarnetsTrouves carnets;
    QString motDePasse; // the one used: the next steps take it
    // What the keyring answered when keeping or forgetting failed; the connection went on.
    QString trousseau;
};

// Connects and lists the account's books. A user with no password (none given, none in
// the keyring) is never sent: the step ends at once, connecting to nothing. Each step but
// the send gives up at once when `annulation` is asked, its requests cut: it changes
// nothing.
ConnexionEnLigne ConnecterEnLigne(const CompteEnLigne& compte, const Annulation& annulation);

// The book to keep in step when nobody chooses (the command line): the account's one
// book; several are an error that names them; none, and `aCreer` says that the
// program's book is to be made.
struct CarnetDuCompte {
    std::optional<CarnetTrouve> carnet;
    bool aCreer = false;
    std::optional<ErreurDav> erreur;
};
CarnetDuCompte CarnetAUtiliser(const CarnetsTrouves& carnets);

// The name of the book the program proposes, or makes on an account that has none.
QString NomCarnetDuProgramme();
// The address of a new book named `nom` under `domicile`: a plain form of the name, never
// one of `existants`.
QUrl AdresseNouveauCarnet(const QUrl& domicile, const QString& nom,
                          const std::vector<CarnetTrouve>& existants);

// Makes a book named `nom` under `domicile`, beside the `existants`, then lists the books
// again: `carnet` is the new one, with the vCard versions its server offers.
struct CreationEnLigne {
    ConnexionEnLigne connexion;
    std::optional<CarnetTrouve> carnet;
};
CreationEnLigne CreerCarnetEnLigne(const CompteEnLigne& compte, const QUrl& domicile,
                                   const QString& nom, const std::vector<CarnetTrouve>& existants,
                                   const Annulation& annulation);

// The contacts the vCard book of `parametres` would hold, from the extraction read.
struct ContactsEnLigne {
    std::vector<TParent> contacts;
    bool reconnue = true;
    bool entiers = true;             // read whole: only then may cards be removed
    QString cause;                   // why not whole
    std::optional<ErreurDav> erreur; // the extraction cannot be read: nothing to send
};
ContactsEnLigne LireContactsEnLigne(const ParametresRun& parametres,
                                    const ExtractionLue& extraction);

// What a send would do: the book read once, changing nothing.
struct ApercuEnLigne {
    CarnetTrouve carnet;
    Plan plan;
    bool extractionEntiere = true;
    QString cause;
    std::optional<ErreurDav> erreur; // the extraction or the server failed: nothing to send
};
// `carnet` empty: a book yet to be made, where every card is new.
ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte,
                                const std::optional<CarnetTrouve>& carnet,
                                const ContactsEnLigne& contacts, const OptionsFiche& fiche,
                                const Annulation& annulation);
// The same from the extraction, read first (the window's step).
ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte, const CarnetTrouve& carnet,
                                const ParametresRun& parametres, const Annulation& annulation);

// Sends what the preview planned, stopping between requests when asked: what is in
// flight is answered, and counted.
Bilan EnvoyerEnLigne(const CompteEnLigne& compte, const ApercuEnLigne& apercu,
                     const Annulation& annulation, const ProgresEnvoi& progres = {});

} // namespace onde
