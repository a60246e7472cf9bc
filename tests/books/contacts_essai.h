#pragma once

#include "extraction/contact.h"
#include "fichiers.h"
#include "octets_gtest.h"

#include <vector>

namespace onde::essai {

using namespace Qt::StringLiterals;

// A fixture of tests/data/books.
inline QString DonneeLivres(const QString& nom) {
    return Donnee(QStringLiteral("books/") + nom);
}

// The four contacts of the expected books fiches_*: accented names, an empty e-mail,
// an "@" in the name, a street with blanks around it and a semicolon inside.
inline std::vector<TParent> ContactsEssai() {
    std::vector<TParent> contacts(4);
    TParent& a = contacts[0];
    a.civilité = u"MME"_s;
    a.patronyme = u"DUPRÉ-LEFÈVRE Hélène (MME)"_s;
    a.nom = u"DUPRÉ-LEFÈVRE"_s;
    a.prénom = u"Hélène"_s;
    a.enfants = u"Zoé DUPRÉ-LEFÈVRE (CE1), Noël DUPRÉ-LEFÈVRE (CP)"_s;
    a.mél = u"helene.dupre@exemple.fr"_s;
    a.téléphone_travail = u"01 02 03 04 05"_s;
    a.téléphone_portable = u"0612345678"_s;
    a.téléphone_maison = u"0498765432"_s;
    a.adresse = u"\t  12; rue de l'Église, bât. B  "_s;
    a.commune = u"SAINT-ÉTIENNE "_s;
    a.code_postal = u"42000"_s;
    a.pays = u"FRANCE"_s;

    TParent& b = contacts[1];
    b.civilité = u"M."_s;
    b.patronyme = u"MARTIN Paul (M.)"_s;
    b.nom = u"MARTIN"_s;
    b.prénom = u"Paul"_s;
    b.enfants = u"Léa MARTIN (CM2)"_s;
    b.téléphone_portable = u"0611223344"_s;
    b.adresse = u"3 place du Marché"_s;
    b.commune = u"LYON"_s;
    b.code_postal = u"69001"_s;

    // From a pupils list: no title, and a stray "@" in the first name.
    TParent& c = contacts[2];
    c.patronyme = u"GARÇON Anaïs@"_s;
    c.nom = u"GARÇON"_s;
    c.prénom = u"Anaïs@"_s;
    c.enfants = u"Théo GARÇON (CM1)"_s;
    c.téléphone_portable = u"0700000000"_s;
    c.adresse = u"  "_s;

    TParent& d = contacts[3];
    d.civilité = u"MME"_s;
    d.patronyme = u"CŒUR Zoë (MME)"_s;
    d.nom = u"CŒUR"_s;
    d.prénom = u"Zoë"_s;
    d.enfants = u"Jules CŒUR (MS)"_s;
    d.mél = u"zoe.coeur@exemple.org"_s;
    d.téléphone_maison = u"0145454545"_s;
    d.adresse = u"7, allée des Lilas"_s;
    d.commune = u"PARIS"_s;
    d.code_postal = u"75011"_s;
    d.pays = u"FRANCE"_s;
    return contacts;
}

} // namespace onde::essai
