#pragma once

#include "extraction/entetes.h"
#include "extraction/rangee.h"

#include <QString>
#include <QStringView>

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

// A contact lent to a sink for one call of EnregistrerContact, and the one place that
// tells how long its texts live.
//
// Its texts are views: of the row being mapped, or of texts the sink's mapping reuses
// for the next contact. Both are gone once the call returns, and so is anything that views
// them (a QStringView kept, a QString made with fromRawData). The contact cannot be copied
// nor moved; copie() is the only way out, a record that holds its own characters: a sink
// that keeps a contact past the call keeps copie().
//
// An owned record is lent as it is (ContactEmprunte(record)), so that what reads a
// contact reads it one way whether it comes from a row or from a kept record; such a
// loan lives no longer than the record.
class ContactEmprunte {
public:
    ContactEmprunte() = default;
    ContactEmprunte(const TParent& contact);
    ContactEmprunte(const ContactEmprunte&) = delete;
    ContactEmprunte& operator=(const ContactEmprunte&) = delete;

    TParent copie() const;

    // As in TParent.
    QStringView civilité;
    QStringView patronyme;
    QStringView nom;
    QStringView prénom;
    QStringView enfants;
    QStringView mél;
    QStringView téléphone_travail;
    QStringView téléphone_portable;
    QStringView téléphone_maison;
    QStringView adresse;
    QStringView commune;
    QStringView code_postal;
    QStringView pays;
    QStringView classe;
};

class CorrespondanceLigne;

// Where the mapping hands each contact. The sink knows the book of the row it is handed,
// since the run designates it before handing the row over. A sink serves one thread.
class PuitsContacts {
public:
    virtual ~PuitsContacts() = default;
    virtual void EnregistrerContact(const ContactEmprunte& contact) = 0;

    // A sink that reads only the texts that tell a person apart (patronyme, nom, prénom,
    // mél and the postal address): the mapping may leave the others (title, phones,
    // children, classes) empty, which spares much of its work.
    bool identitéSeule() const { return m_identitéSeule; }
    void identitéSeule(bool seule) { m_identitéSeule = seule; }

private:
    friend class CorrespondanceLigne;

    // Reused from one contact to the next: the texts made of several pieces keep their
    // memory, so that mapping a row allocates nothing once warmed up. Not a thread_local:
    // MinGW frees those before running their destructors.
    ContactEmprunte m_contact;
    QString m_patronyme;
    QString m_enfants;
    QString m_classe;
    bool m_identitéSeule = false;
};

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
