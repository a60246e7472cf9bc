#include "enligne/envoi.h"

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "enligne/client_dav.h"
#include "enligne/trousseau.h"
#include "platform/erreur.h"

#include <QSet>

#include <algorithm>

namespace onde {

namespace {

ErreurDav Faute(ErreurDav::Genre genre, const QUrl& adresse, const QString& texte) {
    ErreurDav e;
    e.genre = genre;
    e.adresse = adresse;
    e.texte = texte;
    return e;
}

// The password kept or forgotten as the user asked, once the server has taken it.
QString Retenir(const CompteEnLigne& compte, const QString& motDePasse) {
    if (compte.utilisateur.isEmpty())
        return QString();
    if (compte.memoriser && !compte.motDePasse.isEmpty()) {
        if (!MemoriserMotDePasse(compte.adresse, compte.utilisateur, motDePasse))
            return ErreurTrousseau();
    } else if (compte.oublier) {
        OublierMotDePasse(compte.adresse, compte.utilisateur);
        return ErreurTrousseau();
    }
    return QString();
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

bool MemeCarnet(const QUrl& a, const QUrl& b) {
    QString pa = a.path(QUrl::FullyDecoded);
    QString pb = b.path(QUrl::FullyDecoded);
    while (pa.endsWith(u'/'))
        pa.chop(1);
    while (pb.endsWith(u'/'))
        pb.chop(1);
    return pa == pb;
}

ErreurDav ErreurExtraction(const Erreur& e) {
    ErreurDav d;
    d.genre = ErreurDav::Genre::Extraction;
    d.texte = e.message();
    d.details = e.cause() == e.message() ? QString() : e.cause();
    return d;
}

} // namespace

QUrl AdresseSaisie(const QString& saisie) {
    const QString texte = saisie.trimmed();
    if (!texte.isEmpty() && !texte.contains(QLatin1String("://")))
        return QUrl(QStringLiteral("https://") + texte, QUrl::StrictMode);
    return QUrl(texte, QUrl::StrictMode);
}

std::optional<ErreurDav> VerifierAdresse(const QUrl& adresse, const QString& saisie) {
    const QString schema = adresse.scheme().toLower();
    if (!adresse.isValid() || adresse.host().isEmpty() ||
        (schema != QLatin1String("https") && schema != QLatin1String("http")))
        return Faute(ErreurDav::Genre::Adresse, adresse,
                     QStringLiteral("Adresse du carnet en ligne invalide : « %1 » (https://… "
                                    "attendu).")
                         .arg(saisie.trimmed()));
    // the password and the families' data never cross a network in clear
    if (schema == QLatin1String("http") && !VersCetOrdinateur(adresse))
        return Faute(ErreurDav::Genre::Adresse, adresse,
                     QStringLiteral("Adresse refusée : http:// n'est permis que vers cet "
                                    "ordinateur ; utilisez https://."));
    return std::nullopt;
}

MotDePasseGarde MotDePasseDuTrousseau(const QUrl& adresse, const QString& utilisateur) {
    MotDePasseGarde garde;
    garde.motDePasse = LireMotDePasse(adresse, utilisateur);
    const QString erreur = ErreurTrousseau();
    if (!garde.motDePasse && !erreur.isEmpty())
        garde.erreur = Faute(ErreurDav::Genre::Trousseau, adresse, erreur);
    return garde;
}

ConnexionEnLigne ConnecterEnLigne(const CompteEnLigne& compte, const Annulation& annulation) {
    ConnexionEnLigne c;
    c.motDePasse = compte.motDePasse;
    // an empty password is never sent: the server would refuse it, and be blamed
    if (c.motDePasse.isEmpty() && !compte.utilisateur.isEmpty()) {
        if (compte.memoriser) {
            const MotDePasseGarde garde = MotDePasseDuTrousseau(compte.adresse, compte.utilisateur);
            if (garde.erreur) {
                c.carnets.erreur = *garde.erreur;
                c.carnets.erreur->texte += QStringLiteral(" Saisissez le mot de passe.");
                return c;
            }
            c.motDePasse = garde.motDePasse.value_or(QString());
        }
        if (c.motDePasse.isEmpty()) {
            c.carnets.erreur = Faute(
                ErreurDav::Genre::MotDePasse, compte.adresse,
                compte.memoriser
                    ? QStringLiteral("Le trousseau du système ne garde aucun mot de passe de « "
                                     "%1 » pour %2 : saisissez-le.")
                          .arg(compte.utilisateur, HoteEtPort(compte.adresse))
                    : QStringLiteral("Saisissez le mot de passe de « %1 » sur %2.")
                          .arg(compte.utilisateur, HoteEtPort(compte.adresse)));
            return c;
        }
    }
    {
        // the connection is over before the keyring is asked again
        ClientDav client(compte.utilisateur, c.motDePasse);
        client.AbandonnerSi([&annulation] { return annulation.demandee(); });
        c.carnets = DecouvrirCarnets(client, compte.adresse);
    }
    if (annulation.demandee()) {
        c.carnets.carnets.clear();
        c.carnets.erreur =
            Faute(ErreurDav::Genre::Arret, compte.adresse, QStringLiteral("Connexion arrêtée."));
        return c;
    }
    if (!c.carnets.erreur)
        c.trousseau = Retenir(compte, c.motDePasse);
    return c;
}

CarnetDuCompte CarnetAUtiliser(const CarnetsTrouves& trouves) {
    CarnetDuCompte d;
    d.erreur = trouves.erreur;
    if (d.erreur)
        return d;
    const std::vector<CarnetTrouve>& carnets = trouves.carnets;
    if (carnets.empty()) {
        d.aCreer = true;
        return d;
    }
    if (carnets.size() == 1) {
        d.carnet = carnets.front();
        return d;
    }
    QString texte = QStringLiteral("Ce compte a %1 carnets d'adresses : relancez avec l'adresse "
                                   "de celui à tenir à jour.")
                        .arg(carnets.size());
    for (const CarnetTrouve& carnet : carnets)
        texte += QStringLiteral("\n  %1 : %2")
                     .arg(NomDuCarnet(carnet), carnet.url.toDisplayString(QUrl::RemoveUserInfo));
    d.erreur = Faute(ErreurDav::Genre::PlusieursCarnets, trouves.domicile, texte);
    return d;
}

QString NomCarnetDuProgramme() {
    return QStringLiteral("Parents d'élèves (Convertisseur ONDE)");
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

CreationEnLigne CreerCarnetEnLigne(const CompteEnLigne& compte, const QUrl& domicile,
                                   const QString& nom, const std::vector<CarnetTrouve>& existants,
                                   const Annulation& annulation) {
    CreationEnLigne creation;
    ConnexionEnLigne& c = creation.connexion;
    c.motDePasse = compte.motDePasse;
    ClientDav client(compte.utilisateur, c.motDePasse);
    client.AbandonnerSi([&annulation] { return annulation.demandee(); });
    const QUrl adresse = AdresseNouveauCarnet(domicile, nom, existants);
    const std::optional<ErreurDav> erreur = CreerCarnet(client, adresse, nom);
    // listed again: the new book with the versions its server offers, the others as they are
    c.carnets = DecouvrirCarnets(client, compte.adresse);
    if (annulation.demandee()) {
        c.carnets.carnets.clear();
        c.carnets.erreur =
            Faute(ErreurDav::Genre::Arret, adresse,
                  QStringLiteral("Création arrêtée : le carnet a pu être créé, connectez-vous "
                                 "de nouveau pour voir les carnets du compte."));
        return creation;
    }
    if (erreur) {
        c.carnets.erreur = erreur;
        return creation;
    }
    for (const CarnetTrouve& carnet : c.carnets.carnets)
        if (MemeCarnet(carnet.url, adresse))
            creation.carnet = carnet;
    if (!creation.carnet && !c.carnets.erreur)
        creation.carnet = CarnetTrouve{adresse, nom, {}};
    return creation;
}

ContactsEnLigne LireContactsEnLigne(const ParametresRun& parametres,
                                    const ExtractionLue& extraction) {
    ContactsEnLigne c;
    if (extraction.echecReconnaissance) {
        try {
            std::rethrow_exception(extraction.echecReconnaissance);
        } catch (const Erreur& e) {
            c.erreur = ErreurExtraction(e);
            return c;
        }
    }
    if (!extraction.reconnue()) {
        c.reconnue = false;
        ErreurDav e;
        e.genre = ErreurDav::Genre::Extraction;
        e.texte = MessageExtractionNonReconnue();
        c.erreur = e;
        return c;
    }
    ContactsDuCarnet contacts = ContactsDuCarnetVCard(parametres, extraction);
    c.contacts = std::move(contacts.contacts);
    c.entiers = contacts.entiers;
    c.cause = contacts.cause;
    return c;
}

ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte,
                                const std::optional<CarnetTrouve>& carnet,
                                const ContactsEnLigne& contacts, const OptionsFiche& fiche,
                                const Annulation& annulation) {
    ApercuEnLigne a;
    a.extractionEntiere = contacts.entiers;
    a.cause = contacts.cause;
    if (contacts.erreur) {
        a.erreur = contacts.erreur;
        return a;
    }
    std::vector<CarteServeur> serveur;
    if (carnet) {
        a.carnet = *carnet;
        ClientDav client(compte.utilisateur, compte.motDePasse);
        client.AbandonnerSi([&annulation] { return annulation.demandee(); });
        a.erreur = LireServeur(client, carnet->url, serveur);
    }
    // stopped when asked, its requests cut: that is no failure of the server's
    if (annulation.demandee()) {
        a.erreur = Faute(ErreurDav::Genre::Arret, a.carnet.url,
                         QStringLiteral("Lecture du carnet arrêtée : rien n'a été modifié."));
        return a;
    }
    if (a.erreur)
        return a;
    a.plan = FairePlan(CartesDuCarnet(contacts.contacts, fiche, VersionDuCarnet(a.carnet)), serveur,
                       contacts.entiers, fiche);
    return a;
}

ApercuEnLigne ApercevoirEnLigne(const CompteEnLigne& compte, const CarnetTrouve& carnet,
                                const ParametresRun& parametres, const Annulation& annulation) {
    const ContactsEnLigne contacts =
        LireContactsEnLigne(parametres, LireExtraction(parametres.source));
    ApercuEnLigne a = ApercevoirEnLigne(compte, carnet, contacts, parametres.fiche, annulation);
    a.carnet = carnet;
    return a;
}

Bilan EnvoyerEnLigne(const CompteEnLigne& compte, const ApercuEnLigne& apercu,
                     const Annulation& annulation, const ProgresEnvoi& progres) {
    ClientDav client(compte.utilisateur, compte.motDePasse);
    return EnvoyerPlan(
        client, apercu.carnet.url, apercu.plan, [&annulation] { return annulation.demandee(); },
        progres);
}

} // namespace onde
