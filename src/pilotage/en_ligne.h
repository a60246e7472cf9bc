#pragma once

#include "conversion/annulation.h"
#include "conversion/parametres.h"
#include "enligne/client_dav.h"
#include "enligne/synchro.h"
#include "pilotage/lanceur.h"

#include <QString>
#include <QUrl>

namespace onde {

// The window's steps towards the online book. Each runs on a work's thread (Lanceur) with
// a client of its own, and returns plain values: nothing of the network outlives it.

// Who connects, and where.
struct CompteEnLigne {
    QUrl adresse;
    QString utilisateur;
    QString motDePasse;
    // The system's keyring: the password it keeps taken when none is typed; after a
    // connection the server took, the typed one kept there, or what it kept forgotten.
    bool memoriser = false;
    bool oublier = false;
};

// The address as typed in the window: https:// when no scheme is given.
QUrl AdresseSaisie(const QString& saisie);

struct ConnexionEnLigne {
    CarnetsTrouves carnets;
    QString motDePasse; // the one used: the next steps take it
    // What the keyring answered when it failed, in French; the connection itself went on.
    QString trousseau;
};

// Connects and lists the account's books. Each step but the send gives up at once when
// `annulation` is asked, its requests cut: it changes nothing.
ConnexionEnLigne ConnecterEnLigne(const CompteEnLigne& compte, const Annulation& annulation);
// Makes a book named `nom` under `domicile`, beside the `existants`, then lists the books
// again; `carnetCree` is where it went.
ConnexionEnLigne CreerCarnetEnLigne(const CompteEnLigne& compte, const QUrl& domicile,
                                    const QString& nom, const std::vector<CarnetTrouve>& existants,
                                    const Annulation& annulation, QUrl& carnetCree);

// The address of a new book named `nom` under `domicile`: a plain form of the name, never
// one of `existants`.
QUrl AdresseNouveauCarnet(const QUrl& domicile, const QString& nom,
                          const std::vector<CarnetTrouve>& existants);

// What a send would do, from the extraction and the book read once.
struct ApercuEnLigne {
    CarnetTrouve carnet;
    Plan plan;
    bool extractionEntiere = true;
    QString cause;  // why the extraction was not read whole
    QString erreur; // the extraction or the server failed: nothing to send
};
ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte, const CarnetTrouve& carnet,
                                const ParametresRun& parametres, const Annulation& annulation);

// Sends what the preview planned, stopping between requests when asked: what is in
// flight is answered, and counted.
Bilan EnvoyerEnLigne(const CompteEnLigne& compte, const ApercuEnLigne& apercu,
                     const Annulation& annulation, const AvancementTravail& avancement);

// The window's texts: « N à ajouter, M à modifier, K à retirer, U inchangés », the names
// under each, and the question when the removals would take more than half of the
// program's cards.
QString TexteComptesApercu(const Plan& plan);
QString TexteNomsApercu(const ApercuEnLigne& apercu);
QString TexteGardeRetraits(const Plan& plan);

} // namespace onde
