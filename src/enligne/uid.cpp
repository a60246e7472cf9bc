#include "enligne/uid.h"

#include "conversion/regroupement.h"

namespace onde {

namespace {

// The program's own namespace: fixed for ever, or every card of every book would be
// replaced by a new one.
const QUuid EspaceDuProgramme(0x6f1c2a5e, 0x8d3b, 0x4b7a, 0x9c, 0x2e, 0x4a, 0x1d, 0x5e, 0x7f, 0x9b,
                              0x30);

QString Hexadecimal(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces);
}

} // namespace

QUuid UuidDePersonne(const TParent& contact) {
    return QUuid::createUuidV5(EspaceDuProgramme, ClePersonne(ContactEmprunte(contact)));
}

QString NomDeRessource(const QUuid& uuid) {
    return QStringLiteral("onde-") + Hexadecimal(uuid) + QStringLiteral(".vcf");
}

QString UidDeCarte(const QUuid& uuid) {
    return QStringLiteral("urn:uuid:") + Hexadecimal(uuid);
}

std::optional<QUuid> UuidDeRessource(QStringView nomRessource) {
    constexpr qsizetype Longueur = 5 + 36 + 4;
    if (nomRessource.size() != Longueur || !nomRessource.startsWith(u"onde-") ||
        !nomRessource.endsWith(u".vcf"))
        return std::nullopt;
    const QStringView texte = nomRessource.sliced(5, 36);
    const QUuid uuid = QUuid::fromString(texte);
    // only the spelling the program writes: another one names another resource
    if (uuid.isNull() || Hexadecimal(uuid) != texte)
        return std::nullopt;
    return uuid;
}

bool CarteDuProgramme(QStringView nomRessource, QStringView uid) {
    const std::optional<QUuid> uuid = UuidDeRessource(nomRessource);
    // servers may change the letter case of a UID they rewrite
    return uuid && uid.trimmed().compare(UidDeCarte(*uuid), Qt::CaseInsensitive) == 0;
}

} // namespace onde
