#include "enligne/synchro.h"

#include "enligne/client_dav.h"
#include "enligne/uid.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>

namespace onde {

namespace {

// A text value of a card, its escapes undone.
QString Desechapper(QStringView texte) {
    QString resultat;
    resultat.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte[i] == u'\\' && i + 1 < texte.size()) {
            ++i;
            resultat += texte[i] == u'n' || texte[i] == u'N' ? QChar(u'\n') : texte[i];
        } else {
            resultat += texte[i];
        }
    }
    return resultat;
}

} // namespace

void LireChampsCarte(const QByteArray& texte, CarteServeur& carte) {
    // lines unfolded: a line break followed by a blank continues the line
    QString depliee = QString::fromUtf8(texte);
    depliee.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    depliee.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    depliee.replace(QLatin1String("\n "), QString());
    depliee.replace(QLatin1String("\n\t"), QString());
    for (const QStringView ligne : QStringView(depliee).split(u'\n')) {
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints < 0)
            continue;
        QStringView nom = ligne.first(deuxPoints);
        const qsizetype pointVirgule = nom.indexOf(u';');
        if (pointVirgule >= 0)
            nom = nom.first(pointVirgule);
        const qsizetype point = nom.lastIndexOf(u'.');
        if (point >= 0)
            nom = nom.sliced(point + 1);
        const QStringView valeur = ligne.sliced(deuxPoints + 1);
        if (nom.compare(u"UID", Qt::CaseInsensitive) == 0)
            carte.uid = valeur.trimmed().toString();
        else if (nom.compare(u"X-ONDE-EMPREINTE", Qt::CaseInsensitive) == 0)
            carte.empreinte = valeur.trimmed().toLatin1().toLower();
        else if (nom.compare(u"FN", Qt::CaseInsensitive) == 0)
            carte.nom = Desechapper(valeur);
    }
}

Plan FairePlan(const std::vector<CarteEnLigne>& cartes, const std::vector<CarteServeur>& serveur,
               bool extractionEntiere) {
    Plan plan;
    QHash<QUuid, const CarteServeur*> nosCartes; // the program's own cards on the server
    for (const CarteServeur& carte : serveur)
        if (CarteDuProgramme(carte.nomRessource, carte.uid))
            nosCartes.insert(*UuidDeRessource(carte.nomRessource), &carte);
    plan.cartesDuProgramme = nosCartes.size();

    QSet<QUuid> vues;
    for (const CarteEnLigne& carte : cartes) {
        vues.insert(carte.uuid);
        Operation op;
        op.nom = carte.nom;
        const CarteServeur* existante = nosCartes.value(carte.uuid);
        if (!existante) {
            op.geste = Geste::Ajouter;
            op.nomRessource = carte.nomRessource;
            op.octets = carte.octets;
            ++plan.ajouts;
        } else if (existante->empreinte == carte.empreinte) {
            op.geste = Geste::Garder;
            ++plan.inchangees;
        } else {
            op.geste = Geste::Modifier;
            op.url = existante->url;
            op.etag = existante->etag;
            op.octets = carte.octets;
            ++plan.modifications;
        }
        plan.operations.push_back(std::move(op));
    }
    if (!extractionEntiere)
        return plan;
    for (const CarteServeur& carte : serveur) {
        if (!CarteDuProgramme(carte.nomRessource, carte.uid) ||
            vues.contains(*UuidDeRessource(carte.nomRessource)))
            continue;
        Operation op;
        op.geste = Geste::Retirer;
        op.nom = carte.nom;
        op.url = carte.url;
        op.etag = carte.etag;
        plan.operations.push_back(std::move(op));
        ++plan.retraits;
    }
    return plan;
}

Bilan EnvoyerPlan(ClientDav& client, const QUrl& carnet, const Plan& plan,
                  const ArretDemande& arret, const Progres& progres) {
    Bilan bilan;
    bilan.inchangés = plan.inchangees;
    std::vector<RequeteDav> requetes;
    std::vector<const Operation*> ops;
    for (const Operation& op : plan.operations) {
        RequeteDav r;
        switch (op.geste) {
        case Geste::Garder:
            continue;
        case Geste::Ajouter:
            r = {"PUT",
                 carnet.resolved(
                     QUrl(QString::fromLatin1(QUrl::toPercentEncoding(op.nomRessource)))),
                 op.octets,
                 {{"Content-Type", "text/vcard; charset=utf-8"}, {"If-None-Match", "*"}}};
            break;
        case Geste::Modifier:
            r = {"PUT",
                 op.url,
                 op.octets,
                 {{"Content-Type", "text/vcard; charset=utf-8"}, {"If-Match", op.etag.toUtf8()}}};
            break;
        case Geste::Retirer:
            r = {"DELETE", op.url, {}, {{"If-Match", op.etag.toUtf8()}}};
            break;
        }
        requetes.push_back(std::move(r));
        ops.push_back(&op);
    }
    const qsizetype total = qsizetype(requetes.size());
    qsizetype faites = 0;
    const std::vector<ReponseHttp> reponses = client.executer(requetes, arret, [&](size_t) {
        ++faites;
        if (progres)
            progres(faites, total);
    });
    for (size_t i = 0; i < reponses.size(); ++i) {
        const ReponseHttp& r = reponses[i];
        if (!r.envoyee) {
            bilan.interrompu = true;
            continue;
        }
        if (r.statut == 412) {
            ++bilan.conflits;
            bilan.enConflit << ops[i]->nom;
            continue;
        }
        if (r.statut < 200 || r.statut > 299) {
            if (bilan.erreur.isEmpty())
                bilan.erreur = MessageEchec(r, requetes[i].url);
            continue;
        }
        switch (ops[i]->geste) {
        case Geste::Ajouter:
            ++bilan.ajoutés;
            break;
        case Geste::Modifier:
            ++bilan.modifiés;
            break;
        case Geste::Retirer:
            ++bilan.retirés;
            break;
        case Geste::Garder:
            break;
        }
    }
    if (bilan.interrompu && bilan.erreur.isEmpty())
        bilan.erreur = MessageEnvoiInterrompu();
    return bilan;
}

QString MessageEnvoiInterrompu() {
    return QStringLiteral("Envoi interrompu : les cartes restantes n'ont pas été envoyées.");
}

std::optional<QString> LireServeur(ClientDav& client, const QUrl& carnet,
                                   std::vector<CarteServeur>& serveur) {
    std::vector<RessourceCarnet> ressources;
    if (std::optional<QString> erreur = ListerCarnet(client, carnet, ressources))
        return erreur;
    // only the program's own cards are read: the others are never touched
    QList<QUrl> aLire;
    QHash<QUrl, size_t> places;
    for (const RessourceCarnet& r : ressources) {
        places.insert(r.url, serveur.size());
        serveur.push_back({r.url, r.nom, r.etag, {}, {}, {}});
        if (UuidDeRessource(r.nom))
            aLire << r.url;
    }
    std::vector<std::pair<QUrl, QByteArray>> textes;
    if (std::optional<QString> erreur = LireCartes(client, carnet, aLire, textes))
        return erreur;
    for (const auto& [url, texte] : textes) {
        const auto place = places.constFind(url);
        if (place != places.cend())
            LireChampsCarte(texte, serveur[*place]);
    }
    return std::nullopt;
}

VersionVCard VersionDuCarnet(const CarnetTrouve& carnet) {
    const QStringList& versions = carnet.versionsVCard;
    return !versions.isEmpty() && !versions.contains(QLatin1String("4.0")) &&
                   versions.contains(QLatin1String("3.0"))
               ? VersionVCard::V3
               : VersionVCard::V4;
}

std::optional<QString> PreparerEnvoi(ClientDav& client, const CarnetTrouve& carnet,
                                     const std::vector<TParent>& contacts,
                                     const OptionsFiche& fiche, bool extractionEntiere,
                                     Plan& plan) {
    std::vector<CarteServeur> serveur;
    if (std::optional<QString> erreur = LireServeur(client, carnet.url, serveur))
        return erreur;
    plan = FairePlan(CartesDuCarnet(contacts, fiche, VersionDuCarnet(carnet)), serveur,
                     extractionEntiere);
    return std::nullopt;
}

QString TexteEnvoi(qsizetype fait, qsizetype total) {
    const QLocale francais(QLocale::French);
    return QStringLiteral("Envoi en cours : %1 cartes sur %2")
        .arg(francais.toString(fait), francais.toString(total));
}

QString TexteBilan(const Bilan& b) {
    return QStringLiteral("Carnet en ligne : %1 ajoutés, %2 modifiés, %3 retirés, %4 inchangés, "
                          "%5 en conflit.")
        .arg(b.ajoutés)
        .arg(b.modifiés)
        .arg(b.retirés)
        .arg(b.inchangés)
        .arg(b.conflits);
}

QString TexteApercu(const Plan& plan) {
    QString texte = QStringLiteral("Aperçu du carnet en ligne : %1 à ajouter, %2 à modifier, %3 à "
                                   "retirer, %4 inchangés.")
                        .arg(plan.ajouts)
                        .arg(plan.modifications)
                        .arg(plan.retraits)
                        .arg(plan.inchangees);
    for (const Operation& op : plan.operations) {
        const char* signe = op.geste == Geste::Ajouter    ? "+ "
                            : op.geste == Geste::Modifier ? "~ "
                            : op.geste == Geste::Retirer  ? "- "
                                                          : nullptr;
        if (signe)
            texte += QLatin1Char('\n') + QLatin1String(signe) + op.nom;
    }
    return texte;
}

} // namespace onde
