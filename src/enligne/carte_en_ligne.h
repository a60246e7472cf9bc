#pragma once

#include "books/options.h"
#include "extraction/contact.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <vector>

namespace onde {

// The vCard versions a book takes: 4.0, or 3.0 when its server offers only that one.
enum class VersionVCard { V4, V3 };

// One card of the online book, as the program makes it.
struct CarteEnLigne {
    QUuid uuid;
    QString nomRessource; // onde-<uuid>.vcf
    QString nom;          // as the card names the contact (FN), for the preview
    QByteArray octets;    // the whole card, UTF-8, CR LF
    // SHA-256 of the card without its X-ONDE-EMPREINTE line, in lower-case hexadecimal:
    // tells a changed person without comparing a text the server may have rewritten.
    QByteArray empreinte;
};

// The card of `contact`: the vCard book's lines, then its UID, the children's classes
// (CATEGORIES) and its print (X-ONDE-EMPREINTE).
CarteEnLigne FaireCarteEnLigne(const TParent& contact, const OptionsFiche& options,
                               VersionVCard version);

// The cards of the run's contacts (in the order the run gives them), one per person: the
// last content met, in the place where the person was first met.
std::vector<CarteEnLigne> CartesDuCarnet(const std::vector<TParent>& contacts,
                                         const OptionsFiche& options, VersionVCard version);

} // namespace onde
