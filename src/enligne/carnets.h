#pragma once

#include "enligne/carte_en_ligne.h"
#include "enligne/erreur_dav.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace onde {

// A server as the user reads it: its name, and its port when the address gives one.
QString HoteEtPort(const QUrl& adresse);

// An address book found on the server.
struct CarnetTrouve {
    QUrl url; // ends with "/"
    QString nom;
    QStringList versionsVCard;
};
// A book's name as the user reads it: its display name, else the last piece of its
// address.
QString NomDuCarnet(const CarnetTrouve& carnet);
// The vCard version a book takes: 4.0, or 3.0 when its server offers only that one.
VersionVCard VersionDuCarnet(const CarnetTrouve& carnet);

// The books found at an address.
struct CarnetsTrouves {
    // The book at the address itself, or every book of the account it leads to.
    std::vector<CarnetTrouve> carnets;
    // Where the account's books live, where one may be made; empty when the address was a
    // book's own.
    QUrl domicile;
    std::optional<ErreurDav> erreur; // nothing when the address was understood
};

} // namespace onde
