#pragma once

#include "books/options.h"
#include "enligne/carte_en_ligne.h"
#include "enligne/erreur_dav.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace onde {

class ClientDav;

// A card the server holds, as far as the plan needs it. The text is read only for the
// program's own resources (onde-<uuid>.vcf).
struct CarteServeur {
    QUrl url;
    QString nomRessource;
    QString etag;
    CarteLue lue;
};

enum class Geste {
    Ajouter,
    Modifier,
    Retirer,
    Garder,
    Laisser, // the program's card, changed by someone else: left as it is
};

struct Operation {
    Geste geste = Geste::Garder;
    QString nom;          // the contact's name, for the preview
    QString nomRessource; // for Ajouter
    QUrl url;             // for Modifier and Retirer: the resource as the server names it
    QString etag;         // read with the list: the precondition of a change or removal
    QByteArray octets;    // the card, for Ajouter and Modifier
    QString mél;          // the card's e-mail
    // A person whose e-mail changed is a new card and the old one removed, told as one
    // change of address: the place in the plan of the other of the two.
    qsizetype autre = -1;
};

struct Plan {
    // The run's cards in its order, then the removals in the server's order.
    std::vector<Operation> operations;
    qsizetype ajouts = 0;
    qsizetype modifications = 0;
    qsizetype retraits = 0;
    qsizetype inchangees = 0;
    qsizetype laissees = 0;            // changed by someone else
    qsizetype changementsDAdresse = 0; // each an addition and a removal, not counted there
    // The program's own cards on the server before the send.
    qsizetype cartesDuProgramme = 0;

    // The removal guard: more than half of the program's cards on the server would go.
    bool retraitsExcessifs() const { return retraits * 2 > cartesDuProgramme; }
    bool aEnvoyer() const { return ajouts + modifications + retraits + changementsDAdresse > 0; }
};

// The plan, a pure function: the run's cards against what the server holds.
// - A card of the program whose fields the server still holds as the program wrote them
//   is changed when the person changed, and removed when the run no longer has them, the
//   latter only when the extraction was read whole.
// - A card of the program that someone else changed (its mark no longer that of its
//   fields, or a field the program never writes) is left as it is, unless it already holds
//   what the run would write.
// - A card not marked as the program's is never touched.
Plan FairePlan(const std::vector<CarteEnLigne>& cartes, const std::vector<CarteServeur>& serveur,
               bool extractionEntiere, const OptionsFiche& options);

// A card left as it is during the send, and why, in French.
struct CarteEnConflit {
    QString nom;
    QString raison;
};
// A card the server refused, with its reason as the server gave it.
struct CarteRefusee {
    QString nom;
    int statut = 0;
    QString raison;
};

// What a send did. Every answer the server gave is counted, whatever happened after it.
struct Bilan {
    qsizetype ajoutés = 0;
    qsizetype modifiés = 0;
    qsizetype retirés = 0;
    qsizetype inchangés = 0;
    std::vector<CarteEnConflit> enConflit; // someone else's changes, left as they are
    std::vector<CarteRefusee> refusees;
    // Requests that left and got no answer: they may or may not have arrived.
    qsizetype sansReponse = 0;
    // Why the send stopped before its end (the user, a cut, a quota…); nothing when it
    // went to its end.
    std::optional<ErreurDav> erreur;

    qsizetype conflits() const { return qsizetype(enConflit.size()); }
    // Whether the send did all it had to: conflicts are no failure.
    bool reussi() const { return !erreur && refusees.empty() && sansReponse == 0; }
};

// How far a send is: `fait` requests answered of `total`; while the server asks to wait,
// `attente` seconds before going on.
struct AvancementEnvoi {
    qsizetype fait = 0;
    qsizetype total = 0;
    int attente = 0;
};
using ArretDemande = std::function<bool()>;
using ProgresEnvoi = std::function<void(const AvancementEnvoi&)>;

// Sends the plan's changes to the book at `carnet`: new cards with If-None-Match: *,
// changes and removals with If-Match and the ETag read; a 412 or a 404 is a conflict. The
// old card of a change of address goes only once the new one is there. A cut, the user's
// stop (`arret`, asked between requests), a quota or a server that keeps asking to wait
// stop the rest; a card refused on its own does not.
Bilan EnvoyerPlan(ClientDav& client, const QUrl& carnet, const Plan& plan,
                  const ArretDemande& arret = {}, const ProgresEnvoi& progres = {});

// What the plan needs of the server: the book's resources listed, the text of the
// program's own read (one addressbook-multiget for a few hundred).
std::optional<ErreurDav> LireServeur(ClientDav& client, const QUrl& carnet,
                                     std::vector<CarteServeur>& serveur);

} // namespace onde
