#pragma once

#include "extraction/entetes.h"
#include "extraction/rangee.h"

#include <QString>

namespace onde {

// The contact record: thirteen texts, an empty text meaning absent, and the pupils'
// classes, which no book holds but the list of contacts without e-mail shows.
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
    QString classe; // distributed pupils: the class; responsables: each child's, " * " apart
};

// Where the mapping hands each record. The sink knows the book of the row it is handed,
// since the run designates it before handing the row over.
class PuitsContacts {
public:
    virtual ~PuitsContacts() = default;
    virtual void EnregistrerContact(const TParent& contact) = 0;

    // The record each row is made into, reused from one contact to the next (its texts
    // keep their memory): the sink reads it before the next one is made. A sink serves
    // one thread. Not a thread_local: MinGW frees those before running their destructors.
    TParent& enregistrement() { return m_enregistrement; }

    // A sink that reads only the texts that tell a person apart (patronyme, nom, prénom,
    // mél and the postal address): the mapping leaves the others (title, phones, children,
    // classes) as they were, which spares much of its work.
    bool identitéSeule() const { return m_identitéSeule; }
    void identitéSeule(bool seule) { m_identitéSeule = seule; }

    // A sink that reads the record only while it is handed over, and keeps no copy of it:
    // the texts taken whole from a field then view the row's characters instead of
    // copying them. Such a text dies with the row; a copy of it does too.
    bool vues() const { return m_vues; }
    void vues(bool v) { m_vues = v; }

private:
    TParent m_enregistrement;
    bool m_identitéSeule = false;
    bool m_vues = false;
};

// A copy of `contact` that holds its own characters, for a sink of views (vues()) that
// keeps a record past the row.
TParent CopiePropre(const TParent& contact);

// The children text of a responsables row; empty for any other kind.
// Raises ErreurIndex on a row too short for its first group.
QString ListeEnfants(TypeExtraction type, const Rangee& champs);

// Makes zero, one or two records from one row and hands each to `puits`.
// Responsables and distributed pupils raise ErreurIndex on a missing field (records
// already handed on stay handed on); pupils not distributed raise
// Erreur("Erreur lors du tritement du fichoer des non-répartis pour l'annnée N+1")
// instead of any failure. An unknown kind gives nothing.
void TraiterLigne(TypeExtraction type, const Rangee& champs, PuitsContacts& puits);

// Whole-token conversion to a signed 64-bit integer: optional leading blanks, an
// optional sign, decimal digits, or hexadecimal digits behind "$", "x" or "0x" (any
// 64-bit pattern, as the run-time library reads it).
bool EstEntier64(QStringView jeton);

} // namespace onde
