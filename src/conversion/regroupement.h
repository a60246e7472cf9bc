#pragma once

#include "extraction/contact.h"

#include <QHash>
#include <QString>
#include <vector>

namespace onde {

// What, beside a name, makes two contacts one person: the same e-mail address, without
// regard to case, or, both without e-mail, the same postal address. The merging pairs it
// with the name shown (patronyme), the cards with the card's name.
QString CleIdentite(const ContactEmprunte& contact);

// The contacts of one book with each parent once: contacts of the same name shown and the
// same CleIdentite become one contact, kept where the first of them came. A contact whose
// name shown is blank is nobody's and stays alone.
class Regroupement {
public:
    // Adds the contact, or merges it into the earlier contact of the same parent: the
    // children follow one another as a responsables extraction lists them, " * " apart,
    // and an empty field takes the later contact's value. `indice` is where it went.
    // True when merged.
    bool ajouter(const ContactEmprunte& contact, qsizetype& indice);

    const std::vector<TParent>& contacts() const { return m_contacts; }

private:
    std::vector<TParent> m_contacts;
    QHash<QString, qsizetype> m_indices;
};

} // namespace onde
