#include "extraction/contact.h"

#include "extraction/colonnes.h"
#include "platform/erreur.h"
#include "platform/texte.h"

#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>

namespace onde {

namespace {

// The record is filled anew for every contact: its texts keep their memory from one
// contact to the next, so that mapping a row allocates nothing once warmed up.
void Affecter(QString& cible, std::initializer_list<QStringView> morceaux) {
    qsizetype total = 0;
    for (QStringView m : morceaux)
        total += m.size();
    cible.resize(total);
    char16_t* o = reinterpret_cast<char16_t*>(cible.data());
    for (QStringView m : morceaux) {
        std::copy(m.utf16(), m.utf16() + m.size(), o);
        o += m.size();
    }
}

void Affecter(QString& cible, QStringView valeur) {
    Affecter(cible, {valeur});
}

// A text that is one field, or a slice of it: a view of the row when the sink allows it.
void Prendre(QString& cible, QStringView valeur, bool vue) {
    if (vue)
        // what QString::fromRawData makes, built in place: that call costs more than the view
        cible.data_ptr() = QString::DataPointer::fromRawData(valeur.utf16(), valeur.size());
    else
        Affecter(cible, valeur);
}

QString Propre(const QString& texte) {
    // a copy of a view is a view: only a new text from the characters owns them
    return QString(texte.constData(), texte.size());
}

void ListeEnfants(const Rangee& champs, QString& texte, QString* classes = nullptr);

void Responsables(const Rangee& champs, PuitsContacts& puits) {
    using C = ColonnesResponsables;
    // Title filter: only "M." and "MME", in any letter case, make a contact.
    const QStringView civilite = champs.at(C::Civilite);
    if (!MemeTexteSansCasse(civilite, u"M.") && !MemeTexteSansCasse(civilite, u"MME"))
        return;

    const QStringView nomUsage = champs.at(C::NomUsage);
    const QStringView nom = champs.at(C::Nom);
    const QStringView prenom = champs.at(C::Prenom);

    TParent& contact = puits.enregistrement();
    if (!nom.isEmpty() && !nomUsage.isEmpty() && nomUsage != nom)
        Affecter(contact.patronyme, {nom, u"-", nomUsage, u" ", prenom, u" (", civilite, u")"});
    else
        Affecter(contact.patronyme,
                 {nom.isEmpty() ? nomUsage : nom, u" ", prenom, u" (", civilite, u")"});
    const bool identitéSeule = puits.identitéSeule();
    const bool vue = puits.vues();
    if (!identitéSeule)
        Prendre(contact.civilité, civilite, vue);
    Prendre(contact.nom, nom, vue);
    Prendre(contact.prénom, prenom, vue);
    Prendre(contact.adresse, champs.at(C::Adresse), vue);
    Prendre(contact.code_postal, champs.at(C::CodePostal), vue);
    Prendre(contact.commune, champs.at(C::Commune), vue);
    Prendre(contact.pays, champs.at(C::Pays), vue);
    Prendre(contact.mél, champs.at(C::Courriel), vue);
    if (identitéSeule) {
        // a row the whole mapping refuses, for want of its first child's class, is refused
        // here too: every pass stops at the same row
        champs.at(C::PremierEnfant + C::EnfantClasse);
        puits.EnregistrerContact(contact);
        return;
    }
    Prendre(contact.téléphone_maison, champs.at(C::TelephoneDomicile), vue);
    Prendre(contact.téléphone_travail, champs.at(C::TelephoneTravail), vue);
    Prendre(contact.téléphone_portable, champs.at(C::TelephonePortable), vue);
    ListeEnfants(champs, contact.enfants, &contact.classe);
    puits.EnregistrerContact(contact);
}

// Contact of one responsable of a distributed pupil, whose group starts at `p`.
void ResponsableRepartis(const Rangee& champs, qsizetype p, TParent& contact, bool identitéSeule,
                         bool vue) {
    using C = ColonnesRepartis;
    const QStringView nom = champs.at(p + C::NomFamille);
    const QStringView prenom = champs.at(p + C::Prenom);
    const QStringView localite = champs.at(p + C::Localite);
    Affecter(contact.patronyme, {nom, u" ", prenom});
    contact.civilité.clear();
    Prendre(contact.nom, nom, vue);
    Prendre(contact.prénom, prenom, vue);
    Prendre(contact.mél, champs.at(p + C::Courriel), vue);
    contact.téléphone_travail.clear();
    if (!identitéSeule)
        Prendre(contact.téléphone_portable, champs.at(p + C::Telephone), vue);
    contact.téléphone_maison.clear();
    Prendre(contact.adresse, champs.at(p + C::Adresse), vue);
    // "Localite": the postcode in five characters, a blank, the town
    Prendre(contact.commune, localite.mid(6), vue);
    Prendre(contact.code_postal, localite.left(5), vue);
    contact.pays.clear();
}

void Repartis(const Rangee& champs, PuitsContacts& puits) {
    using C = ColonnesRepartis;
    TParent& contact = puits.enregistrement();
    const bool identitéSeule = puits.identitéSeule();
    const bool vue = puits.vues();
    if (!identitéSeule) {
        Affecter(contact.enfants, {champs.at(C::NomEleve), u" ", champs.at(C::PrenomEleve), u" (",
                                   champs.at(C::Classe), u")"});
        Prendre(contact.classe, champs.at(C::Classe), vue);
    }
    ResponsableRepartis(champs, C::Responsable0, contact, identitéSeule, vue);
    puits.EnregistrerContact(contact);
    if (champs.size() > C::Responsable1) {
        // the children text stays the pupil's
        ResponsableRepartis(champs, C::Responsable1, contact, identitéSeule, vue);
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

    Affecter(contact.patronyme, {jetons[0], u" ", jetons[1]});
    Affecter(contact.nom, jetons[0]);
    Affecter(contact.prénom, jetons[1]);
    Affecter(contact.enfants, {champs.at(C::NomEleve), u" ", champs.at(C::PrenomEleve), u" (",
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

TParent CopiePropre(const TParent& c) {
    return {Propre(c.civilité),
            Propre(c.patronyme),
            Propre(c.nom),
            Propre(c.prénom),
            Propre(c.enfants),
            Propre(c.mél),
            Propre(c.téléphone_travail),
            Propre(c.téléphone_portable),
            Propre(c.téléphone_maison),
            Propre(c.adresse),
            Propre(c.commune),
            Propre(c.code_postal),
            Propre(c.pays),
            Propre(c.classe)};
}

QString ListeEnfants(TypeExtraction type, const Rangee& champs) {
    QString texte;
    if (type == TypeExtraction::ExtractionResponsables)
        ListeEnfants(champs, texte);
    return texte;
}

namespace {

// Joins the pieces into `texte` with one copy.
template <typename Morceaux> void Assembler(const Morceaux& morceaux, QString& texte) {
    qsizetype total = 0;
    for (QStringView m : morceaux)
        total += m.size();
    texte.resize(total);
    char16_t* o = reinterpret_cast<char16_t*>(texte.data());
    for (QStringView m : morceaux)
        o = std::copy(m.utf16(), m.utf16() + m.size(), o);
}

void ListeEnfants(const Rangee& champs, QString& texte, QString* classes) {
    using C = ColonnesResponsables;
    // The groups' pieces first, then one copy into the text.
    QVarLengthArray<QStringView, 32> morceaux;
    QVarLengthArray<QStringView, 8> lesClasses;
    qsizetype p = C::PremierEnfant;
    for (;;) {
        if (p > C::PremierEnfant)
            morceaux.append(Litteral(u" * "));
        morceaux.append(champs.at(p + C::EnfantNom));
        morceaux.append(Litteral(u" "));
        morceaux.append(champs.at(p + C::EnfantPrenom));
        morceaux.append(Litteral(u" ("));
        const QStringView classe = champs.at(p + C::EnfantClasse);
        morceaux.append(classe);
        morceaux.append(Litteral(u")"));
        // each class once, as the children come
        if (classes && !classe.isEmpty() &&
            std::find(lesClasses.begin(), lesClasses.end(), classe) == lesClasses.end()) {
            if (!lesClasses.isEmpty())
                lesClasses.append(Litteral(u" * "));
            lesClasses.append(classe);
        }
        // the next group only when the row holds all five of its fields
        if (champs.size() < p + 2 * C::TailleGroupeEnfant)
            break;
        p += C::TailleGroupeEnfant;
    }
    Assembler(morceaux, texte);
    if (classes)
        Assembler(lesClasses, *classes);
}

} // namespace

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
