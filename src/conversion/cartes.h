#pragma once

#include "extraction/contact.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace onde {

// The cards of a vCard run, one per person, each written once with the last content met.
// Contacts whose card names coincide (as the platform compares file names) are one person
// when they have the same e-mail, without regard to case, or, both without e-mail, the same
// postal address. Namesakes who are other people get "NOM Prénom (2).vcf", "(3)"… in the
// order met.
class Cartes {
public:
    // `contacts`: about how many will be given, so that the tables are made once.
    explicit Cartes(qsizetype contacts = 0);

    // First pass: each contact that will have a card, in the order the run writes them.
    void inscrire(const ContactEmprunte& contact);
    // Second pass, the same contacts in the same order, stopping at the same failing row:
    // for `contact`, the card's file name when this is the last time its person is met
    // (the card is then written), nothing otherwise. A debug build stops on a contact that
    // is not the one inscribed at its place.
    std::optional<QString> aEcrire(const ContactEmprunte& contact);
    // The first pass stopped at a failing row.
    void inventaireInterrompu() { m_interrompu = true; }
    // A second pass that went through every row: a debug build stops unless it met every
    // contact inscribed and the first pass did not stop early.
    void verifierFin() const;

private:
    struct Carte {
        QString nom;
        qint32 restantes = 0;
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
