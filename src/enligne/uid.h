#pragma once

#include "extraction/contact.h"

#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace onde {

// Who a contact is on the online book: a name-based UUID (version 5) in the program's own
// namespace, of the person rule (ClePersonne: the name, and the e-mail without regard to
// case, or, without e-mail, the postal address). The same person gets the same UUID from
// one run to the next and on any system; a namesake with another e-mail gets another one.
QUuid UuidDePersonne(const TParent& contact);

// "onde-<uuid>.vcf": the card's resource name in the book.
QString NomDeRessource(const QUuid& uuid);
// "urn:uuid:<uuid>": the card's UID.
QString UidDeCarte(const QUuid& uuid);

// The UUID a resource name carries when it is one of the program's ("onde-<uuid>.vcf",
// lower-case hexadecimal as the program writes it); nothing otherwise.
std::optional<QUuid> UuidDeRessource(QStringView nomRessource);

// The program's mark: the resource's name and the card's UID carry the same UUID. A card
// not so marked is never changed nor removed.
bool CarteDuProgramme(QStringView nomRessource, QStringView uid);

} // namespace onde
