#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

namespace onde {

// One <response> of a server's multistatus answer, with the properties it found (those of
// a propstat whose status is 2xx; a property the server lacks stays empty).
struct ReponseDav {
    QString href; // as the server wrote it: absolute path or whole address, percent-encoded
    // The response's own status, else that of the properties found; 0 when it gives none.
    int statut = 0;
    QString etag;
    bool collection = false;
    bool carnet = false;     // CardDAV address book
    bool calendrier = false; // CalDAV calendar
    QString nomAffiche;
    QStringList versionsVCard;    // supported-address-data, text/vcard versions offered
    QString principal;            // current-user-principal
    QStringList domicilesCarnets; // addressbook-home-set
    QByteArray donneesCarte;      // address-data, UTF-8
};

struct Multistatus {
    bool lu = false; // a well-formed multistatus: nothing else is trusted
    std::vector<ReponseDav> reponses;
};

// Reads a server's XML answer, any bytes at all: what is not a well-formed DAV
// multistatus gives `lu` false, never a crash.
Multistatus LireMultistatus(QByteArrayView octets);

// The status code of an HTTP status line ("HTTP/1.1 404 Not Found"): 0 when there is none.
int CodeDeStatut(QStringView ligne);

} // namespace onde
