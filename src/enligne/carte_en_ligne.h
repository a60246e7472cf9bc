#pragma once

#include "books/options.h"
#include "extraction/contact.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace onde {

// The vCard versions a book takes: 4.0, or 3.0 when its server offers only that one.
enum class VersionVCard { V4, V3 };

// What a card of the program holds: the fields of the vCard book's entry, and the
// children's classes. Read back from a server's text, it is what the program wrote there,
// whatever the server did to the text.
struct ChampsCarte {
    QString mél;
    QString fn;
    QString surnom; // NICKNAME
    QString note;
    QStringList n; // N's components
    bool complet = false;
    QStringList adr; // ADR's components
    QString telMaison;
    QString telTravail;
    QString telPortable;
    QStringList categories;

    bool operator==(const ChampsCarte&) const = default;
};

// The fields of the card of `contact`, as the vCard book writes its entry.
ChampsCarte ChampsDe(const TParent& contact, const OptionsFiche& options);

// Whether two cards hold the same person's texts: components left empty at the end of N
// or ADR, and a complete card whose phones and address are all empty, count for nothing.
bool MemesChamps(const ChampsCarte& a, const ChampsCarte& b);

// One card of the online book, as the program makes it.
struct CarteEnLigne {
    QUuid uuid;
    QString nomRessource; // onde-<uuid>.vcf
    QString nom;          // as the card names the contact (FN), for the preview
    ChampsCarte champs;
    QByteArray octets; // the whole card, UTF-8, CR LF, in the book's version
    // SHA-256, in lower-case hexadecimal, of the card in vCard 4.0 without its
    // X-ONDE-EMPREINTE line, whatever version is sent: the mark the card carries.
    QByteArray empreinte;
};

// The card of `contact`: the vCard book's lines, their values escaped as vCard wants
// them, then its UID, the children's classes (CATEGORIES) and its mark
// (X-ONDE-EMPREINTE).
CarteEnLigne FaireCarteEnLigne(const TParent& contact, const OptionsFiche& options,
                               VersionVCard version);

// The cards of the run's contacts, one per person (ClePersonne), each person's contacts
// merged as one contact per parent merges them (every child, every class), in the place
// where the person was first met. Under the child option a card is still a person's,
// named after all of that person's children.
std::vector<CarteEnLigne> CartesDuCarnet(const std::vector<TParent>& contacts,
                                         const OptionsFiche& options, VersionVCard version);

// A card's text as a server gives it back (folded lines, properties in any order or
// group, parameters added, vCard 3.0 or 4.0), read as the plan needs it.
struct CarteLue {
    QString uid;
    QByteArray marque; // X-ONDE-EMPREINTE, lower case
    QString nom;       // FN
    // The program's fields; nothing when the text holds what the program never writes
    // (another e-mail, a phone of another kind, a birthday…): someone else's addition.
    std::optional<ChampsCarte> champs;
    // The mark is that of the fields read, written again as the program writes them (in
    // 4.0 or 3.0, as this program writes values now or as it first wrote them): nobody
    // but the program changed the card since.
    bool intacte = false;
};
CarteLue LireCarte(const QByteArray& texte);

} // namespace onde
