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

void ListeEnfants(const Rangee& champs, QString& texte, QString* classes = nullptr);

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

} // namespace

// The mapping, with the sink's reused texts at hand.
class CorrespondanceLigne {
public:
    static void traiter(TypeExtraction type, const Rangee& champs, PuitsContacts& puits) {
        switch (type) {
        case TypeExtraction::ExtractionResponsables:
            responsables(champs, puits);
            break;
        case TypeExtraction::ElevesRepartis:
            repartis(champs, puits);
            break;
        case TypeExtraction::ElevesNonRepartis:
            nonRepartis(champs, puits);
            break;
        case TypeExtraction::ExtractionInconnue:
            break;
        }
    }

private:
    static void responsables(const Rangee& champs, PuitsContacts& puits) {
        using C = ColonnesResponsables;
        // Title filter: only "M." and "MME", in any letter case, make a contact.
        const QStringView civilité = champs.at(C::Civilite);
        if (!MemeTexteSansCasse(civilité, u"M.") && !MemeTexteSansCasse(civilité, u"MME"))
            return;

        const QStringView nomUsage = champs.at(C::NomUsage);
        const QStringView nom = champs.at(C::Nom);
        const QStringView prénom = champs.at(C::Prenom);

        ContactEmprunte& contact = puits.m_contact;
        if (!nom.isEmpty() && !nomUsage.isEmpty() && nomUsage != nom)
            Affecter(puits.m_patronyme, {nom, u"-", nomUsage, u" ", prénom, u" (", civilité, u")"});
        else
            Affecter(puits.m_patronyme,
                     {nom.isEmpty() ? nomUsage : nom, u" ", prénom, u" (", civilité, u")"});
        contact.patronyme = puits.m_patronyme;
        const bool identitéSeule = puits.identitéSeule();
        contact.civilité = identitéSeule ? QStringView() : civilité;
        contact.nom = nom;
        contact.prénom = prénom;
        contact.adresse = champs.at(C::Adresse);
        contact.code_postal = champs.at(C::CodePostal);
        contact.commune = champs.at(C::Commune);
        contact.pays = champs.at(C::Pays);
        contact.mél = champs.at(C::Courriel);
        if (identitéSeule) {
            // a row the whole mapping refuses, for want of its first child's class, is
            // refused here too: every pass stops at the same row
            champs.at(C::PremierEnfant + C::EnfantClasse);
            contact.téléphone_maison = contact.téléphone_travail = contact.téléphone_portable =
                contact.enfants = contact.classe = QStringView();
            puits.EnregistrerContact(contact);
            return;
        }
        contact.téléphone_maison = champs.at(C::TelephoneDomicile);
        contact.téléphone_travail = champs.at(C::TelephoneTravail);
        contact.téléphone_portable = champs.at(C::TelephonePortable);
        ListeEnfants(champs, puits.m_enfants, &puits.m_classe);
        contact.enfants = puits.m_enfants;
        contact.classe = puits.m_classe;
        puits.EnregistrerContact(contact);
    }

    // Contact of one responsable of a distributed pupil, whose group starts at `p`.
    static void responsableRepartis(const Rangee& champs, qsizetype p, PuitsContacts& puits) {
        using C = ColonnesRepartis;
        ContactEmprunte& contact = puits.m_contact;
        const QStringView nom = champs.at(p + C::NomFamille);
        const QStringView prénom = champs.at(p + C::Prenom);
        const QStringView localite = champs.at(p + C::Localite);
        Affecter(puits.m_patronyme, {nom, u" ", prénom});
        contact.patronyme = puits.m_patronyme;
        contact.civilité = QStringView();
        contact.nom = nom;
        contact.prénom = prénom;
        contact.mél = champs.at(p + C::Courriel);
        contact.téléphone_travail = QStringView();
        contact.téléphone_portable =
            puits.identitéSeule() ? QStringView() : champs.at(p + C::Telephone);
        contact.téléphone_maison = QStringView();
        contact.adresse = champs.at(p + C::Adresse);
        // "Localite": the postcode in five characters, a blank, the town
        contact.commune = localite.mid(6);
        contact.code_postal = localite.left(5);
        contact.pays = QStringView();
    }

    static void repartis(const Rangee& champs, PuitsContacts& puits) {
        using C = ColonnesRepartis;
        ContactEmprunte& contact = puits.m_contact;
        if (puits.identitéSeule()) {
            contact.enfants = contact.classe = QStringView();
        } else {
            Affecter(puits.m_enfants, {champs.at(C::NomEleve), u" ", champs.at(C::PrenomEleve),
                                       u" (", champs.at(C::Classe), u")"});
            contact.enfants = puits.m_enfants;
            contact.classe = champs.at(C::Classe);
        }
        responsableRepartis(champs, C::Responsable0, puits);
        puits.EnregistrerContact(contact);
        if (champs.size() > C::Responsable1) {
            // the children text stays the pupil's
            responsableRepartis(champs, C::Responsable1, puits);
            puits.EnregistrerContact(contact);
        }
    }

    static void nonRepartis(const Rangee& champs, PuitsContacts& puits) {
        TParent contact;
        try {
            NonRepartisSansGarde(champs, contact);
        } catch (...) {
            throw Erreur(QStringLiteral(
                "Erreur lors du tritement du fichoer des non-répartis pour l'annnée N+1"));
        }
        // outside the guard: what the sink raises is its own failure, not the row's
        puits.EnregistrerContact(ContactEmprunte(contact));
    }
};

ContactEmprunte::ContactEmprunte(const TParent& c)
    : civilité(c.civilité), patronyme(c.patronyme), nom(c.nom), prénom(c.prénom),
      enfants(c.enfants), mél(c.mél), téléphone_travail(c.téléphone_travail),
      téléphone_portable(c.téléphone_portable), téléphone_maison(c.téléphone_maison),
      adresse(c.adresse), commune(c.commune), code_postal(c.code_postal), pays(c.pays),
      classe(c.classe) {}

TParent ContactEmprunte::copie() const {
    return {civilité.toString(),
            patronyme.toString(),
            nom.toString(),
            prénom.toString(),
            enfants.toString(),
            mél.toString(),
            téléphone_travail.toString(),
            téléphone_portable.toString(),
            téléphone_maison.toString(),
            adresse.toString(),
            commune.toString(),
            code_postal.toString(),
            pays.toString(),
            classe.toString()};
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
    CorrespondanceLigne::traiter(type, champs, puits);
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
