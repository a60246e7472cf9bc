#pragma once

#include "extraction/contact.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace onde {

// The cards of a vCard run, one per person (ClePersonne), each written once, when its
// person is met for the last time, with that person's contacts merged (Fusionner): the
// card names every child. Namesakes who are other people get "NOM Prénom (2).vcf", "(3)"…
// in the order met (names compared as the platform compares file names).
class Cartes {
public:
    // `contacts`: about how many will be given, so that the tables are made once.
    explicit Cartes(qsizetype contacts = 0);

    // First pass: each contact that will have a card, in the order the run writes them.
    void inscrire(const ContactEmprunte& contact);

    // A card to write now: its file name, and, for a person met more than once, the
    // person's contacts merged (else the contact given is the card).
    struct CarteDue {
        QString nom;
        std::unique_ptr<TParent> fusion;
    };
    // Second pass, the same contacts in the same order, stopping at the same failing row:
    // for `contact`, the card when this is the last time its person is met, nothing
    // otherwise. A debug build stops on a contact that is not the one inscribed at its
    // place.
    std::optional<CarteDue> aEcrire(const ContactEmprunte& contact);
    // The first pass stopped at a failing row.
    void inventaireInterrompu() { m_interrompu = true; }
    // A second pass that went through every row: a debug build stops unless it met every
    // contact inscribed and the first pass did not stop early.
    void verifierFin() const;

private:
    struct Carte {
        QString nom;
        qint32 restantes = 0;
        // the contacts met so far of a person met more than once, merged
        std::unique_ptr<TParent> fusion;
    };
    QHash<QString, qsizetype> m_personnes; // person -> their card's place in m_cartes, plus one
    std::vector<Carte> m_cartes;
    std::vector<qint32> m_ordre; // each contact's card, in the order given
    size_t m_suivant = 0;
    QSet<QString> m_noms; // card names taken, as the platform compares them
    bool m_interrompu = false;
};

// The card's file name of a contact before any namesake is met: "NOM Prénom.vcf", made safe
// as a file name.
QString NomDeCarte(const ContactEmprunte& contact);

} // namespace onde
