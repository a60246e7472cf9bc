#include "enligne/synchro.h"

#include "enligne/client_dav.h"
#include "enligne/uid.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace onde {

namespace {

// The name two cards of one person share when their e-mail changed: the parent's name, or
// under the child option the parent's that the card's note gives.
QString CleDuNom(const ChampsCarte& c, bool nomEnfant) {
    const QChar séparateur(0x1f);
    const QString nom = nomEnfant ? c.note : c.n.value(0) + séparateur + c.n.value(1);
    return nom.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Each person who leaves a card of the program and gets a new one, e-mails apart: the two
// told as one change of address.
void ApparierChangementsDAdresse(Plan& plan, const std::vector<const ChampsCarte*>& champs,
                                 bool nomEnfant) {
    QHash<QString, QList<qsizetype>> ajouts, retraits;
    for (qsizetype i = 0; i < qsizetype(plan.operations.size()); ++i) {
        const Operation& op = plan.operations[size_t(i)];
        if (!champs[size_t(i)] || op.mél.isEmpty())
            continue;
        if (op.geste == Geste::Ajouter)
            ajouts[CleDuNom(*champs[size_t(i)], nomEnfant)] << i;
        else if (op.geste == Geste::Retirer)
            retraits[CleDuNom(*champs[size_t(i)], nomEnfant)] << i;
    }
    for (auto a = ajouts.cbegin(); a != ajouts.cend(); ++a) {
        const QList<qsizetype> r = retraits.value(a.key());
        // only where the name says who it is without doubt
        if (a.value().size() != 1 || r.size() != 1)
            continue;
        Operation& nouvelle = plan.operations[size_t(a.value().front())];
        Operation& ancienne = plan.operations[size_t(r.front())];
        nouvelle.autre = r.front();
        ancienne.autre = a.value().front();
        --plan.ajouts;
        --plan.retraits;
        ++plan.changementsDAdresse;
    }
}

QString RaisonConflit(Geste geste, int statut) {
    if (geste == Geste::Ajouter)
        return QStringLiteral("déjà sur le serveur, mise par un autre envoi");
    if (statut == 404)
        return QStringLiteral("retirée par quelqu'un d'autre pendant l'envoi");
    return QStringLiteral("modifiée par quelqu'un d'autre pendant l'envoi");
}

} // namespace

Plan FairePlan(const std::vector<CarteEnLigne>& cartes, const std::vector<CarteServeur>& serveur,
               bool extractionEntiere, const OptionsFiche& options) {
    Plan plan;
    QHash<QUuid, const CarteServeur*> nosCartes; // the program's own cards on the server
    for (const CarteServeur& carte : serveur)
        if (CarteDuProgramme(carte.nomRessource, carte.lue.uid))
            nosCartes.insert(*UuidDeRessource(carte.nomRessource), &carte);
    plan.cartesDuProgramme = nosCartes.size();
    // each operation's fields, to tell a change of address
    std::vector<const ChampsCarte*> champs;

    QSet<QUuid> vues;
    for (const CarteEnLigne& carte : cartes) {
        vues.insert(carte.uuid);
        Operation op;
        op.nom = carte.nom;
        op.mél = carte.champs.mél;
        const CarteServeur* existante = nosCartes.value(carte.uuid);
        if (!existante) {
            op.geste = Geste::Ajouter;
            op.nomRessource = carte.nomRessource;
            op.octets = carte.octets;
            ++plan.ajouts;
        } else if (existante->lue.champs && MemesChamps(*existante->lue.champs, carte.champs)) {
            // what the run would write is there, whoever wrote it
            op.geste = Geste::Garder;
            ++plan.inchangees;
        } else if (existante->lue.intacte) {
            op.geste = Geste::Modifier;
            op.url = existante->url;
            op.etag = existante->etag;
            op.octets = carte.octets;
            ++plan.modifications;
        } else {
            op.geste = Geste::Laisser;
            op.url = existante->url;
            ++plan.laissees;
        }
        plan.operations.push_back(std::move(op));
        champs.push_back(&carte.champs);
    }
    if (!extractionEntiere)
        return plan;
    for (const CarteServeur& carte : serveur) {
        if (!CarteDuProgramme(carte.nomRessource, carte.lue.uid) ||
            vues.contains(*UuidDeRessource(carte.nomRessource)))
            continue;
        Operation op;
        op.nom = carte.lue.nom;
        op.url = carte.url;
        if (carte.lue.intacte) {
            op.geste = Geste::Retirer;
            op.etag = carte.etag;
            op.mél = carte.lue.champs->mél;
            ++plan.retraits;
        } else {
            // the person left, but someone else changed the card: it stays
            op.geste = Geste::Laisser;
            ++plan.laissees;
        }
        plan.operations.push_back(std::move(op));
        champs.push_back(carte.lue.champs ? &*carte.lue.champs : nullptr);
    }
    ApparierChangementsDAdresse(plan, champs, options.nomEnfant);
    return plan;
}

Bilan EnvoyerPlan(ClientDav& client, const QUrl& carnet, const Plan& plan,
                  const ArretDemande& arret, const ProgresEnvoi& progres) {
    Bilan bilan;
    bilan.inchangés = plan.inchangees;
    for (const Operation& op : plan.operations)
        if (op.geste == Geste::Laisser)
            bilan.enConflit.push_back({op.nom, QStringLiteral("modifiée par quelqu'un d'autre")});

    const auto requete = [&carnet](const Operation& op) -> RequeteDav {
        switch (op.geste) {
        case Geste::Ajouter:
            return {"PUT",
                    carnet.resolved(
                        QUrl(QString::fromLatin1(QUrl::toPercentEncoding(op.nomRessource)))),
                    op.octets,
                    {{"Content-Type", "text/vcard; charset=utf-8"}, {"If-None-Match", "*"}}};
        case Geste::Modifier:
            return {
                "PUT",
                op.url,
                op.octets,
                {{"Content-Type", "text/vcard; charset=utf-8"}, {"If-Match", op.etag.toUtf8()}}};
        default:
            return {"DELETE", op.url, {}, {{"If-Match", op.etag.toUtf8()}}};
        }
    };
    // first every new card and change, and the removals of people who left; the old card
    // of a change of address once the new one is there
    std::vector<size_t> premiers;
    qsizetype total = 0;
    for (size_t i = 0; i < plan.operations.size(); ++i) {
        const Operation& op = plan.operations[i];
        if (op.geste == Geste::Garder || op.geste == Geste::Laisser)
            continue;
        ++total;
        if (op.geste != Geste::Retirer || op.autre < 0)
            premiers.push_back(i);
    }

    AvancementEnvoi avancement{0, total, 0};
    bool arretDemande = false;
    std::optional<ErreurDav> fatale;
    const auto arreter = [&] {
        if (!fatale && arret && arret())
            arretDemande = true;
        return arretDemande || fatale.has_value();
    };
    std::vector<size_t> enAttente; // old cards whose new one is there
    qsizetype anciennesVues = 0;   // of those, the ones the server answered or did not
    const auto compter = [&](const Operation& op, const ReponseHttp& r) {
        const bool ok = r.statut >= 200 && r.statut <= 299;
        if (op.geste == Geste::Retirer && op.autre >= 0) {
            // the old card of a change of address: the new one is there already
            ++anciennesVues;
            if (ok) {
                ++bilan.modifiés;
                return;
            }
            ++bilan.ajoutés;
        }
        if (r.sort == ReponseHttp::Sort::SansReponse)
            ++bilan.sansReponse;
        if (r.statut == 0) {
            if (r.erreur && !fatale)
                fatale = r.erreur;
            return;
        }
        if (ok) {
            if (op.geste == Geste::Ajouter && op.autre >= 0)
                enAttente.push_back(size_t(op.autre));
            else if (op.geste == Geste::Ajouter)
                ++bilan.ajoutés;
            else if (op.geste == Geste::Modifier)
                ++bilan.modifiés;
            else
                ++bilan.retirés;
            return;
        }
        if (r.statut == 412 || (r.statut == 404 && op.geste != Geste::Ajouter)) {
            bilan.enConflit.push_back({op.nom, RaisonConflit(op.geste, r.statut)});
            return;
        }
        if (r.statut == 401 || r.statut == 507 || r.statut == 429 || r.statut == 503) {
            if (!fatale)
                fatale = ErreurDe(r, r.url);
            return;
        }
        bilan.refusees.push_back(
            {op.nom, r.statut,
             r.ailleurs.isEmpty()
                 ? RaisonDuServeur(r)
                 : QStringLiteral("renvoyée vers un autre serveur (%1), non suivie")
                       .arg(r.ailleurs.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath))});
    };
    const auto envoyer = [&](const std::vector<size_t>& places) {
        std::vector<RequeteDav> requetes;
        for (const size_t i : places)
            requetes.push_back(requete(plan.operations[i]));
        ClientDav::Suivi suivi;
        suivi.arret = arreter;
        suivi.fait = [&](size_t k, const ReponseHttp& r) {
            compter(plan.operations[places[k]], r);
            ++avancement.fait;
            avancement.attente = 0;
            if (progres)
                progres(avancement);
        };
        suivi.attente = [&](int secondes) {
            avancement.attente = secondes;
            if (progres)
                progres(avancement);
        };
        client.executer(requetes, suivi);
    };
    envoyer(premiers);
    if (!enAttente.empty() && !arreter())
        envoyer(enAttente);
    // a new card whose old one was not sent: it is there, the old one goes with the next send
    bilan.ajoutés += qsizetype(enAttente.size()) - anciennesVues;

    const qsizetype nonEnvoyees = total - avancement.fait;
    if (fatale) {
        bilan.erreur = fatale;
    } else if (arretDemande && nonEnvoyees > 0) {
        ErreurDav e;
        e.genre = ErreurDav::Genre::Arret;
        e.adresse = carnet;
        e.texte = QStringLiteral("Envoi arrêté : les cartes restantes n'ont pas été envoyées.");
        bilan.erreur = e;
    }
    return bilan;
}

std::optional<ErreurDav> LireServeur(ClientDav& client, const QUrl& carnet,
                                     std::vector<CarteServeur>& serveur) {
    std::vector<RessourceCarnet> ressources;
    if (std::optional<ErreurDav> erreur = ListerCarnet(client, carnet, ressources))
        return erreur;
    // only the program's own cards are read: the others are never touched
    QList<QUrl> aLire;
    QHash<QUrl, size_t> places;
    for (const RessourceCarnet& r : ressources) {
        places.insert(r.url, serveur.size());
        serveur.push_back({r.url, r.nom, r.etag, {}});
        if (UuidDeRessource(r.nom))
            aLire << r.url;
    }
    std::vector<std::pair<QUrl, QByteArray>> textes;
    if (std::optional<ErreurDav> erreur = LireCartes(client, carnet, aLire, textes))
        return erreur;
    for (const auto& [url, texte] : textes) {
        const auto place = places.constFind(url);
        if (place != places.cend())
            serveur[*place].lue = LireCarte(texte);
    }
    return std::nullopt;
}

} // namespace onde
