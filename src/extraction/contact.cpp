#include "extraction/contact.h"

#include "extraction/colonnes.h"
#include "platform/erreur.h"
#include "platform/texte.h"

#include <initializer_list>

namespace onde {

namespace {

QString Joindre(std::initializer_list<QStringView> morceaux) {
    qsizetype total = 0;
    for (QStringView m : morceaux)
        total += m.size();
    QString texte;
    texte.reserve(total);
    for (QStringView m : morceaux)
        texte.append(m);
    return texte;
}

void Responsables(const Rangee& champs, PuitsContacts& puits) {
    using C = ColonnesResponsables;
    // Title filter: only "M." and "MME", in any letter case, make a contact.
    const QStringView civilite = champs.at(C::Civilite);
    if (!MemeTexteSansCasse(civilite, u"M.") && !MemeTexteSansCasse(civilite, u"MME"))
        return;

    const QStringView nomUsage = champs.at(C::NomUsage);
    const QStringView nom = champs.at(C::Nom);
    QString partieNom;
    if (!nom.isEmpty()) {
        partieNom = nom.toString();
        if (!nomUsage.isEmpty() && nomUsage != nom)
            partieNom = Joindre({nom, u"-", nomUsage});
    } else {
        partieNom = nomUsage.toString();
    }
    const QStringView prenom = champs.at(C::Prenom);

    TParent contact;
    contact.patronyme = Joindre({partieNom, u" ", prenom, u" ", u"(", civilite, u")"});
    contact.civilité = civilite.toString();
    contact.nom = nom.toString();
    contact.prénom = prenom.toString();
    contact.adresse = champs.at(C::Adresse).toString();
    contact.code_postal = champs.at(C::CodePostal).toString();
    contact.commune = champs.at(C::Commune).toString();
    contact.pays = champs.at(C::Pays).toString();
    contact.mél = champs.at(C::Courriel).toString();
    contact.téléphone_maison = champs.at(C::TelephoneDomicile).toString();
    contact.téléphone_travail = champs.at(C::TelephoneTravail).toString();
    contact.téléphone_portable = champs.at(C::TelephonePortable).toString();
    contact.enfants = ListeEnfants(TypeExtraction::ExtractionResponsables, champs);
    puits.EnregistrerContact(contact);
}

// Contact of one responsable of a distributed pupil, whose group starts at `p`.
void ResponsableRepartis(const Rangee& champs, qsizetype p, const QString& enfants,
                         TParent& contact) {
    using C = ColonnesRepartis;
    const QStringView nom = champs.at(p + C::NomFamille);
    const QStringView prenom = champs.at(p + C::Prenom);
    const QStringView localite = champs.at(p + C::Localite);
    contact.patronyme = Joindre({nom, u" ", prenom});
    contact.civilité.clear();
    contact.nom = nom.toString();
    contact.prénom = prenom.toString();
    contact.enfants = enfants;
    contact.mél = champs.at(p + C::Courriel).toString();
    contact.téléphone_travail.clear();
    contact.téléphone_portable = champs.at(p + C::Telephone).toString();
    contact.téléphone_maison.clear();
    contact.adresse = champs.at(p + C::Adresse).toString();
    // "Localite": the postcode in five characters, a blank, the town
    contact.commune = localite.mid(6).toString();
    contact.code_postal = localite.left(5).toString();
    contact.pays.clear();
}

void Repartis(const Rangee& champs, PuitsContacts& puits) {
    using C = ColonnesRepartis;
    TParent contact;
    const QString enfants = Joindre({champs.at(C::NomEleve), u" ", champs.at(C::PrenomEleve), u" (",
                                     champs.at(C::Classe), u")"});
    ResponsableRepartis(champs, C::Responsable0, enfants, contact);
    puits.EnregistrerContact(contact);
    if (champs.size() > C::Responsable1) {
        ResponsableRepartis(champs, C::Responsable1, enfants, contact);
        puits.EnregistrerContact(contact);
    }
}

void NonRepartisSansGarde(const Rangee& champs, TParent& contact) {
    using C = ColonnesNonRepartis;
    const QStringView responsables = champs.at(C::Responsables);
    std::vector<QStringView> jetons;
    if (!responsables.isEmpty()) {
        qsizetype debut = 0;
        for (;;) {
            const qsizetype blanc = responsables.indexOf(u' ', debut);
            if (blanc < 0) {
                jetons.push_back(responsables.mid(debut));
                break;
            }
            jetons.push_back(responsables.mid(debut, blanc - debut));
            debut = blanc + 1;
        }
    }
    if (jetons.size() < 2)
        throw ErreurIndex(qsizetype(jetons.size()));

    contact.patronyme = Joindre({jetons[0], u" ", jetons[1]});
    contact.nom = jetons[0].toString();
    contact.prénom = jetons[1].toString();
    contact.enfants = Joindre({champs.at(C::NomEleve), u" ", champs.at(C::PrenomEleve), u" (",
                               champs.at(C::Niveau), u")"});
    const QStringView dernier = jetons.back();
    if (dernier.contains(u'@')) {
        contact.mél = dernier.toString();
        const QStringView avant = jetons[jetons.size() - 2];
        if (EstEntier64(avant))
            contact.téléphone_portable = avant.toString();
    } else if (EstEntier64(dernier)) {
        contact.téléphone_portable = dernier.toString();
    }
    contact.adresse = champs.at(C::Adresse).toString();
    contact.code_postal = champs.at(C::CodePostal).toString();
    contact.commune = champs.at(C::Commune).toString();
    contact.pays = champs.at(C::Pays).toString();
}

void NonRepartis(const Rangee& champs, PuitsContacts& puits) {
    TParent contact;
    try {
        NonRepartisSansGarde(champs, contact);
    } catch (...) {
        throw Erreur(QStringLiteral(
            "Erreur lors du tritement du fichoer des non-répartis pour l'annnée N+1"));
    }
    // outside the guard: what the sink raises is its own failure, not the row's
    puits.EnregistrerContact(contact);
}

} // namespace

QString ListeEnfants(TypeExtraction type, const Rangee& champs) {
    using C = ColonnesResponsables;
    if (type != TypeExtraction::ExtractionResponsables)
        return QString();
    QString texte;
    qsizetype p = C::PremierEnfant;
    for (;;) {
        if (p > C::PremierEnfant)
            texte.append(u" * ");
        texte.append(champs.at(p + C::EnfantNom));
        texte.append(u' ');
        texte.append(champs.at(p + C::EnfantPrenom));
        texte.append(u" (");
        texte.append(champs.at(p + C::EnfantClasse));
        texte.append(u')');
        // the next group only when the row holds all five of its fields
        if (champs.size() < p + 2 * C::TailleGroupeEnfant)
            break;
        p += C::TailleGroupeEnfant;
    }
    return texte;
}

void TraiterLigne(TypeExtraction type, const Rangee& champs, PuitsContacts& puits) {
    switch (type) {
    case TypeExtraction::ExtractionResponsables:
        Responsables(champs, puits);
        break;
    case TypeExtraction::ElevesRepartis:
        Repartis(champs, puits);
        break;
    case TypeExtraction::ElevesNonRepartis:
        NonRepartis(champs, puits);
        break;
    case TypeExtraction::ExtractionInconnue:
        break;
    }
}

bool EstEntier64(QStringView jeton) {
    qsizetype blancs = 0;
    while (blancs < jeton.size() && jeton[blancs] == u' ')
        ++blancs;
    const std::optional<EntierLu> lu = LireEntier(jeton.sliced(blancs), true);
    if (!lu)
        return false;
    // Decimal: the signed range. Hexadecimal: any 64-bit pattern.
    constexpr quint64 Max = quint64(1) << 63;
    return lu->hexadecimal || lu->valeurAbsolue <= (lu->negatif ? Max : Max - 1);
}

} // namespace onde
