#pragma once

#include "extraction/contact.h"

#include <QHash>
#include <QString>
#include <vector>

namespace onde {

// What, beside a name, makes two contacts one person: the same e-mail address, without
// regard to case, or, both without e-mail, the same postal address.
QString CleIdentite(const ContactEmprunte& contact);

// Who a contact is: its name (nom and prénom, without regard to case, in one Unicode
// form) and its CleIdentite. The one rule of "the same person": for one contact per
// parent, for the cards of the VCards folder and for the online book's identifiers, which
// hash it, so that it must never change.
QString ClePersonne(const ContactEmprunte& contact);

// Merges `autre` into `premier`, an earlier contact of the same person: the children
// follow one another as a responsables extraction lists them, " * " apart, so do the
// classes, and an empty field takes the later contact's value (the postal address whole
// or not at all).
void Fusionner(TParent& premier, const ContactEmprunte& autre);

// The contacts of one book with each parent once: contacts of the same person
// (ClePersonne) become one contact, kept where the first of them came. A contact whose
// name shown is blank is nobody's and stays alone.
class Regroupement {
public:
    // Adds the contact, or merges it into the earlier contact of the same parent
    // (Fusionner). `indice` is where it went. True when merged.
    bool ajouter(const ContactEmprunte& contact, qsizetype& indice);

    const std::vector<TParent>& contacts() const { return m_contacts; }

private:
    std::vector<TParent> m_contacts;
    QHash<QString, qsizetype> m_indices;
};

} // namespace onde
