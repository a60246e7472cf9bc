#pragma once

#include "enligne/carte_en_ligne.h"
#include "enligne/client_dav.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace onde {

// A card the server holds, as far as the plan needs it. The text's fields are read only
// for the program's own resources (onde-<uuid>.vcf).
struct CarteServeur {
    QUrl url;
    QString nomRessource;
    QString etag;
    QString uid;
    QByteArray empreinte; // X-ONDE-EMPREINTE
    QString nom;          // FN
};

// UID, X-ONDE-EMPREINTE and FN of a card's text, as a server may have rewritten it (folded
// lines, grouped properties, any letter case).
void LireChampsCarte(const QByteArray& texte, CarteServeur& carte);

enum class Geste { Ajouter, Modifier, Retirer, Garder };

struct Operation {
    Geste geste = Geste::Garder;
    QString nom;          // the contact's name, for the preview
    QString nomRessource; // for Ajouter
    QUrl url;             // for Modifier and Retirer: the resource as the server names it
    QString etag;         // read with the list: the precondition of a change or removal
    QByteArray octets;    // the card, for Ajouter and Modifier
};

struct Plan {
    // The run's cards in its order, then the removals in the server's order.
    std::vector<Operation> operations;
    qsizetype ajouts = 0;
    qsizetype modifications = 0;
    qsizetype retraits = 0;
    qsizetype inchangees = 0;
    // The program's own cards on the server before the send.
    qsizetype cartesDuProgramme = 0;

    // The removal guard: more than half of the program's cards on the server would go.
    bool retraitsExcessifs() const { return retraits * 2 > cartesDuProgramme; }
};

// The plan, a pure function: the run's cards against what the server holds. A card of the
// program that the run no longer has is removed only when the extraction was read whole;
// a card not marked as the program's is never touched.
Plan FairePlan(const std::vector<CarteEnLigne>& cartes, const std::vector<CarteServeur>& serveur,
               bool extractionEntiere);

// What a send did.
struct Bilan {
    qsizetype ajoutés = 0;
    qsizetype modifiés = 0;
    qsizetype retirés = 0;
    qsizetype inchangés = 0;
    qsizetype conflits = 0; // the card changed on the server since it was read: left as it is
    QStringList enConflit;  // their names
    QString erreur;         // the first failure, in French; empty when every card went
    bool interrompu = false;
};

// "stop asked": asked between requests; "how far": told (done, total) as answers come.
using ArretDemande = std::function<bool()>;
using Progres = std::function<void(qsizetype fait, qsizetype total)>;

// Sends the plan's changes to the book at `carnet`: new cards with If-None-Match: *,
// changes and removals with If-Match and the ETag read; a 412 is a conflict.
Bilan EnvoyerPlan(ClientDav& client, const QUrl& carnet, const Plan& plan,
                  const ArretDemande& arret = {}, const Progres& progres = {});

// What the plan needs of the server: the book's resources listed, the text of the
// program's own read (one addressbook-multiget for a few hundred). An error message when
// the server fails.
std::optional<QString> LireServeur(ClientDav& client, const QUrl& carnet,
                                   std::vector<CarteServeur>& serveur);

// The vCard version a book takes: 4.0, or 3.0 when its server offers only that one.
VersionVCard VersionDuCarnet(const CarnetTrouve& carnet);

// The plan for `carnet`: what it holds (LireServeur) against the cards the vCard book makes
// of `contacts`; removals only when they are the whole extraction's. An error message when
// the server fails.
std::optional<QString> PreparerEnvoi(ClientDav& client, const CarnetTrouve& carnet,
                                     const std::vector<TParent>& contacts,
                                     const OptionsFiche& fiche, bool extractionEntiere, Plan& plan);

// What a send stopped between its requests says.
QString MessageEnvoiInterrompu();

// The texts of both front ends: the send's progress, its counts, the preview.
QString TexteEnvoi(qsizetype fait, qsizetype total);
QString TexteBilan(const Bilan& bilan);
QString TexteApercu(const Plan& plan);

} // namespace onde
