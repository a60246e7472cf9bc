#pragma once

#include "extraction/rangee.h"

#include <QString>

namespace onde {

class FichierTexte;

// The contact record: thirteen texts, an empty text meaning absent.
struct TParent {
    QString civilité;
    QString patronyme;
    QString nom;
    QString prénom;
    QString enfants;
    QString mél;
    QString téléphone_travail;
    QString téléphone_portable;
    QString téléphone_maison;
    QString adresse;
    QString commune;
    QString code_postal;
    QString pays;
};

// Where the mapping hands each record, with the book of its row.
class PuitsContacts {
public:
    virtual ~PuitsContacts() = default;
    virtual void EnregistrerContact(const TParent& contact, FichierTexte& carnet) = 0;
};

// The children text of a responsables row; empty for any other kind.
// Raises ErreurIndex on a row too short for its first group.
QString ListeEnfants(int type, const Rangee& champs);

// Makes zero, one or two records from one row and hands each to `puits` with `carnet`.
// Codes 0 and 1 raise ErreurIndex on a missing field (records already handed on stay
// handed on); code 2 raises Erreur("Erreur lors du tritement du fichoer des
// non-répartis pour l'annnée N+1") instead of any failure. Any other kind: nothing.
void TraiterLigne(int type, FichierTexte& carnet, const Rangee& champs, PuitsContacts& puits);

// Whole-token conversion to a signed 64-bit integer: optional leading blanks, an
// optional sign, decimal digits, or hexadecimal digits behind "$", "x" or "0x".
bool EstEntier64(QStringView jeton);

} // namespace onde
