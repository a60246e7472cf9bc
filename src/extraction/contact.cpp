#include "extraction/contact.h"

#include "extraction/entetes.h"
#include "platform/erreur.h"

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

bool MemeTexteSansCasse(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void Responsables(const Rangee& champs, FichierTexte& carnet, PuitsContacts& puits) {
    // Title filter: only "M." and "MME", in any letter case, make a contact.
    const QStringView civilite = champs.at(0);
    if (!MemeTexteSansCasse(civilite, u"M.") && !MemeTexteSansCasse(civilite, u"MME"))
        return;

    const QStringView nomUsage = champs.at(1);
    const QStringView nom = champs.at(2);
    QString partieNom;
    if (!nom.isEmpty()) {
        partieNom = nom.toString();
        if (!nomUsage.isEmpty() && nomUsage != nom)
            partieNom = Joindre({nom, u"-", nomUsage});
    } else {
        partieNom = nomUsage.toString();
    }
    const QStringView prenom = champs.at(3);

    TParent contact;
    contact.patronyme = Joindre({partieNom, u" ", prenom, u" ", u"(", civilite, u")"});
    contact.civilité = civilite.toString();
    contact.nom = nom.toString();
    contact.prénom = prenom.toString();
    contact.adresse = champs.at(4).toString();
    contact.code_postal = champs.at(5).toString();
    contact.commune = champs.at(6).toString();
    contact.pays = champs.at(7).toString();
    contact.mél = champs.at(8).toString();
    contact.téléphone_maison = champs.at(10).toString();
    contact.téléphone_travail = champs.at(11).toString();
    contact.téléphone_portable = champs.at(12).toString();
    contact.enfants = ListeEnfants(ExtractionResponsables, champs);
    puits.EnregistrerContact(contact, carnet);
}

// Contact of one responsable of a distributed pupil, whose six columns start at `p`.
void ResponsableRepartis(const Rangee& champs, qsizetype p, const QString& enfants,
                         TParent& contact) {
    const QStringView nom = champs.at(p);
    const QStringView prenom = champs.at(p + 1);
    const QStringView localite = champs.at(p + 3);
    contact.patronyme = Joindre({nom, u" ", prenom});
    contact.civilité.clear();
    contact.nom = nom.toString();
    contact.prénom = prenom.toString();
    contact.enfants = enfants;
    contact.mél = champs.at(p + 5).toString();
    contact.téléphone_travail.clear();
    contact.téléphone_portable = champs.at(p + 4).toString();
    contact.téléphone_maison.clear();
    contact.adresse = champs.at(p + 2).toString();
    // "Localite": the postcode in five characters, a blank, the town
    contact.commune = localite.mid(6).toString();
    contact.code_postal = localite.left(5).toString();
    contact.pays.clear();
}

void Repartis(const Rangee& champs, FichierTexte& carnet, PuitsContacts& puits) {
    TParent contact;
    const QString enfants = Joindre({champs.at(0), u" ", champs.at(1), u" (", champs.at(5), u")"});
    ResponsableRepartis(champs, 24, enfants, contact);
    puits.EnregistrerContact(contact, carnet);
    if (champs.size() > 30) {
        ResponsableRepartis(champs, 30, enfants, contact);
        puits.EnregistrerContact(contact, carnet);
    }
}

void NonRepartisSansGarde(const Rangee& champs, TParent& contact) {
    const QStringView responsables = champs.at(22);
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
    contact.enfants = Joindre({champs.at(0), u" ", champs.at(1), u" (", champs.at(2), u")"});
    const QStringView dernier = jetons.back();
    if (dernier.contains(u'@')) {
        contact.mél = dernier.toString();
        const QStringView avant = jetons[jetons.size() - 2];
        if (EstEntier64(avant))
            contact.téléphone_portable = avant.toString();
    } else if (EstEntier64(dernier)) {
        contact.téléphone_portable = dernier.toString();
    }
    contact.adresse = champs.at(13).toString();
    contact.code_postal = champs.at(14).toString();
    contact.commune = champs.at(15).toString();
    contact.pays = champs.at(16).toString();
}

void NonRepartis(const Rangee& champs, FichierTexte& carnet, PuitsContacts& puits) {
    TParent contact;
    try {
        NonRepartisSansGarde(champs, contact);
    } catch (...) {
        throw Erreur(QStringLiteral(
            "Erreur lors du tritement du fichoer des non-répartis pour l'annnée N+1"));
    }
    // outside the guard: what the sink raises is its own failure, not the row's
    puits.EnregistrerContact(contact, carnet);
}

int ValeurHexa(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString ListeEnfants(int type, const Rangee& champs) {
    if (type != ExtractionResponsables)
        return QString();
    QString texte;
    qsizetype p = 14;
    for (;;) {
        if (p > 14)
            texte.append(u" * ");
        texte.append(champs.at(p + 1));
        texte.append(u' ');
        texte.append(champs.at(p + 2));
        texte.append(u" (");
        texte.append(champs.at(p + 4));
        texte.append(u')');
        // the next group only when the row holds all five of its fields
        if (champs.size() < p + 10)
            break;
        p += 5;
    }
    return texte;
}

void TraiterLigne(int type, FichierTexte& carnet, const Rangee& champs, PuitsContacts& puits) {
    switch (type) {
    case ExtractionResponsables:
        Responsables(champs, carnet, puits);
        break;
    case ElevesRepartis:
        Repartis(champs, carnet, puits);
        break;
    case ElevesNonRepartis:
        NonRepartis(champs, carnet, puits);
        break;
    default:
        break;
    }
}

bool EstEntier64(QStringView jeton) {
    qsizetype i = 0;
    while (i < jeton.size() && jeton[i] == u' ')
        ++i;
    bool negatif = false;
    if (i < jeton.size() && (jeton[i] == u'+' || jeton[i] == u'-')) {
        negatif = jeton[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < jeton.size() && (jeton[i] == u'$' || jeton[i] == u'x' || jeton[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < jeton.size() && jeton[i] == u'0' &&
               (jeton[i + 1] == u'x' || jeton[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= jeton.size())
        return false;
    // Decimal: the signed range. Hexadecimal: any 64-bit pattern, as the conversion of the
    // run-time library reads it.
    const quint64 limite =
        base == 16 ? ~quint64(0) : (negatif ? quint64(1) << 63 : (quint64(1) << 63) - 1);
    quint64 valeur = 0;
    for (; i < jeton.size(); ++i) {
        const int chiffre = ValeurHexa(jeton[i]);
        if (chiffre < 0 || chiffre >= base)
            return false;
        if (valeur > (limite - quint64(chiffre)) / quint64(base))
            return false;
        valeur = valeur * quint64(base) + quint64(chiffre);
    }
    return true;
}

} // namespace onde
