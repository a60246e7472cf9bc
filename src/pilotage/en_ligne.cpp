#include "pilotage/en_ligne.h"

#include "conversion/conversion.h"
#include "conversion/extraction_lue.h"
#include "conversion/messages.h"
#include "enligne/trousseau.h"
#include "platform/erreur.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace onde {

namespace {

// The keyring's key: the address as the command line names it, so that both find the
// same password.
QString Cle(const CompteEnLigne& compte) {
    return compte.adresse.toString();
}

// The password the step uses: the typed one, else the keyring's when the user keeps it
// there.
QString MotDePasse(const CompteEnLigne& compte, QString& trousseau) {
    if (!compte.motDePasse.isEmpty() || !compte.memoriser || compte.utilisateur.isEmpty())
        return compte.motDePasse;
    if (const std::optional<QString> mot = LireMotDePasse(Cle(compte), compte.utilisateur))
        return *mot;
    trousseau = ErreurTrousseau();
    return QString();
}

// The password kept or forgotten as the user asked, once the server has taken it.
void Retenir(const CompteEnLigne& compte, QString& trousseau) {
    if (compte.utilisateur.isEmpty() || (compte.memoriser && compte.motDePasse.isEmpty()))
        return;
    if (compte.memoriser) {
        if (!MemoriserMotDePasse(Cle(compte), compte.utilisateur, compte.motDePasse))
            trousseau = ErreurTrousseau();
    } else if (compte.oublier) {
        OublierMotDePasse(Cle(compte), compte.utilisateur);
        trousseau = ErreurTrousseau();
    }
}

// A name as an address piece: lower-case letters and digits, accents dropped, the rest as
// single hyphens.
QString FormeSimple(const QString& nom) {
    // the letters that no decomposition brings back to Latin ones
    static const std::pair<char16_t, const char*> lettres[] = {
        {u'œ', "oe"}, {u'æ', "ae"}, {u'ß', "ss"}, {u'ł', "l"}, {u'ø', "o"}, {u'đ', "d"}};
    QString simple;
    for (const QChar c : nom.toLower().normalized(QString::NormalizationForm_KD)) {
        if (c.isMark())
            continue;
        const auto lettre = std::find_if(std::begin(lettres), std::end(lettres),
                                         [c](const auto& l) { return l.first == c.unicode(); });
        if (lettre != std::end(lettres))
            simple += QLatin1String(lettre->second);
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            simple += c;
        else if (!simple.isEmpty() && !simple.endsWith(u'-'))
            simple += u'-';
    }
    while (simple.endsWith(u'-'))
        simple.chop(1);
    return simple.left(40);
}

QString Noms(const std::vector<const Operation*>& operations) {
    QStringList noms;
    for (const Operation* op : operations)
        noms << QStringLiteral("  ") + op->nom;
    return noms.join(u'\n');
}

} // namespace

QUrl AdresseSaisie(const QString& saisie) {
    const QString texte = saisie.trimmed();
    if (!texte.isEmpty() && !texte.contains(QLatin1String("://")))
        return QUrl(QStringLiteral("https://") + texte, QUrl::StrictMode);
    return QUrl(texte, QUrl::StrictMode);
}

ConnexionEnLigne ConnecterEnLigne(const CompteEnLigne& compte, const Annulation& annulation) {
    ConnexionEnLigne c;
    c.motDePasse = MotDePasse(compte, c.trousseau);
    {
        // the connection is over before the keyring is asked again
        ClientDav client(compte.utilisateur, c.motDePasse);
        client.AbandonnerSi([&annulation] { return annulation.demandee(); });
        c.carnets = DecouvrirCarnets(client, compte.adresse);
    }
    if (c.carnets.erreur.isEmpty())
        Retenir(compte, c.trousseau);
    return c;
}

QUrl AdresseNouveauCarnet(const QUrl& domicile, const QString& nom,
                          const std::vector<CarnetTrouve>& existants) {
    QSet<QString> pris;
    for (const CarnetTrouve& carnet : existants)
        pris.insert(carnet.url.path(QUrl::FullyDecoded));
    const QString simple = FormeSimple(nom);
    const QString base = simple.isEmpty() ? QStringLiteral("carnet") : simple;
    QString piece = base;
    QUrl adresse = domicile.resolved(QUrl(piece + u'/'));
    for (int n = 2; pris.contains(adresse.path(QUrl::FullyDecoded)); ++n) {
        piece = base + u'-' + QString::number(n);
        adresse = domicile.resolved(QUrl(piece + u'/'));
    }
    return adresse;
}

ConnexionEnLigne CreerCarnetEnLigne(const CompteEnLigne& compte, const QUrl& domicile,
                                    const QString& nom, const std::vector<CarnetTrouve>& existants,
                                    const Annulation& annulation, QUrl& carnetCree) {
    ConnexionEnLigne c;
    c.motDePasse = compte.motDePasse;
    ClientDav client(compte.utilisateur, c.motDePasse);
    client.AbandonnerSi([&annulation] { return annulation.demandee(); });
    carnetCree = AdresseNouveauCarnet(domicile, nom, existants);
    const QString erreur = CreerCarnet(client, carnetCree, nom);
    c.carnets = DecouvrirCarnets(client, compte.adresse);
    if (!erreur.isEmpty())
        c.carnets.erreur = erreur;
    return c;
}

ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte, const CarnetTrouve& carnet,
                                const ParametresRun& parametres, const Annulation& annulation) {
    ApercuEnLigne a;
    a.carnet = carnet;
    const ExtractionLue extraction = LireExtraction(parametres.source);
    if (extraction.echecReconnaissance) {
        try {
            std::rethrow_exception(extraction.echecReconnaissance);
        } catch (const Erreur& e) {
            a.erreur = e.message();
            a.cause = e.cause();
            return a;
        }
    }
    if (!extraction.reconnue()) {
        a.erreur = MessageExtractionNonReconnue();
        return a;
    }
    const ContactsDuCarnet contacts = ContactsDuCarnetVCard(parametres, extraction);
    a.extractionEntiere = contacts.entiers;
    a.cause = contacts.cause;
    ClientDav client(compte.utilisateur, compte.motDePasse);
    client.AbandonnerSi([&annulation] { return annulation.demandee(); });
    if (std::optional<QString> erreur = PreparerEnvoi(client, carnet, contacts.contacts,
                                                      parametres.fiche, contacts.entiers, a.plan))
        a.erreur = *erreur;
    return a;
}

Bilan EnvoyerEnLigne(const CompteEnLigne& compte, const ApercuEnLigne& apercu,
                     const Annulation& annulation, const AvancementTravail& avancement) {
    ClientDav client(compte.utilisateur, compte.motDePasse);
    return EnvoyerPlan(
        client, apercu.carnet.url, apercu.plan, [&annulation] { return annulation.demandee(); },
        [&avancement](qsizetype fait, qsizetype total) {
            if (avancement)
                avancement(fait, total);
        });
}

QString TexteComptesApercu(const Plan& plan) {
    const QLocale francais(QLocale::French);
    return QStringLiteral("%1 à ajouter, %2 à modifier, %3 à retirer, %4 inchangés")
        .arg(francais.toString(plan.ajouts), francais.toString(plan.modifications),
             francais.toString(plan.retraits), francais.toString(plan.inchangees));
}

QString TexteNomsApercu(const ApercuEnLigne& apercu) {
    std::vector<const Operation*> ajouts, modifications, retraits;
    for (const Operation& op : apercu.plan.operations) {
        if (op.geste == Geste::Ajouter)
            ajouts.push_back(&op);
        else if (op.geste == Geste::Modifier)
            modifications.push_back(&op);
        else if (op.geste == Geste::Retirer)
            retraits.push_back(&op);
    }
    QStringList parties;
    if (!apercu.extractionEntiere)
        parties << QStringLiteral("L'extraction n'a pas pu être lue en entier : aucune carte ne "
                                  "sera retirée.\n  %1")
                       .arg(apercu.cause);
    const std::pair<const char*, const std::vector<const Operation*>&> groupes[] = {
        {"À ajouter", ajouts}, {"À modifier", modifications}, {"À retirer", retraits}};
    for (const auto& [titre, operations] : groupes)
        if (!operations.empty())
            parties << QStringLiteral("%1 (%2) :\n%3")
                           .arg(QString::fromUtf8(titre))
                           .arg(operations.size())
                           .arg(Noms(operations));
    return parties.join(QStringLiteral("\n\n"));
}

QString TexteGardeRetraits(const Plan& plan) {
    return QStringLiteral("%1 des %2 cartes que ce programme a mises dans le carnet en ligne "
                          "seraient retirées : plus de la moitié.\n\nL'extraction est-elle bien "
                          "celle de cette école, et entière ?\nEnvoyer quand même ?")
        .arg(plan.retraits)
        .arg(plan.cartesDuProgramme);
}

} // namespace onde
