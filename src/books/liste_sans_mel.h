#pragma once

#include "extraction/contact.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace onde {

// The proposed name of the list of contacts without e-mail.
inline constexpr char16_t NomListeSansMél[] = u"sans_mel.csv";

// The list of contacts without e-mail as a spreadsheet opens it with its accents: UTF-8
// with a byte-order mark, ";" between fields, CR LF, a field holding ";", a double quote
// or a line break quoted with its quotes doubled. A header line, then one line per
// contact in the order given.
QByteArray OctetsListeSansMél(const std::vector<TParent>& contacts);

// Writes that list as the whole file, or leaves the file as it was. Raises ErreurFichier
// with a message for the user on failure.
void EnregistrerListeSansMél(const QString& chemin, const std::vector<TParent>& contacts);

// One line per contact for a message: display name, children, class, phone numbers.
QString TexteListeSansMél(const std::vector<TParent>& contacts);

} // namespace onde
